/* A Windows program that only returns: what starting a process costs under Wine, the floor of a
   batch's worker starts in bench/batch_render.sh (windows/build.sh builds it). */
int main(void) { return 0; }
