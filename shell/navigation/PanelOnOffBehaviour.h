#pragma once
// The contact screen's group buttons: button 1 shows the whole list, buttons
// 2-5 the four colour groups; the indicator takes the group's colour.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class PanelOnOffBehaviour : public Component {
  public:
    explicit PanelOnOffBehaviour(AppProcess& app) : app_(app) {}

    View* panel1 = nullptr;
    View* panel2 = nullptr;
    View* panel3 = nullptr;
    View* panel4 = nullptr;
    View* panel5 = nullptr;
    View* ButtonColorChanger = nullptr;

    void OnClickGroupButton1() { showOnly(1); }
    void OnClickGroupButton2() { showOnly(2); }
    void OnClickGroupButton3() { showOnly(3); }
    void OnClickGroupButton4() { showOnly(4); }
    void OnClickGroupButton5() { showOnly(5); }

    // Button n's colour: 56, 96, 192 for the whole list, else the tag colour.
    static Color groupColor(AppProcess& app, int n);

  private:
    void showOnly(int n);
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(panel1, "panel1");
        need(panel2, "panel2");
        need(panel3, "panel3");
        need(panel4, "panel4");
        need(panel5, "panel5");
        need(ButtonColorChanger, "ButtonColorChanger");
    }
};

}  // namespace qv
