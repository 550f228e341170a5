#include "scenes/Scenes.h"

namespace qv {

// Filled in by its owner; empty until then.
void buildBlockedAccounts(View& /*friends*/, AppProcess& /*app*/) {}

}  // namespace qv
