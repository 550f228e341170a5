#pragma once
// A page-snapping scroll area (the wallet page's pager): when the area's
// movement dies down, ScrollViewController snaps it to the page the pager is
// heading for. The pager is a component on the same view as the scroll area
// and implements this interface.
namespace qv {

class PageSnapper {
  public:
    virtual ~PageSnapper() = default;
    // The pager's position of its target page (`pos` at `toIndex`).
    virtual float targetPagePosition() const = 0;
    // Sets the value of the scroll bar the pager drives.
    virtual void setScrollbarValue(float value) = 0;
};

}  // namespace qv
