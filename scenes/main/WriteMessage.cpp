#include "scenes/Scenes.h"

namespace qv {

// Filled in by its owner; empty until then.
void buildWriteMessage(View& /*contact*/, AppProcess& /*app*/) {}

}  // namespace qv
