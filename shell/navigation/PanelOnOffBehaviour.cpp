#include "shell/navigation/PanelOnOffBehaviour.h"

#include "contacts/tags/ColorDefinition.h"

namespace qv {

Color PanelOnOffBehaviour::groupColor(AppProcess& app, int n) {
    if (n <= 1) return Color::rgb255(56, 96, 192, 255);
    return ColorDefinition::colorOf(app, tagName(n - 1));
}

void PanelOnOffBehaviour::showOnly(int n) {
    View* panels[5] = {panel1, panel2, panel3, panel4, panel5};
    // Hide first, so the shown panel's onEnable sees the others hidden.
    for (int i = 0; i < 5; ++i)
        if (panels[i] && i + 1 != n) panels[i]->setActive(false);
    if (panels[n - 1]) panels[n - 1]->setActive(true);
    if (ButtonColorChanger) ButtonColorChanger->color = groupColor(app_, n);
}

}  // namespace qv
