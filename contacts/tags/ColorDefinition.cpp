/*
 * Holds the process-wide table from tag name to colour and converts between a tag's name and its
 * number. Lookups go through colors(), which fills an empty table first, so colorOf works even if
 * no ColorDefinition has been constructed.
 */
#include "contacts/tags/ColorDefinition.h"

namespace qv {

ColorDefinition::ColorDefinition(AppProcess& app) {
    fill(app.state<ColorDefinitionState>().colors);
}

void ColorDefinition::fill(std::map<std::string, Color>& colors) {
    colors.emplace("TagBtn0", Color::rgb255(32, 56, 78));
    colors.emplace("TagBtn1", Color::rgb255(200, 63, 75));
    colors.emplace("TagBtn2", Color::rgb255(227, 186, 10));
    colors.emplace("TagBtn3", Color::rgb255(64, 168, 88));
    colors.emplace("TagBtn4", Color::rgb255(120, 93, 226));
    colors.emplace("QuorvelTag", Color::rgb255(0, 0, 0));
}

std::map<std::string, Color>& ColorDefinition::colors(AppProcess& app) {
    auto& c = app.state<ColorDefinitionState>().colors;
    if (c.empty()) fill(c);
    return c;
}

Color ColorDefinition::colorOf(AppProcess& app, const std::string& tag) {
    auto& c = colors(app);
    auto it = c.find(tag);
    if (it != c.end()) return it->second;
    // at() throws on a missing key, and colors() refills only a wholly empty table, so fill() has
    // to keep this entry.
    return c.at("TagBtn0");
}

int tagNumber(const std::string& tag) {
    // The size test comes first, which makes tag[6] the last character: "TagBtn3" gives 3, while
    // "TagBtn0" and "TagBtn12" give 0.
    if (tag.size() == 7 && tag.rfind("TagBtn", 0) == 0 && tag[6] >= '1' && tag[6] <= '4')
        return tag[6] - '0';
    return 0;
}

std::string tagName(int number) {
    return "TagBtn" + std::to_string(number);
}

}  // namespace qv
