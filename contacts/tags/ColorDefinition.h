#pragma once
// Tag colours: the process-wide table tag -> colour, used by the contact lists,
// the tag picker, the group buttons and the messaging screens.
#include <map>
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/theme/Theme.h"

namespace qv {

struct ColorDefinitionState {
    std::map<std::string, Color> colors;
};

class ColorDefinition : public Component {
  public:
    // Fills the table on creation; entries already present stay.
    explicit ColorDefinition(AppProcess& app);

    static void fill(std::map<std::string, Color>& colors);
    static std::map<std::string, Color>& colors(AppProcess& app);
    // The tag's colour; a tag missing from the table (imported or hand-edited
    // "") gets the colour of "TagBtn0".
    static Color colorOf(AppProcess& app, const std::string& tag);

    // Default colour of the reading and writing screens' buttons (85, 122, 157).
    static Color defaultButtonColor() { return theme::kAccent; }
};

// The number of a tag name: "TagBtn1".."TagBtn4" -> 1..4, anything else 0.
int tagNumber(const std::string& tag);
std::string tagName(int number);

}  // namespace qv
