#pragma once
// The one row list of the app's screens. Rows are made from the first
// template in a container, row n at (0, 130 - 60 n), named "<Template><n>" so
// that a script reaches any of them by path. A list of any length keeps views
// only for the rows on its scroll area's viewport and marginRows beyond each
// edge, at most maxOrders of them unless more are on screen; the others are
// made when scrolling brings them near. A spacer beside the container spans
// every row, so the scroll range is that of the whole list.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/View.h"

namespace qv {

namespace rowgeometry {
inline constexpr float kFirstRowY = 130;  // centre of row 0 in its container
inline constexpr float kRowPitch = 60;    // each row this much lower
inline Vec2 position(size_t index) {
    return {0.f, kFirstRowY - kRowPitch * static_cast<float>(index)};
}
}  // namespace rowgeometry

class RowList {
  public:
    // Writes entry `index` into a freshly made row view.
    using Fill = std::function<void(View& row, size_t index)>;

    // Set by the scene.
    int maxOrders = 50;  // the most row views kept at once (the rows on screen always have theirs)
    // Rows kept beyond each edge of the viewport. The rows a drag or a fling
    // brings in are made in its scroll event, before the frame that shows
    // them is drawn, so scrolling needs no margin to leave no gap; a small
    // one covers what moves without a scroll event (a row's content reaching
    // past its pitch, the last rows as the list grows). Each row beyond that
    // is a view made on every opening and rebuild and walked by every frame.
    int marginRows = 2;
    std::vector<View*> orderTypes;  // the first is the row template
    View* ordersPanel = nullptr;    // the container

    RowList();
    ~RowList();
    RowList(const RowList&) = delete;
    RowList& operator=(const RowList&) = delete;

    // Replaces every row with `count` rows; `fill` writes a row when it is made
    // (now, or later when scrolled near). `fill` must stay valid until the next
    // show() or clear().
    void show(size_t count, Fill fill);
    // Removes every row.
    void clear();
    // Makes the views of the rows around the viewport again with `fill`, for
    // entries that changed in place (same count).
    void refill();
    // As show(), but the views of rows that stay near the viewport are kept;
    // of those, only the rows in [changedFirst, changedLast) are written again
    // (with `fill` on the view as it is). Rows that come near are made.
    void update(size_t count, Fill fill, size_t changedFirst, size_t changedLast);

    size_t size() const { return count_; }
    int currOrders() const { return static_cast<int>(count_); }
    // Row `index` when its view exists (near the viewport), else nullptr.
    View* row(size_t index) const;
    // The rows that have views: [first, first + made).
    size_t firstMade() const { return first_; }
    size_t madeCount() const { return made_.size(); }
    std::string rowName(size_t index) const;
    const View* rowTemplate() const;
    // The spacer beside the container that spans every row.
    View* extent() const { return extent_; }

    // Which rows a viewport shows, from the list's geometry: [first, last).
    struct Range {
        size_t first = 0, last = 0;
    };
    Range visibleRows() const;

  private:
    void follow();
    void placeWindow();
    void makeRows(size_t first, size_t last);
    void dropRows();
    void updateExtent();
    View* scrollArea() const;

    size_t count_ = 0;
    Fill fill_;
    std::vector<View*> made_;  // rows first_ .. first_ + made_.size() - 1
    size_t first_ = 0;
    View* extent_ = nullptr;
    View* followed_ = nullptr;        // the scroll area we listen to
    std::shared_ptr<RowList*> self_;  // cleared on destruction; the scroll
                                      // handler holds a weak reference
};

// Sets the text of a named child of a row, when the row has it.
inline void setChildText(View& row, const char* childPath, const std::string& value) {
    if (View* v = row.find(childPath)) v->text = value;
}

}  // namespace qv
