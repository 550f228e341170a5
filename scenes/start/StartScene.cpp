#include "scenes/Scenes.h"

namespace qv {

// Filled in by its owner; empty until then.
void buildStartScene(View& /*sceneRoot*/, AppProcess& /*app*/) {}

}  // namespace qv
