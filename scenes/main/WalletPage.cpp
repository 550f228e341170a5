#include "scenes/Scenes.h"

namespace qv {

// Filled in by its owner; empty until then.
void buildWalletPage(View& /*wallet*/, AppProcess& /*app*/) {}

}  // namespace qv
