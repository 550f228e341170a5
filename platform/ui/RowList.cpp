/*
 * Turns a scroll position into a window of row indices and makes the row views match it. show(),
 * refill(), update() and the scroll handler all go through placeWindow(), which asks visibleRows()
 * for the range on screen, widens it, and has makeRows() reuse, destroy or create views. made_ and
 * first_ describe that window together: made_[k] is row first_ + k, so neither may change without
 * the other. count_ and fill_ have to be set before placeWindow() runs, since it makes and writes
 * rows from them.
 */
#include "platform/ui/RowList.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

constexpr float kScreenHeight = 844;  // what a size of 0 means at the top

// A height of 0 takes that of the nearest ancestor with a positive one.
float heightOf(const View& v) {
    for (const View* cur = &v; cur; cur = cur->parent())
        if (cur->size.y > 0) return cur->size.y;
    return kScreenHeight;
}

}  // namespace

RowList::RowList() : self_(std::make_shared<RowList*>(this)) {}

// The scroll handler can outlive the list; it then finds the pointer expired or null and does
// nothing.
RowList::~RowList() {
    *self_ = nullptr;
}

const View* RowList::rowTemplate() const {
    return orderTypes.empty() ? nullptr : orderTypes.front();
}

std::string RowList::rowName(size_t index) const {
    const View* t = rowTemplate();
    return (t ? t->name : std::string("Row")) + std::to_string(index);
}

View* RowList::row(size_t index) const {
    if (index < first_ || index >= first_ + made_.size()) return nullptr;
    return made_[index - first_];
}

View* RowList::scrollArea() const {
    for (View* v = ordersPanel ? ordersPanel->parent() : nullptr; v; v = v->parent())
        if (v->kind == ViewKind::Scroll) return v;
    return nullptr;
}

void RowList::show(size_t count, Fill fill) {
    // placeWindow() keeps views whose index stays in the window, so the old ones must go first for
    // fill to write every row.
    dropRows();
    count_ = count;
    fill_ = std::move(fill);
    follow();
    updateExtent();
    placeWindow();
}

void RowList::clear() {
    dropRows();
    count_ = 0;
    fill_ = nullptr;
    updateExtent();
}

void RowList::refill() {
    dropRows();
    placeWindow();
}

void RowList::update(size_t count, Fill fill, size_t changedFirst, size_t changedLast) {
    // The old window, kept to tell reused views from those makeRows() has just filled.
    const std::vector<View*> before = made_;
    const size_t beforeFirst = first_;
    count_ = count;
    fill_ = std::move(fill);
    follow();
    updateExtent();
    placeWindow();
    const size_t end = std::min(changedLast, first_ + made_.size());
    for (size_t i = std::max(changedFirst, first_); i < end; ++i) {
        View* r = made_[i - first_];
        const bool kept =
            i >= beforeFirst && i - beforeFirst < before.size() && before[i - beforeFirst] == r;
        if (kept) fill_(*r, i);  // a row made just now is already written
    }
}

void RowList::dropRows() {
    for (View* r : made_)
        if (r && !r->destroyed()) r->destroy();
    made_.clear();
    first_ = 0;
}

// The scroll area tells the list when it moves, so that the rows coming near
// are made and the ones far away dropped.
void RowList::follow() {
    View* scroll = scrollArea();
    // Adds one handler per scroll area, however often show() and update() run.
    if (!scroll || scroll == followed_) return;
    followed_ = scroll;
    std::weak_ptr<RowList*> weak = self_;
    scroll->onScroll.push_back([weak](Vec2) {
        auto self = weak.lock();
        if (self && *self) (*self)->placeWindow();
    });
}

void RowList::updateExtent() {
    if (!ordersPanel || !ordersPanel->parent()) return;
    if (!extent_ || extent_->destroyed()) {
        extent_ = &ordersPanel->parent()->addChild(ordersPanel->name + " Extent");
        extent_->raycastTarget = false;
    }
    if (count_ == 0) {
        extent_->setActive(false);
        return;
    }
    const View* t = rowTemplate();
    const float rowH = t && t->size.y > 0 ? t->size.y : rowgeometry::kRowPitch;
    const float top = rowgeometry::kFirstRowY + rowH / 2;
    const float bottom = rowgeometry::position(count_ - 1).y - rowH / 2;
    // With 100 rows 60 high, top is 160 and bottom -5840: a spacer 6000 high, centred at -2840
    // from the container's centre.
    extent_->size = {ordersPanel->size.x > 0 ? ordersPanel->size.x : 1.f, top - bottom};
    extent_->position = {ordersPanel->position.x, ordersPanel->position.y + (top + bottom) / 2};
    extent_->setActive(true);
}

// The same arithmetic as the renderer's: the content's extent is the union of
// the container and the rows; at the top position its top meets the top of the
// viewport, and scrolling moves it up by the part that does not fit.
RowList::Range RowList::visibleRows() const {
    Range r;
    if (!ordersPanel || count_ == 0) return r;
    View* scroll = scrollArea();
    // Without a scroll area every row counts as visible, so all get views, even beyond maxOrders.
    if (!scroll) return {0, count_};
    const float viewH = heightOf(*scroll);
    float cy = 0;  // the container's centre in viewport coordinates
    // Stops before the scroll area's direct child, whose offset is left out; shift below stands
    // for the scrolling.
    for (const View* v = ordersPanel; v && v != scroll && v->parent() != scroll; v = v->parent())
        cy += v->position.y;
    const float containerH = ordersPanel->size.y > 0 ? ordersPanel->size.y : viewH;
    const View* t = rowTemplate();
    const float rowH = t && t->size.y > 0 ? t->size.y : rowgeometry::kRowPitch;
    const float rowsTop = cy + rowgeometry::kFirstRowY + rowH / 2;
    const float rowsBottom = cy + rowgeometry::position(count_ - 1).y - rowH / 2;
    const float top = std::max(cy + containerH / 2, rowsTop);
    const float bottom = std::min(cy - containerH / 2, rowsBottom);
    const float range = std::max(0.f, top - bottom - viewH);
    float shift = 0;  // how far the content moved up
    if (range > 0) {
        const float ny = std::clamp(scroll->normalizedPosition.y, 0.f, 1.f);
        // The first part aligns the content's top with the viewport's; ny runs from 1 at the top
        // to 0 at the bottom.
        shift = viewH / 2 - top + (1 - ny) * range;
    }
    const float hi = viewH / 2 - shift, lo = -viewH / 2 - shift;
    // Row i spans cy + 130 - 60 i +- rowH / 2.
    const float pitch = rowgeometry::kRowPitch;
    // A row counts once its bottom edge is below hi and its top edge above lo; merely touching is
    // not enough. With cy 0, rows 60 high and a viewport of 600 at shift 0, this gives -3 and 8,
    // clamped to rows 0 to 7.
    const float firstF = std::floor((cy + rowgeometry::kFirstRowY - rowH / 2 - hi) / pitch) + 1;
    const float lastF = std::ceil((cy + rowgeometry::kFirstRowY + rowH / 2 - lo) / pitch);
    // Clamped before the cast, as a negative float has no valid size_t value.
    const auto clampIndex = [this](float f) {
        return static_cast<size_t>(std::clamp(f, 0.f, static_cast<float>(count_)));
    };
    r.first = clampIndex(firstF);
    r.last = std::max(r.first, clampIndex(lastF));
    return r;
}

void RowList::placeWindow() {
    if (!ordersPanel || count_ == 0 || !rowTemplate() || !fill_) {
        dropRows();
        return;
    }
    const Range vis = visibleRows();
    const size_t shown = vis.last - vis.first;
    const size_t margin = static_cast<size_t>(std::max(marginRows, 0));
    const size_t cap = static_cast<size_t>(std::max(maxOrders, 1));
    // The cap limits only the margin, never the rows on screen. With 100 rows, margin 2 and [20,
    // 28) visible, want is 12 and the window 18 to 29. For [90, 100) want is 14 and start is
    // pulled back from 88 to 86, so the spare rows all lie above.
    const size_t want = std::min(count_, std::max(shown, std::min(cap, shown + 2 * margin)));
    const size_t extra = want - shown;
    size_t start = vis.first > extra / 2 ? vis.first - extra / 2 : 0;
    start = std::min(start, count_ - want);
    // An unchanged window writes nothing, which is why refill() drops the rows first and update()
    // rewrites changed ones itself.
    if (start == first_ && want == made_.size()) return;
    makeRows(start, start + want);
}

void RowList::makeRows(size_t first, size_t last) {
    std::vector<View*> next(last - first, nullptr);
    for (size_t i = 0; i < made_.size(); ++i) {
        const size_t index = first_ + i;
        if (index >= first && index < last)
            next[index - first] = made_[i];
        else if (made_[i] && !made_[i]->destroyed())
            made_[i]->destroy();
    }
    const View& tmpl = *rowTemplate();
    // New rows go beside their neighbours, so the container lists them in order.
    View* following = nullptr;
    // Runs backwards so the row after a new one already exists and the new one can take its
    // sibling index. Moving from 18..29 to 20..31 makes 31, then 30 in front of it.
    for (size_t k = next.size(); k-- > 0;) {
        if (next[k]) {
            following = next[k];
            continue;
        }
        View& row = View::instantiate(tmpl, *ordersPanel);
        const size_t index = first + k;
        row.name = rowName(index);
        row.position = rowgeometry::position(index);
        if (following) row.setSiblingIndex(following->siblingIndex());
        fill_(row, index);
        row.setActive(true);
        next[k] = &row;
        following = &row;
    }
    made_ = std::move(next);
    first_ = first;
}

}  // namespace qv
