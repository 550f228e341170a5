// The shared row list: rows named by number at the one geometry, in order, a
// bounded number of views for any length, and the scroll range of the whole list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Ui.h"
#include "platform/ui/RowList.h"

namespace qv {
namespace {

struct RowListTest : ::testing::Test {
    View root{"Root"};
    View* scroll = nullptr;
    View* panel = nullptr;
    View* tmpl = nullptr;
    RowList list;
    std::vector<std::string> entries;
    int fills = 0;

    void SetUp() override {
        scroll = &ui::scrollArea(root, "List", {}, {370, 620});
        panel = &ui::node(scroll->at("Viewport"), "Panel", {0, 160}, {370, 320});
        View& templates = ui::node(root, "Templates");
        templates.setActive(false);
        tmpl = &ui::button(templates, "Row", "", {}, {360, 54}, ui::kWhite);
        ui::text(*tmpl, "Name", "", {}, {200, 20});
        tmpl->setActive(false);
        list.orderTypes = {tmpl};
        list.ordersPanel = panel;
        list.maxOrders = 50;
    }
    void show(size_t n) {
        entries.clear();
        for (size_t i = 0; i < n; ++i) entries.push_back("entry " + std::to_string(i));
        list.show(entries.size(), [this](View& row, size_t i) {
            ++fills;
            setChildText(row, "Name", entries[i]);
        });
    }
    std::vector<std::string> childNames() const {
        std::vector<std::string> names;
        for (const auto& c : panel->children()) names.push_back(c->name);
        return names;
    }
};

TEST_F(RowListTest, ShortListsHaveEveryRowNamedAndPlaced) {
    show(3);
    EXPECT_EQ(childNames(), (std::vector<std::string>{"Row0", "Row1", "Row2"}));
    for (size_t i = 0; i < 3; ++i) {
        View& row = panel->at("Row" + std::to_string(i));
        EXPECT_EQ(row.position, (Vec2{0, 130.f - 60.f * static_cast<float>(i)}));
        EXPECT_EQ(row.at("Name").text, entries[i]);
        EXPECT_TRUE(row.activeSelf());
    }
    EXPECT_EQ(list.currOrders(), 3);
    show(1);  // a rebuild replaces every row
    EXPECT_EQ(childNames(), (std::vector<std::string>{"Row0"}));
    list.clear();
    EXPECT_TRUE(panel->children().empty());
    EXPECT_EQ(list.size(), 0u);
    EXPECT_FALSE(list.extent()->activeSelf());
}

// The rows on screen and two beyond each edge have views (the margin of an
// edge the list ends at goes to the other one), never more than maxOrders
// unless more are on screen.
TEST_F(RowListTest, LongListsKeepViewsForTheRowsOnScreenAndAMargin) {
    show(10000);
    const RowList::Range top = list.visibleRows();
    EXPECT_EQ(top.first, 0u);
    EXPECT_EQ(list.firstMade(), 0u);
    EXPECT_EQ(list.madeCount(), top.last + 4);
    EXPECT_EQ(fills, static_cast<int>(top.last + 4));
    // The spacer spans every row, so the scroll range is the whole list's.
    View* extent = list.extent();
    ASSERT_NE(extent, nullptr);
    EXPECT_EQ(extent->parent(), panel->parent());
    EXPECT_FLOAT_EQ(extent->size.y, 60.f * 9999 + 54);

    for (float y : {0.5f, 0.f, 0.25f, 1.f}) {
        scroll->setScroll({0, y});
        RowList::Range shown = list.visibleRows();
        ASSERT_LT(shown.first, shown.last) << y;
        EXPECT_LE(shown.last - shown.first, 12u);
        const size_t made = shown.last - shown.first + 4;
        EXPECT_EQ(list.madeCount(), made) << y;
        EXPECT_EQ(list.firstMade(),
                  std::min(shown.first - std::min<size_t>(shown.first, 2), 10000 - made))
            << y;
        // Every row on screen has its view, in order, under its own name.
        for (size_t i = shown.first; i < shown.last; ++i) {
            View* row = list.row(i);
            ASSERT_NE(row, nullptr) << i;
            EXPECT_EQ(row->name, "Row" + std::to_string(i));
            EXPECT_EQ(row->at("Name").text, entries[i]);
            EXPECT_EQ(panel->find("Row" + std::to_string(i)), row);
        }
        std::vector<std::string> names = childNames();
        for (size_t k = 0; k < names.size(); ++k)
            EXPECT_EQ(names[k], "Row" + std::to_string(list.firstMade() + k));
    }
    EXPECT_EQ(list.firstMade(), 0u);  // back at the top
    scroll->setScroll({0, 0});
    EXPECT_EQ(list.firstMade() + list.madeCount(), 10000u);
    EXPECT_EQ(list.visibleRows().last, 10000u);

    // maxOrders caps the margin, not the rows on screen.
    scroll->setScroll({0, 0.5f});
    const size_t onScreen = list.visibleRows().last - list.visibleRows().first;
    for (int cap : {2, static_cast<int>(onScreen) + 1}) {
        list.maxOrders = cap;
        list.refill();
        EXPECT_EQ(list.madeCount(), std::max(onScreen, static_cast<size_t>(cap))) << cap;
    }
}

TEST_F(RowListTest, ScrollingOneRowMakesOneRow) {
    show(1000);
    scroll->setScroll({0, 0.5f});
    const size_t first = list.firstMade();
    const int before = fills;
    // One row's height further down, as a slow drag moves it.
    const float range = 60.f * 999 + 54 - 620;
    scroll->setScroll({0, 0.5f - 60.f / range});
    EXPECT_EQ(list.firstMade(), first + 1);
    EXPECT_EQ(fills, before + 1);
}

TEST_F(RowListTest, RefillRewritesTheRowsInPlace) {
    show(2);
    entries[1] = "renamed";
    list.refill();
    EXPECT_EQ(panel->at("Row1/Name").text, "renamed");
    EXPECT_EQ(childNames(), (std::vector<std::string>{"Row0", "Row1"}));
}

TEST_F(RowListTest, AListGoneBeforeItsScrollAreaIsNotCalled) {
    auto other = std::make_unique<RowList>();
    other->orderTypes = {tmpl};
    other->ordersPanel = panel;
    other->show(100, [](View&, size_t) {});
    other->clear();
    other.reset();
    show(3);
    scroll->setScroll({0, 0.3f});  // only the living list answers
    EXPECT_EQ(childNames(), (std::vector<std::string>{"Row0", "Row1", "Row2"}));
}

}  // namespace
}  // namespace qv
