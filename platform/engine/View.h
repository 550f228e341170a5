#pragma once
// A node of the scene tree: a screen, page, panel, popup, text, picture, button,
// input field, toggle or scroll area. Navigation is showing and hiding views.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"

namespace qv {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static Color rgb255(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    bool operator==(const Color&) const = default;
};

struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
};

// What the renderer draws for a view and which controls it routes input to.
enum class ViewKind { Node, Panel, Text, Image, Button, Input, Toggle, Scroll };

enum class TextAlign { Center, Left, Right };

// Old view -> new view, for components re-pointing after instantiate().
struct ViewMap {
    std::unordered_map<const View*, View*> map;
    View* operator()(View* old) const {
        if (!old) return nullptr;
        auto it = map.find(old);
        return it == map.end() ? old : it->second;
    }
};

class View {
  public:
    explicit View(std::string name = {});
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // --- tree ---
    std::string name;
    View* parent() const { return parent_; }
    const std::vector<std::unique_ptr<View>>& children() const { return children_; }
    View& addChild(std::string childName);
    View* child(std::string_view childName) const;  // first direct child of that name
    View* childAt(size_t index) const;
    size_t siblingIndex() const;
    // Moves this view to place `index` among its siblings (the last place when past the end).
    void setSiblingIndex(size_t index);
    // Slash-separated path of names below this view ("A/B/C"); nullptr when absent.
    View* find(std::string_view path) const;
    View& at(std::string_view path) const;  // as find, throws std::out_of_range
    // Path from the scene root (names joined by "/").
    std::string path() const;
    // Deep copy of a template (views, controls, animator, components) under parent.
    static View& instantiate(const View& templateView, View& parent);
    // Removes this view and its subtree (onDisable and onDestroy are called).
    void destroy();
    void destroyChildren();

    // --- activity ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    // True for views inside a loaded scene; lifecycle calls happen only there.
    bool isLive() const { return live_; }

    // --- look ---
    ViewKind kind = ViewKind::Node;
    std::string text;
    Color color{1, 1, 1, 1};
    Color textColor{0, 0, 0, 1};
    float fontSize = 16;
    TextAlign align = TextAlign::Center;
    float cornerRadius = 0;
    std::shared_ptr<const Image> image;
    bool interactable = true;
    bool readOnly = false;
    bool raycastTarget = true;  // takes pointer input
    bool modal = false;         // a pop-up: dims what lies behind it
    Vec2 position;              // local, relative to the parent's centre; y grows upward
    Vec2 size{0, 0};            // width, height; 0 = parent's size
    Vec2 scale{1, 1};

    // --- controls ---
    // Button
    std::vector<std::function<void()>> onClick;
    void click();  // runs onClick when the view is shown and interactable
    // Input field
    std::string placeholder;
    int characterLimit = 0;  // 0 = unlimited (in characters)
    bool password = false;
    bool multiline = false;
    bool focused = false;
    std::vector<std::function<void(const std::string&)>> onValueChanged;
    std::vector<std::function<void(const std::string&)>> onEndEdit;
    void setInputText(const std::string& value);  // as a user typing: fires onValueChanged
    void endEdit();                               // fires onEndEdit
    // Toggle
    bool isOn = false;
    std::vector<std::function<void(bool)>> onToggle;
    void setToggle(bool on);  // fires onToggle when the value changes
    // Scroll area
    Vec2 normalizedPosition{0, 1};  // (0,1) = top left
    Vec2 velocity;
    bool contentMoved = false;  // "content has been moved since last marked"
    bool horizontalScroll = false;
    bool verticalScroll = true;
    std::vector<std::function<void(Vec2)>> onScroll;
    void setScroll(Vec2 position);  // as a user dragging: fires onScroll
    // A finger lands on the area and starts moving it; it lets go.
    std::vector<std::function<void()>> onBeginDrag;
    std::vector<std::function<void()>> onEndDrag;
    void beginDrag();
    void endDrag();
    // A fling: the content glides towards target over the next frames, slowing
    // down, firing onScroll each frame; setting velocity to zero stops it.
    void scrollTo(Vec2 target);
    bool gliding() const { return gliding_; }

    // --- animation ---
    Animator* animator() const { return animator_.get(); }
    Animator& addAnimator(float clipSeconds);

    // --- components ---
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    // Searches this view and its descendants (shown or hidden).
    template <class T>
    T* getInChildren() const {
        if (auto* p = get<T>()) return p;
        for (auto& ch : children_)
            if (auto* p = ch->getInChildren<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // --- engine side (SceneManager, MainLoop) ---
    void makeLive();  // root of a freshly built scene: awake/onEnable in tree order
    void forEachActive(const std::function<void(View&)>& fn);  // pre-order, active only
    void forEach(const std::function<void(View&)>& fn);        // pre-order, all
    void runUpdate(float dt);
    void runFixedUpdate(float dt);
    void broadcastPause(bool paused);
    void broadcastQuit();
    void teardown();  // onDisable + onDestroy for the whole subtree (scene unload)
    // Frees the views destroyed below this root. Destroyed views leave the tree at
    // once but are freed only here, when no engine walk or handler still runs on them.
    void collectGarbage();
    bool destroyed() const { return destroyed_; }
    // Lookups of needed views that found nothing, kept on the scene root.
    void recordMissingView(std::string what);
    const std::vector<std::string>& missingViews() const { return missingViews_; }

  private:
    void attach(std::unique_ptr<Component> component);
    void propagateActive(bool nowActive);
    void enableComponents();
    void disableComponents();
    static void copyInto(const View& from, View& to, ViewMap& map);
    void setLiveRecursive(bool live);

    View* parent_ = nullptr;
    std::vector<std::unique_ptr<View>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::unique_ptr<Animator> animator_;
    void advanceGlide(float dt);
    void startIfNeeded(Component& c);
    size_t indexOf(const View* child) const;  // children_.size() when absent
    // Visits the children in order while fn may add, remove or destroy views: after
    // a change it carries on behind the last child visited (or at the one that
    // followed it, when that child left). Destroyed views stay allocated until
    // collected, so no pointer used here dangles.
    template <class F>
    void eachChild(F&& fn) {
        size_t i = 0;
        while (i < children_.size()) {
            View* ch = children_[i].get();
            View* next = i + 1 < children_.size() ? children_[i + 1].get() : nullptr;
            fn(*ch);
            if (i < children_.size() && children_[i].get() == ch) {
                ++i;
                continue;
            }
            size_t at = indexOf(ch);
            if (at < children_.size()) {
                i = at + 1;
            } else if (next) {
                at = indexOf(next);
                if (at < children_.size()) i = at;
            } else {
                break;
            }
        }
    }
    static void markDestroyed(View& v);

    std::vector<std::unique_ptr<View>> graveyard_;  // on the root: destroyed, not yet freed
    std::vector<std::string> missingViews_;         // on the root

    Vec2 glideTarget_;
    bool gliding_ = false;
    bool activeSelf_ = true;
    bool live_ = false;
    bool destroyed_ = false;
};

}  // namespace qv
