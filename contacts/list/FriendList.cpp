/*
 * Keeps a table of row views whose first currOrders places are in use; a row's place decides both
 * its position and its orderNumber. OrderFriend appends at the end, RemoveItem closes the gap it
 * makes, and both switch the add buttons as the count crosses maxOrders. A row's own FriendOrder
 * passes its current number back to the list.
 */
#include "contacts/list/FriendList.h"

#include "contacts/list/FriendOrder.h"

namespace qv {

void FriendList::start() {
    currOrders = 0;
    orders.assign(static_cast<size_t>(std::max(maxOrders, 0)), nullptr);
}

void FriendList::setButtonsUsable(bool usable) {
    for (View* b : orderButtons)
        if (b) b->interactable = usable;
}

View* FriendList::OrderFriend(int FriendNum) {
    if (!ordersPanel || FriendNum < 0 || FriendNum >= static_cast<int>(orderTypes.size()) ||
        !orderTypes[static_cast<size_t>(FriendNum)])
        return nullptr;
    View& row = View::instantiate(*orderTypes[static_cast<size_t>(FriendNum)], *ordersPanel);
    row.setActive(true);
    row.position = rowgeometry::position(static_cast<size_t>(currOrders));
    if (auto* order = row.get<FriendOrder>()) order->orderNumber = currOrders;
    // No friend is ever left off: the table grows past its first capacity.
    if (currOrders >= static_cast<int>(orders.size())) orders.resize(currOrders + 1, nullptr);
    orders[static_cast<size_t>(currOrders)] = &row;
    ++currOrders;
    // With maxOrders 50 the 50th row turns the buttons off; a direct call can still add a 51st.
    if (currOrders >= maxOrders) setButtonsUsable(false);
    return &row;
}

void FriendList::RemoveItem(int order) {
    if (order < 0 || order >= currOrders) return;
    // Taken before the count drops: going from 50 to 49 turns the buttons on again, going from 51
    // to 50 does not.
    bool wasFull = currOrders >= maxOrders;
    View* removed = orders[static_cast<size_t>(order)];
    // Removing row 1 of 4 moves rows 2 and 3 to places 1 and 2, and place 3 is then cleared.
    for (int i = order + 1; i < currOrders; ++i) {
        View* row = orders[static_cast<size_t>(i)];
        orders[static_cast<size_t>(i - 1)] = row;
        if (!row) continue;
        row->position = rowgeometry::position(static_cast<size_t>(i - 1));
        if (auto* o = row->get<FriendOrder>()) o->orderNumber = i - 1;
    }
    orders[static_cast<size_t>(currOrders - 1)] = nullptr;
    --currOrders;
    if (wasFull && currOrders < maxOrders) setButtonsUsable(true);
    if (removed) removed->destroy();
}

void FriendOrder::RemoveItem() {
    View* root = app ? app->scenes().root() : nullptr;
    if (!root) return;
    if (auto* list = root->getInChildren<FriendList>()) list->RemoveItem(orderNumber);
}

}  // namespace qv
