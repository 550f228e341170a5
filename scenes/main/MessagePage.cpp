#include "scenes/Scenes.h"

namespace qv {

// Filled in by its owner; empty until then.
void buildMessagePage(View& /*message*/, AppProcess& /*app*/) {}

}  // namespace qv
