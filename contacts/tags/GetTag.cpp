#include "contacts/tags/GetTag.h"

#include "contacts/tags/ColorDefinition.h"
#include "identity/prefs/PrefKeys.h"

namespace qv {

int32_t wrapTagIndex(int32_t counter, int32_t step) {
    int64_t v = (static_cast<int64_t>(counter) + step) % 5;
    return static_cast<int32_t>(v < 0 ? v + 5 : v);
}

static View* insideNamed(View& v, const char* name) {
    for (View* p = &v; p; p = p->parent())
        if (p->name == name) return p;
    return nullptr;
}

void GetTag::onEnable() {
    if (View* selected = insideNamed(view(), "ContactSelected")) {
        std::string tag = app_->prefs().GetString(prefkeys::FriendTag);
        try {
            app_->prefs().SetString(prefkeys::NewFriendTag, tag);
        } catch (const StorageError& e) {
            // The choice left from before would give this friend another's
            // tag on the next save: the view does not open.
            app_->log().write(std::string("Friend not opened: ") + e.what());
            selected->setActive(false);
            return;
        }
        app_->state<GetTagState>().LabelIndexCounter = tagNumber(tag);
        TagBtn = tag;
        if (LabelExample) LabelExample->color = ColorDefinition::colorOf(*app_, tag);
    } else if (insideNamed(view(), "AddFriendPanel")) {
        startAt("TagBtn0");
    }
}

void GetTag::startAt(const std::string& tag) {
    app_->state<GetTagState>().LabelIndexCounter = tagNumber(tag);
    show(tagNumber(tag));
}

void GetTag::step(int32_t delta) {
    auto& counter = app_->state<GetTagState>().LabelIndexCounter;
    const int32_t next = wrapTagIndex(counter, delta);
    try {
        show(next);
    } catch (const StorageError& e) {
        // The arrow's tap: the choice shown stays the one kept.
        app_->log().write(std::string("Tag not chosen: ") + e.what());
        return;
    }
    counter = next;
}

// The choice is written first: a failed write leaves what is shown alone.
void GetTag::show(int32_t number) {
    const std::string tag = tagName(number);
    app_->prefs().SetString(prefkeys::NewFriendTag, tag);
    TagBtn = tag;
    if (LabelExample) LabelExample->color = ColorDefinition::colorOf(*app_, TagBtn);
}

void GetTag::SaveNewFriendTag() {
    app_->prefs().SetString(prefkeys::FriendTag, app_->prefs().GetString(prefkeys::NewFriendTag));
}

}  // namespace qv
