// The viewer's one ViewerState (one per thread, so that the batch renderer's workers each have one).
#include "viewer/view_state.h"

namespace fenx {
namespace {
thread_local ViewerState state;
}  // namespace

ViewerState& Viewer() { return state; }

void ResetViewerState() { state = ViewerState{}; }

}  // namespace fenx
