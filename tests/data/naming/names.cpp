// A fixture of the naming check (tests/CMakeLists.txt): one name of each kind it passes, and the
// camelCase local and parameter it must report.
int Scaled(int tileCount, int plane_rows, int planeSize) {
  constexpr int kStep = 2;
  const int row_bytes = plane_rows * kStep;
  int pixelTotal = row_bytes * tileCount;
  return pixelTotal + planeSize;
}
