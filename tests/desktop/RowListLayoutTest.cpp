// The row list decides which rows need views with the renderer's own
// arithmetic: the rows it calls visible are the ones the layout puts in the
// viewport, and the scroll range covers the whole list.
#include <gtest/gtest.h>

#include "desktop/Layout.h"
#include "platform/engine/Ui.h"
#include "platform/ui/RowList.h"

namespace qv::desktop {
namespace {

TEST(RowListLayout, VisibleRowsAreTheOnesTheViewportShows) {
    View root("Root");
    View& scroll = ui::scrollArea(root, "List", {0, -20}, {370, 620});
    View& panel = ui::node(scroll.at("Viewport"), "Panel", {0, 160}, {370, 320});
    View& templates = ui::node(root, "Templates");
    templates.setActive(false);
    View& tmpl = ui::button(templates, "Row", "", {}, {360, 54}, ui::kWhite);
    RowList list;
    list.orderTypes = {&tmpl};
    list.ordersPanel = &panel;
    list.show(5000, [](View&, size_t) {});

    for (float y : {1.f, 0.9999f, 0.5f, 0.123f, 0.f}) {
        scroll.setScroll({0, y});
        const SceneLayout layout = layoutScene(root);
        const ScrollGeometry& g = layout.scrolls.at(&scroll);
        EXPECT_NEAR(g.extent.h, 60.f * 4999 + 57, 0.5f);
        const RowList::Range shown = list.visibleRows();
        ASSERT_LT(shown.first, shown.last);
        for (size_t i = list.firstMade(); i < list.firstMade() + list.madeCount(); ++i) {
            const LaidOutView* item = layout.find(list.row(i));
            ASSERT_NE(item, nullptr);
            const bool onScreen = !item->rect.intersect(g.viewport).empty();
            EXPECT_EQ(onScreen, i >= shown.first && i < shown.last) << "row " << i << " at " << y;
        }
    }
}

}  // namespace
}  // namespace qv::desktop
