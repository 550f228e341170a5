#include "scenes/Scenes.h"

namespace qv {

// Filled in by its owner; empty until then.
void buildContactPage(View& /*contact*/, AppProcess& /*app*/) {}

}  // namespace qv
