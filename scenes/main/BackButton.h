#pragma once
// The one back button of the main scene's screens: a "‹" in a soft round
// button at the left of the title row.
#include "platform/engine/View.h"

namespace qv::mainlayout {

View& backButton(View& page);

}  // namespace qv::mainlayout
