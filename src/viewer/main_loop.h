// The viewer's main loop and key commands: arrows scroll (with auto-repeat), F5 to F8 zoom 1 to 4,
// TAB toggles object numbers, F1 checks the four letters, ESC or the close request quits.
//
// A pass draws the map when a command fired in the pass before (the paced flip makes it last one
// 60th of a second), or else sleeps 50 ms; then it polls the keys and acts. A held arrow therefore
// moves on the first pass that sees it, rests for one drawn pass and three sleeping ones, and then
// moves on every pass.
#pragma once

namespace fenx {

// The letter check: scans LevelWords and shows its message box (the loop waits in it).
void CheckLetters();

// One pass of the loop; false when it ends the loop (close request, or ESC).
bool RunMainLoopPass();
// Passes until one ends the loop. Starts with the state as it is (RunViewer sets the start values).
void RunMainLoop();

}  // namespace fenx
