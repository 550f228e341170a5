// The lifecycle the screen controllers rely on: onEnable/onDisable exactly when
// activeInHierarchy changes, start once, instantiate, destroy, find.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/View.h"
#include "tests/platform/Recorder.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds small view trees under a nameless root, puts a Recorder on the views of interest and
// compares the journal they all write to with the expected order of callbacks. Nothing is recorded
// until root.makeLive(), so a test shapes its tree first and makes it live afterwards. take()
// empties the journal as it returns it, so an expectation covers only what happened since the
// previous take(). The tests on copying, paths and input text mostly leave the journal aside and
// look at the views themselves.
struct LifecycleTest : ::testing::Test {
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    View root{""};
    View& add(View& parent, const std::string& name) {
        View& v = parent.addChild(name);
        v.add<Recorder>(journal);
        return v;
    }
    // The journal is emptied in place. Putting a new Journal into the pointer instead would leave
    // the existing Recorders writing to the old one.
    Journal take() { return std::exchange(*journal, {}); }
};

TEST_F(LifecycleTest, ShowingAParentEnablesItsActiveChildrenInTreeOrder) {
    View& a = add(root, "A");
    View& b = add(a, "B");
    View& c = add(a, "C");
    add(b, "B1");
    add(a, "D");
    // C is hidden by its own flag and A's whole subtree by A's, so showing A later brings up B, B1
    // and D but leaves C out.
    c.setActive(false);
    a.setActive(false);
    root.makeLive();
    EXPECT_THAT(take(), IsEmpty()) << "nothing under a hidden view comes to life";

    a.setActive(true);
    // The walk is depth first: B1, added before D, comes before it as B's child. Each view gets
    // awake and onEnable together before the next view is touched.
    EXPECT_THAT(take(), ElementsAre("A.awake", "A.onEnable", "B.awake", "B.onEnable", "B1.awake",
                                    "B1.onEnable", "D.awake", "D.onEnable"));
    a.setActive(true);
    EXPECT_THAT(take(), IsEmpty()) << "showing a shown view changes nothing";

    c.setActive(true);
    EXPECT_THAT(take(), ElementsAre("C.awake", "C.onEnable"));

    a.setActive(false);
    // Disabling runs in the same order as enabling, parent first, not in reverse.
    EXPECT_THAT(take(), ElementsAre("A.onDisable", "B.onDisable", "B1.onDisable", "C.onDisable",
                                    "D.onDisable"));

    // A child hidden and shown again under a hidden parent is not enabled...
    c.setActive(false);
    c.setActive(true);
    EXPECT_THAT(take(), IsEmpty());
    EXPECT_TRUE(c.activeSelf());
    EXPECT_FALSE(c.activeInHierarchy());
    // ...until the parent is shown; awake is not repeated.
    a.setActive(true);
    EXPECT_THAT(take(),
                ElementsAre("A.onEnable", "B.onEnable", "B1.onEnable", "C.onEnable", "D.onEnable"));
}

TEST_F(LifecycleTest, HidingAChildOfAHiddenParentIsSilentAndItStaysHiddenWhenTheParentIsShown) {
    View& a = add(root, "A");
    View& b = add(a, "B");
    root.makeLive();
    take();
    a.setActive(false);
    take();
    // There is no take() between this hide and the show of A, so the one expectation covers both:
    // no B.onDisable now, and no B.onEnable along with A.
    b.setActive(false);
    a.setActive(true);
    EXPECT_THAT(take(), ElementsAre("A.onEnable"));
}

TEST_F(LifecycleTest, ASceneComesToLifeAtOnceInTreeOrder) {
    View& a = add(root, "A");
    add(a, "B");
    add(root, "C");
    EXPECT_THAT(take(), IsEmpty()) << "a tree being built is not live";
    root.makeLive();
    EXPECT_THAT(take(), ElementsAre("A.awake", "A.onEnable", "B.awake", "B.onEnable", "C.awake",
                                    "C.onEnable"));
    // Views and components added to a live tree come to life as they arrive.
    add(a, "E");
    EXPECT_THAT(take(), ElementsAre("E.awake", "E.onEnable"));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateOrFixedStep) {
    View& a = add(root, "A");
    View& b = add(root, "B");
    root.makeLive();
    take();
    root.runUpdate(0.016f);
    root.runUpdate(0.016f);
    // start comes directly before the same component's first update, so B starts only after A has
    // updated. The second frame adds updates alone.
    EXPECT_THAT(take(),
                ElementsAre("A.start", "A.update", "B.start", "B.update", "A.update", "B.update"));

    a.setActive(false);
    a.setActive(true);
    root.runUpdate(0.016f);
    EXPECT_THAT(Recorder::only(take(), ".start"), IsEmpty()) << "start is not repeated on show";

    View& c = add(root, "C");
    // C has had no update yet, so here the fixed step is what triggers its start. The filter drops
    // what A and B record.
    root.runFixedUpdate(0.02f);
    EXPECT_THAT(Recorder::only(take(), "C.start"), ElementsAre("C.start"));
    (void)b;
    (void)c;
}

TEST_F(LifecycleTest, HiddenViewsGetNoUpdateAndAComponentHidingItsViewStopsItsSubtree) {
    struct Hider : Component {
        View* target = nullptr;
        void update(float) override { target->setActive(false); }
    };
    View& a = root.addChild("A");
    View& b = add(a, "B");
    View& c = add(root, "C");
    // A carries the Hider but no Recorder, so the journal shows only what happens to B and C.
    a.add<Hider>().target = &a;
    root.makeLive();
    take();
    root.runUpdate(0.016f);
    // B was live when the frame began, yet gets neither start nor update, because A hid the
    // subtree before the walk reached it. The sibling C is still visited.
    EXPECT_THAT(take(), ElementsAre("B.onDisable", "C.start", "C.update"));
    EXPECT_FALSE(b.activeInHierarchy());
    (void)c;
}

// A component that points into its own subtree, re-pointed after a copy.
struct Pointing : Cloneable<Pointing> {
    View* label = nullptr;
    int enables = 0;
    void onEnable() override { ++enables; }
    // map takes a view of the template and gives its counterpart in the copy. That works only
    // because label still holds the template's pointer when remap is called.
    void remap(const ViewMap& map) override { label = map(label); }
};
// Derives from Component directly and not through Cloneable, so instantiate leaves it out of the
// copy.
struct NotCopied : Component {};

TEST_F(LifecycleTest, InstantiateDeepCopiesATemplateWithItsComponents) {
    View& list = root.addChild("List");
    View& tmpl = list.addChild("Row");
    // A hidden template gives a hidden copy, which is why the copy's enables count stays at 0
    // until the test shows it.
    tmpl.setActive(false);
    tmpl.kind = ViewKind::Button;
    tmpl.color = Color::rgb255(85, 122, 157);
    tmpl.position = {0, 130};
    View& label = tmpl.addChild("Label");
    label.text = "template";
    label.addChild("Icon").size = {24, 24};
    tmpl.addAnimator(0.5f).setFloat("Animation Speed", -1);
    tmpl.add<Pointing>().label = &label;
    tmpl.add<NotCopied>();
    int clicks = 0;
    // The handler is copied with the view, but both copies of it refer to this one counter, so a
    // click on the copy raises clicks to 1.
    tmpl.onClick.push_back([&] { ++clicks; });
    root.makeLive();

    View& copy = View::instantiate(tmpl, list);
    EXPECT_EQ(copy.parent(), &list);
    EXPECT_EQ(list.children().back().get(), &copy);
    EXPECT_EQ(copy.name, "Row");
    EXPECT_EQ(copy.kind, ViewKind::Button);
    EXPECT_EQ(copy.color, tmpl.color);
    EXPECT_EQ(copy.position, (Vec2{0, 130}));
    EXPECT_FALSE(copy.activeSelf()) << "the copy is hidden like its template";
    ASSERT_NE(copy.find("Label/Icon"), nullptr);
    EXPECT_EQ(copy.find("Label/Icon")->size, (Vec2{24, 24}));
    ASSERT_NE(copy.animator(), nullptr);
    EXPECT_NE(copy.animator(), tmpl.animator());
    EXPECT_EQ(copy.animator()->getFloat("Animation Speed"), -1);

    auto* pc = copy.get<Pointing>();
    ASSERT_NE(pc, nullptr);
    EXPECT_NE(pc, tmpl.get<Pointing>());
    EXPECT_EQ(pc->label, copy.find("Label")) << "remap points the copy at its own child";
    EXPECT_EQ(copy.get<NotCopied>(), nullptr);

    copy.find("Label")->text = "row 1";
    EXPECT_EQ(label.text, "template") << "the copy shares nothing with the template";

    copy.setActive(true);
    EXPECT_EQ(pc->enables, 1);
    EXPECT_EQ(tmpl.get<Pointing>()->enables, 0);
    copy.click();
    EXPECT_EQ(clicks, 1);
}

struct Counter : Cloneable<Counter> {
    int hits = 0;
};

TEST_F(LifecycleTest, ClipEventsBoundToComponentsCallTheCopiesAfterInstantiate) {
    View& outside = root.addChild("Outside");
    auto& watcher = outside.add<Counter>();
    View& tmpl = root.addChild("Row");
    auto& own = tmpl.add<Counter>();
    auto& lost = tmpl.add<NotCopied>();
    Animator& a = tmpl.addAnimator(1.f);
    // The handler takes its component as an argument and does not capture it. That lets the copied
    // event be handed the copy's component, where a captured reference would still lead to the
    // template. The cast relies on the bound component being a Counter.
    a.addEvent(1.f, own, [](Component& c) { ++static_cast<Counter&>(c).hits; });
    a.addEvent(1.f, watcher, [](Component& c) { ++static_cast<Counter&>(c).hits; });
    int lostCalls = 0;
    // Counts through a captured variable and ignores its argument, so the event would show up in
    // lostCalls if the copy still had it.
    a.addEvent(1.f, lost, [&](Component&) { ++lostCalls; });
    root.makeLive();

    View& copy = View::instantiate(tmpl, root);
    // Only the copy's animator moves here, past the events at 1, so a hit on own could come only
    // from an event still bound to the template.
    copy.animator()->advance(2.f);
    EXPECT_EQ(copy.get<Counter>()->hits, 1);
    EXPECT_EQ(own.hits, 0) << "the template's component is not called by the copy";
    EXPECT_EQ(watcher.hits, 1) << "a component outside the template stays the target";
    EXPECT_EQ(lostCalls, 0) << "the event of a component left out of the copy is dropped";
    // The template keeps all its events, including the one dropped from the copy.
    tmpl.animator()->advance(2.f);
    EXPECT_EQ(own.hits, 1);
    EXPECT_EQ(lostCalls, 1);
}

TEST_F(LifecycleTest, InstantiatingAShownTemplateIntoALiveTreeEnablesTheCopy) {
    // Stands alone, outside root, so the template never comes to life and all entries come from
    // the copy.
    View tmpl("Row");
    add(tmpl, "Cell");
    // Added after Cell, yet Row' is recorded first: the order follows the tree, not the order of
    // adding. A Recorder given a name marks its copy with a prime, while Cell's goes by the view's
    // name.
    tmpl.add<Recorder>(journal, "Row");
    root.makeLive();
    View::instantiate(tmpl, root);
    EXPECT_THAT(take(), ElementsAre("Row'.awake", "Row'.onEnable", "Cell.awake", "Cell.onEnable"));
}

TEST_F(LifecycleTest, DestroyDisablesThenDestroysTheWholeSubtree) {
    View& a = add(root, "A");
    add(a, "B");
    View& c = add(a, "C");
    View& never = add(root, "Never");
    never.setActive(false);
    root.makeLive();
    // C has been awake but is already hidden, so destroying A gives it onDestroy without a second
    // onDisable.
    c.setActive(false);
    take();

    a.destroy();
    // Two passes over the subtree: every onDisable comes before the first onDestroy.
    EXPECT_THAT(take(), ElementsAre("A.onDisable", "B.onDisable", "A.onDestroy", "B.onDestroy",
                                    "C.onDestroy"));
    // destroy() takes the view out of the tree itself; both checks hold before collectGarbage() is
    // called.
    EXPECT_EQ(root.find("A"), nullptr);
    EXPECT_EQ(root.children().size(), 1u);

    never.destroy();
    EXPECT_THAT(take(), IsEmpty()) << "a component that never came to life is not destroyed";
    root.collectGarbage();
}

TEST_F(LifecycleTest, DestroyChildrenEmptiesAContainer) {
    View& list = root.addChild("List");
    for (int i = 0; i < 3; ++i) add(list, "Row" + std::to_string(i));
    root.makeLive();
    take();
    list.destroyChildren();
    EXPECT_TRUE(list.children().empty());
    EXPECT_EQ(Recorder::only(take(), ".onDestroy").size(), 3u);
}

TEST_F(LifecycleTest, FindWalksSlashSeparatedNames) {
    View& a = root.addChild("A");
    View& b = a.addChild("B b");
    View& c = b.addChild("C");
    a.addChild("B b").addChild("Other");  // a second "B b": the first one wins
    EXPECT_EQ(root.find("A/B b/C"), &c);
    EXPECT_EQ(a.find("B b/C"), &c);
    EXPECT_EQ(root.find("A"), &a);
    EXPECT_EQ(root.find(""), &root);
    // Other exists, but under the second "B b". find settles on the first match at each step and
    // does not go back to try the next one.
    EXPECT_EQ(root.find("A/B b/Other"), nullptr);
    EXPECT_EQ(root.find("A/X/C"), nullptr);
    EXPECT_EQ(root.find("C"), nullptr) << "find does not search deeper than the path says";
    // The nameless root is left out of the path, so the result can be passed straight to
    // root.find().
    EXPECT_EQ(c.path(), "A/B b/C");
    EXPECT_EQ(root.find(c.path()), &c);
    // at() throws where find() returns null.
    EXPECT_THROW(root.at("A/nope"), std::out_of_range);
    EXPECT_EQ(&root.at("A/B b"), &b);
}

TEST_F(LifecycleTest, InputFieldsKeepTheirCharacterLimitInCharacters) {
    View& in = root.addChild("In");
    in.kind = ViewKind::Input;
    in.characterLimit = 3;
    std::vector<std::string> changes;
    in.onValueChanged.push_back([&](const std::string& t) { changes.push_back(t); });
    // The limit counts characters, not bytes: in UTF-8 "hél" takes 4 bytes and "日本語" 9, and both
    // fit a limit of 3.
    in.setInputText("héllo");
    EXPECT_EQ(in.text, "hél");
    in.setInputText("hél");
    in.setInputText("日本語です");
    EXPECT_EQ(in.text, "日本語");
    EXPECT_THAT(changes, ElementsAre("hél", "日本語")) << "no change, no notification";
    in.readOnly = true;
    in.setInputText("x");
    EXPECT_EQ(in.text, "日本語");
}

}  // namespace
}  // namespace qv::test
