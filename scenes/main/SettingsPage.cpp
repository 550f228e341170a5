#include "scenes/Scenes.h"

namespace qv {

// Filled in by its owner; empty until then.
void buildSettingsPage(View& /*settings*/, AppProcess& /*app*/) {}

}  // namespace qv
