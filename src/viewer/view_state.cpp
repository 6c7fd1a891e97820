// The viewer's one ViewerState.
#include "viewer/view_state.h"

namespace fenx {
namespace {
ViewerState state;
}  // namespace

ViewerState& Viewer() { return state; }

void ResetViewerState() { state = ViewerState{}; }

}  // namespace fenx
