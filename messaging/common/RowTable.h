#pragma once
// The row lists of the messaging screens share one pattern: rows made from the
// first template inside a container at (0, 130 - 60 x index). The table starts
// with maxOrders places and grows when more rows come: no row is ever dropped.
#include <vector>

#include "platform/engine/View.h"

namespace qv {

struct RowTable {
    int maxOrders = 50;
    std::vector<View*> orderTypes;
    View* ordersPanel = nullptr;
    std::vector<View*> orders;
    int currOrders = 0;

    // Removes the rows in places 0 .. currOrders - 1 from the screen.
    void clear() {
        for (int i = 0; i < currOrders && i < static_cast<int>(orders.size()); ++i)
            if (orders[i]) orders[i]->destroy();
        orders.clear();
        currOrders = 0;
    }
    // A fresh table of maxOrders places.
    void reset() {
        orders.clear();
        orders.reserve(static_cast<size_t>(maxOrders > 0 ? maxOrders : 0));
        currOrders = 0;
    }
    // Makes the next row from the first template, placed and shown.
    View* addRow() {
        if (orderTypes.empty() || !orderTypes.front() || !ordersPanel) return nullptr;
        View& row = View::instantiate(*orderTypes.front(), *ordersPanel);
        row.position = {0.f, 130.f - 60.f * static_cast<float>(currOrders)};
        row.setActive(true);
        orders.push_back(&row);
        ++currOrders;
        return &row;
    }
};

// Sets the text of a named child, when the row has it.
inline void setChildText(View& row, const char* childPath, const std::string& value) {
    if (View* v = row.find(childPath)) v->text = value;
}

}  // namespace qv
