#pragma once
// A list of rows made from templates: rows at (0, 130 - 60 x number), a row
// table that starts with `maxOrders` places and grows when more rows come, and
// add buttons that are unusable while the table is full.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"
#include "platform/ui/RowList.h"

namespace qv {

class FriendList : public Component {
  public:
    View* ordersPanel = nullptr;  // "Panel For Friend List"
    std::vector<View*> orderTypes;
    std::vector<View*> orderButtons;
    int maxOrders = 50;
    std::vector<View*> orders;
    int currOrders = 0;

    void start() override;
    // Makes a row from template FriendNum at the next place; nullptr without a template.
    View* OrderFriend(int FriendNum);
    // Removes row `order`; the later rows move up one place (row 0 too).
    void RemoveItem(int order);

  private:
    void setButtonsUsable(bool usable);

  public:
    void requireViews(RequiredViews& need) const override { need(ordersPanel, "ordersPanel"); }
};

}  // namespace qv
