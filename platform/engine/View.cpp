/*
 * Holds the view tree together: child ownership, the component life cycle, copying, deferred
 * destruction, and input and scroll state. A tree is built first and then made live, which wakes
 * its components from the root down; later changes wake only what they add or show. Each frame a
 * view updates its components, then its glide and animator, then its children. Component code may
 * change the tree during these walks, so loops go by index, flags are checked again after calls,
 * and handler lists are copied before use. Destroyed views wait in the root's graveyard until
 * collectGarbage(), which must not run during a walk.
 */
#include "platform/engine/View.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace qv {

View::View(std::string n) : name(std::move(n)) {}
View::~View() = default;

View& View::addChild(std::string childName) {
    auto owned = std::make_unique<View>(std::move(childName));
    View& ref = *owned;
    ref.parent_ = this;
    children_.push_back(std::move(owned));
    // A new view has no components yet; those added later are woken by attach().
    if (live_) {
        ref.setLiveRecursive(true);
        if (ref.activeInHierarchy()) ref.propagateActive(true);
    }
    return ref;
}

View* View::child(std::string_view childName) const {
    // When siblings share a name, the first one wins, and find() inherits this.
    for (auto& c : children_)
        if (c->name == childName) return c.get();
    return nullptr;
}

View* View::childAt(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

size_t View::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return i;
    return 0;
}

void View::setSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    size_t at = parent_->indexOf(this);
    if (at >= sib.size()) return;
    index = std::min(index, sib.size() - 1);
    if (index == at) return;
    auto owned = std::move(sib[at]);
    sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(at));
    // The index counts in the list without the moved view: moving A to 2 in A, B, C, D leaves B,
    // C, D and then gives B, C, A, D. The clamp above keeps the insertion point within the
    // shortened list.
    sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

View* View::find(std::string_view path) const {
    const View* cur = this;
    // An empty path yields this view itself; a part that is not found makes cur null and ends the
    // walk.
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        cur = cur->child(part);
    }
    return const_cast<View*>(cur);
}

View& View::at(std::string_view path) const {
    View* v = find(path);
    if (!v) throw std::out_of_range("no view at '" + std::string(path) + "' under '" + name + "'");
    return *v;
}

std::string View::path() const {
    // The root adds nothing to the path, whatever its name, so the result can be given back to
    // find() on the root.
    if (!parent_) return {};
    std::string up = parent_->path();
    return up.empty() ? name : up + "/" + name;
}

bool View::activeInHierarchy() const {
    for (const View* v = this; v; v = v->parent_)
        if (!v->activeSelf_) return false;
    return true;
}

void View::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    // Under a hidden parent, or before the tree is live, only the flag changes; the components
    // hear of it when the parent is shown or the tree made live.
    if (live_ && parentActive) propagateActive(active);
}

// Calls onEnable/onDisable on every view below (and including) this one whose
// activeInHierarchy just changed; the caller has checked this view's own change.
void View::propagateActive(bool nowActive) {
    if (nowActive) {
        // Rewinding first means that nothing a component does to the animator in onEnable is
        // undone.
        if (animator_) animator_->rewind();
        enableComponents();
    } else {
        disableComponents();
    }
    eachChild([&](View& c) {
        // This view's own state is read again for each child, because a callback may have flipped
        // it back; the remaining children then get no outdated notice. Children hidden by their
        // own flag see no change and are skipped.
        if (c.activeSelf_ && !c.destroyed_ && activeInHierarchy() == nowActive)
            c.propagateActive(nowActive);
    });
}

void View::enableComponents() {
    // awake() and onEnable() may attach more components, so the size is read on each pass. Those
    // are already enabled by attach() and are skipped when the loop reaches them.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enabled_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->awake();
        }
        // awake() may have hidden or destroyed the view. awoken_ stays set, so the next showing
        // goes straight to onEnable().
        if (!activeInHierarchy() || destroyed_) return;
        c->enabled_ = true;
        c->onEnable();
        if (destroyed_) return;
    }
}

void View::disableComponents() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->enabled_) continue;
        // Cleared before the call, so a nested walk started by onDisable() does not notify the
        // component twice.
        c->enabled_ = false;
        c->onDisable();
    }
}

void View::attach(std::unique_ptr<Component> component) {
    component->view_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    // On a hidden view, or one not yet live, the component is only stored; enableComponents()
    // wakes it when the view is first shown.
    if (live_ && activeInHierarchy()) {
        raw->awoken_ = true;
        raw->awake();
        // awake() may have hidden the view, or hidden and shown it again, in which case the
        // component is already enabled.
        if (activeInHierarchy() && !raw->enabled_) {
            raw->enabled_ = true;
            raw->onEnable();
        }
    }
}

void View::setLiveRecursive(bool live) {
    live_ = live;
    for (auto& c : children_) c->setLiveRecursive(live);
}

void View::makeLive() {
    // The whole tree is marked before the first awake(), so a component that changes another part
    // of the tree there gets the normal callbacks.
    setLiveRecursive(true);
    if (activeInHierarchy()) propagateActive(true);
}

// Fields are copied one by one, so a new field of View has to be added here if copies should carry
// it. Components are left to instantiate(), which needs the finished map of old to new views.
void View::copyInto(const View& from, View& to, ViewMap& map) {
    map.map[&from] = &to;
    to.kind = from.kind;
    to.text = from.text;
    to.color = from.color;
    to.textColor = from.textColor;
    to.fontSize = from.fontSize;
    to.align = from.align;
    to.cornerRadius = from.cornerRadius;
    to.image = from.image;
    to.interactable = from.interactable;
    to.readOnly = from.readOnly;
    to.raycastTarget = from.raycastTarget;
    to.modal = from.modal;
    to.position = from.position;
    to.size = from.size;
    to.scale = from.scale;
    to.onClick = from.onClick;
    to.placeholder = from.placeholder;
    to.characterLimit = from.characterLimit;
    to.password = from.password;
    to.multiline = from.multiline;
    to.onValueChanged = from.onValueChanged;
    to.onEndEdit = from.onEndEdit;
    to.isOn = from.isOn;
    to.onToggle = from.onToggle;
    to.normalizedPosition = from.normalizedPosition;
    to.horizontalScroll = from.horizontalScroll;
    to.verticalScroll = from.verticalScroll;
    to.onScroll = from.onScroll;
    // The flag is set directly, without callbacks. A copy of a hidden template is therefore hidden
    // too, until someone shows it.
    to.activeSelf_ = from.activeSelf_;
    if (from.animator_) to.animator_ = std::make_unique<Animator>(*from.animator_);
    for (auto& c : from.children_) {
        auto owned = std::make_unique<View>(c->name);
        owned->parent_ = &to;
        View& ref = *owned;
        to.children_.push_back(std::move(owned));
        copyInto(*c, ref, map);
    }
}

// The steps build on each other: copy the views, clone the components, redirect animators and
// references, and only then join the parent and come to life. A component's awake() thus finds its
// references already pointing into the copy.
View& View::instantiate(const View& templateView, View& parent) {
    auto owned = std::make_unique<View>(templateView.name);
    View& copy = *owned;
    copy.parent_ = &parent;
    ViewMap map;
    copyInto(templateView, copy, map);
    // Components after the views exist, so that remap can see every copy.
    std::vector<std::pair<Component*, View*>> cloned;
    std::unordered_map<const Component*, Component*> copiedComponents;
    std::unordered_set<const Component*> leftOut;
    for (auto& [oldView, newView] : map.map) {
        for (auto& comp : oldView->components_) {
            if (auto c = comp->clone()) {
                c->view_ = newView;
                // A clone may carry the state of a component that is already running; without this
                // reset its awake() and start() would be skipped.
                c->awoken_ = c->enabled_ = c->started_ = false;
                cloned.emplace_back(c.get(), newView);
                copiedComponents[comp.get()] = c.get();
                newView->components_.push_back(std::move(c));
            } else {
                // A component whose clone() returns null is left out of the copy, and the
                // animators are told so.
                leftOut.insert(comp.get());
            }
        }
    }
    // This waits until all clones exist, since an animator may refer to a component on another
    // copied view.
    for (auto& [oldView, newView] : map.map)
        if (newView->animator_) newView->animator_->remapOwners(copiedComponents, leftOut);
    for (auto& [c, v] : cloned) c->remap(map);
    parent.children_.push_back(std::move(owned));
    if (parent.live_) {
        copy.setLiveRecursive(true);
        if (copy.activeInHierarchy()) copy.propagateActive(true);
    }
    return copy;
}

// Two passes: each enabled component gets onDisable before the first onDestroy runs, so none is
// still enabled when another is being destroyed. The views are marked destroyed only after both.
void View::teardown() {
    forEach([](View& v) {
        for (size_t i = 0; i < v.components_.size(); ++i) {
            Component* c = v.components_[i].get();
            if (c->enabled_) {
                c->enabled_ = false;
                c->onDisable();
            }
        }
    });
    forEach([](View& v) {
        // Only components that came to life get onDestroy, as with a scene file.
        for (size_t i = 0; i < v.components_.size(); ++i)
            if (v.components_[i]->awoken_) v.components_[i]->onDestroy();
    });
    markDestroyed(*this);
}

void View::markDestroyed(View& v) {
    v.destroyed_ = true;
    v.live_ = false;
    v.gliding_ = false;
    for (auto& c : v.children_) markDestroyed(*c);
}

void View::destroy() {
    if (destroyed_) return;
    // A root is in no child list, so it is only torn down; its owner still has to free it.
    if (!parent_) {
        teardown();
        return;
    }
    if (live_)
        teardown();
    else
        markDestroyed(*this);
    auto& sib = parent_->children_;
    // The position is looked up after teardown, because the callbacks may have changed the sibling
    // list.
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
    if (it == sib.end()) return;
    std::unique_ptr<View> doomed = std::move(*it);
    sib.erase(it);
    // A handler or an engine walk may still be running on this view: keep it
    // until the root collects it.
    View* root = parent_;
    while (root->parent_) root = root->parent_;
    root->graveyard_.push_back(std::move(doomed));
}

void View::recordMissingView(std::string what) {
    // The notes gather at the root, so one list covers the whole tree.
    View* root = this;
    while (root->parent_) root = root->parent_;
    root->missingViews_.push_back(std::move(what));
}

void View::collectGarbage() {
    // The list is moved out first, so a destructor that destroys further views adds to an empty
    // graveyard and not to the list being freed.
    auto dead = std::move(graveyard_);
    graveyard_.clear();
    dead.clear();
}

// The loop relies on destroy() taking the child out of children_. Repeating until the list is
// empty also catches children that callbacks add meanwhile.
void View::destroyChildren() {
    while (!children_.empty()) children_.back()->destroy();
}

size_t View::indexOf(const View* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return i;
    // The child count stands for "not found"; setSiblingIndex() checks for it.
    return children_.size();
}

void View::forEachActive(const std::function<void(View&)>& fn) {
    // A hidden view ends the walk for its whole subtree.
    if (!activeSelf_) return;
    fn(*this);
    eachChild([&](View& c) { c.forEachActive(fn); });
}

void View::forEach(const std::function<void(View&)>& fn) {
    fn(*this);
    eachChild([&](View& c) { c.forEach(fn); });
}

// start() comes once, before the first update or fixed step, whichever is first.
void View::startIfNeeded(Component& c) {
    if (c.started_) return;
    c.started_ = true;
    c.start();
}

void View::runUpdate(float dt) {
    if (!activeSelf_ || destroyed_) return;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->enabled_) continue;
        startIfNeeded(*c);
        // start() may have destroyed the view or disabled the component, so both are checked again
        // before update().
        if (destroyed_) return;
        if (!c->enabled_) continue;
        c->update(dt);
        if (destroyed_) return;
    }
    // The glide follows the view's own components, so one that zeroes the velocity in update()
    // stops the glide in the same frame.
    if (gliding_) advanceGlide(dt);
    if (animator_ && activeInHierarchy()) animator_->advance(dt);
    eachChild([dt](View& c) { c.runUpdate(dt); });
}

// Glides and animators are left out here; they advance only in runUpdate().
void View::runFixedUpdate(float dt) {
    if (!activeSelf_ || destroyed_) return;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->enabled_) continue;
        startIfNeeded(*c);
        if (destroyed_) return;
        if (c->enabled_) c->fixedUpdate(dt);
        if (destroyed_) return;
    }
    eachChild([dt](View& c) { c.runFixedUpdate(dt); });
}

void View::broadcastPause(bool paused) {
    forEach([paused](View& v) {
        // The walk visits hidden views too, but only enabled components are told.
        for (size_t i = 0; i < v.components_.size(); ++i)
            if (v.components_[i]->enabled_) v.components_[i]->onApplicationPause(paused);
    });
}

void View::broadcastQuit() {
    forEach([](View& v) {
        for (size_t i = 0; i < v.components_.size(); ++i)
            if (v.components_[i]->enabled_) v.components_[i]->onApplicationQuit();
    });
}

void View::click() {
    if (!activeInHierarchy() || !interactable) return;
    auto handlers = onClick;  // a handler may change the list
    for (auto& h : handlers) h();
}

// Cuts a UTF-8 text after `limit` characters (code points).
static std::string limitCharacters(const std::string& s, int limit) {
    // A limit of zero or less means no limit.
    if (limit <= 0) return s;
    int count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. For "aéb" with
        // limit 2, a and é raise the count to 2, and the cut falls at byte 3, before b.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && count++ == limit)
            return s.substr(0, i);
    }
    return s;
}

void View::setInputText(const std::string& value) {
    if (readOnly) return;
    std::string v = limitCharacters(value, characterLimit);
    // The comparison follows the cut, so typing beyond the limit of a full field triggers no
    // handlers.
    if (text == v) return;
    text = v;
    auto handlers = onValueChanged;
    // Each handler gets the text as it stands at its turn, including a change made by an earlier
    // handler.
    for (auto& h : handlers) h(text);
}

void View::endEdit() {
    focused = false;
    auto handlers = onEndEdit;
    for (auto& h : handlers) h(text);
}

void View::setToggle(bool on) {
    // Setting the present state does nothing, so two toggles that set each other from their
    // handlers come to rest.
    if (isOn == on) return;
    isOn = on;
    auto handlers = onToggle;
    for (auto& h : handlers) h(on);
}

void View::setScroll(Vec2 pos) {
    pos.x = std::clamp(pos.x, 0.f, 1.f);
    pos.y = std::clamp(pos.y, 0.f, 1.f);
    if (!(pos == normalizedPosition)) contentMoved = true;
    normalizedPosition = pos;
    auto handlers = onScroll;
    // The handlers run even when the position has not changed; contentMoved is what tells real
    // movement apart.
    for (auto& h : handlers) h(pos);
}

void View::beginDrag() {
    auto handlers = onBeginDrag;
    for (auto& h : handlers) h();
}

void View::endDrag() {
    auto handlers = onEndDrag;
    for (auto& h : handlers) h();
}

void View::scrollTo(Vec2 target) {
    glideTarget_ = {std::clamp(target.x, 0.f, 1.f), std::clamp(target.y, 0.f, 1.f)};
    if (glideTarget_ == normalizedPosition) return;
    gliding_ = true;
    // Any non-zero value: the first frame of the glide sets the real one.
    velocity = {glideTarget_.x - normalizedPosition.x, glideTarget_.y - normalizedPosition.y};
}

// Each frame covers half of the remaining way, so the steps shrink through every
// size down to the last one, as a released list slows to a halt.
void View::advanceGlide(float dt) {
    if (velocity == Vec2{}) {  // stopped by whoever watches the scroll area
        gliding_ = false;
        return;
    }
    Vec2 rest{glideTarget_.x - normalizedPosition.x, glideTarget_.y - normalizedPosition.y};
    Vec2 next;
    // Gliding from 0 to 1 passes 0.5, 0.75, 0.875 and so on. After 20 halvings less than a
    // millionth is left, and the next frame lands exactly on the target.
    if (std::abs(rest.x) < 1e-6f && std::abs(rest.y) < 1e-6f) {
        next = glideTarget_;
        velocity = {};
        gliding_ = false;
    } else {
        next = {normalizedPosition.x + rest.x / 2, normalizedPosition.y + rest.y / 2};
        // A zero dt counts as a sixtieth of a second, which avoids dividing by zero. A first step
        // of 0.5 at that rate gives a velocity of 30 per second.
        float t = dt > 0 ? dt : 1.f / 60;
        velocity = {(next.x - normalizedPosition.x) / t, (next.y - normalizedPosition.y) / t};
    }
    if (!(next == normalizedPosition)) contentMoved = true;
    normalizedPosition = next;
    auto handlers = onScroll;
    // On the last step velocity and gliding_ are already cleared, so the handlers see the area at
    // rest.
    for (auto& h : handlers) h(next);
}

Animator& View::addAnimator(float clipSeconds) {
    // An earlier animator is destroyed here, so references to it must not be used afterwards.
    animator_ = std::make_unique<Animator>(clipSeconds);
    return *animator_;
}

}  // namespace qv
