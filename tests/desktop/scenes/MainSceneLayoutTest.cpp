// The main scene's lists as the renderer lays them out: the first row sits
// whole inside its viewport, badge included, and a list long enough to
// scroll starts with its first row at the top, not below blank space.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "contacts/store/FriendFile.h"
#include "contacts/store/SaveFriendData.h"
#include "desktop/Layout.h"
#include "messaging/inbox/SyncMessageList.h"
#include "platform/theme/Contrast.h"
#include "scenes/Scenes.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/Phone.h"

namespace qv::desktop {
namespace {

using json = nlohmann::ordered_json;

std::string addressOf(int i) {
    std::string n = std::to_string(i);
    return "0x1k" + std::string(40 - n.size(), 'a') + n + "beef";
}

const char* kInbox = "MainCanvas/Message/MessageMain/Message Scroll View";
const char* kFriends = "MainCanvas/Contact/Panel/Scroll View For Alphabet";

struct Lists {
    test::Phone phone;
    explicit Lists(int entries, bool everyGroup = false) {
        auto sockets = std::make_shared<FakeWebSocketFactory>();
        sockets->autoAccept = true;
        phone.app().webSockets = sockets;
        AppProcess& app = phone.app();
        FriendMap friends;
        json counts = json::object();
        for (int i = 0; i < entries; ++i) {
            const std::string a = addressOf(i);
            const std::string tag = "TagBtn" + std::to_string(everyGroup ? i % 5 : 1);
            friends[a] = {std::string(64, 'b'), "friend " + std::to_string(i), tag, a};
            counts[a] = {{"last_timestamp", 1700000000000000 + i}, {"count", 3}};
        }
        app.files().writeText(SaveFriendData::friendFilePath(app), serializeFriendList(friends));
        phone.load(kMainScene);
        phone.run(100);
        onMessageCountList(app, counts);
        phone.run(50);
    }
    View& at(const std::string& path) { return phone.root().at(path); }
};

// How far `v` (and each named child) reaches above or below the viewport of
// `scroll`; 0 when it lies inside.
float overflow(const SceneLayout& layout, View& scroll, const View& v) {
    const Rect vp = layout.scrolls.at(&scroll).viewport;
    const LaidOutView* item = layout.find(&v);
    if (!item) return 1e9f;
    return std::max(0.f, vp.y - item->rect.y) + std::max(0.f, item->rect.bottom() - vp.bottom());
}

TEST(MainSceneLayout, FirstRowsLieWholeInsideTheirViewport) {
    for (int entries : {3, 40}) {
        Lists lists(entries);
        for (const char* path : {kInbox, kFriends}) {
            if (path == kFriends) lists.phone.tap("MainCanvas/BottomBar/ContactTab");
            View& scroll = lists.at(path);
            scroll.setScroll({0, 1});
            lists.phone.run(1000);
            const SceneLayout layout = layoutScene(lists.phone.root());
            View& panel = *scroll.at("Viewport").children().front();
            View& row0 = *panel.find(std::string(path == kInbox ? "InboxRow0" : "FriendRow0"));
            EXPECT_EQ(overflow(layout, scroll, row0), 0.f) << path << " with " << entries;
            if (View* badge = row0.find("Image")) {
                EXPECT_EQ(overflow(layout, scroll, *badge), 0.f) << path << " badge";
            }
            // No more than a margin of blank space above the first row.
            const Rect vp = layout.scrolls.at(&scroll).viewport;
            EXPECT_LT(layout.find(&row0)->rect.y - vp.y, 16.f) << path << " with " << entries;
        }
    }
}

}  // namespace
}  // namespace qv::desktop

namespace qv::desktop {
namespace {

TEST(MainSceneLayout, NoticeTextKeepsClearOfItsAccentBarAndButton) {
    Lists lists(0);
    View& push = lists.at("MainCanvas/AndroidPushAlert");
    push.setActive(true);
    const SceneLayout layout = layoutScene(lists.phone.root());
    const Rect bar = layout.find(&push.at("Accent"))->rect;
    const Rect text = layout.find(&push.at("Text"))->rect;
    const Rect ok = layout.find(&push.at("OkBtn"))->rect;
    EXPECT_GE(text.x - bar.right(), 8.f);
    EXPECT_GE(ok.x - text.right(), 8.f);
}

}  // namespace
}  // namespace qv::desktop

namespace qv::desktop {
namespace {

// The PIN page covers the whole security page: no entry built after it shows
// through or takes a tap, and the notice over the tab bar does not cover the
// pad's last row (it comes back when the page closes).
TEST(MainSceneLayout, PinChangePageLiesOverTheSecurityPageAndTheNotice) {
    Lists lists(0);
    View& notice = lists.at("MainCanvas/AndroidPushAlert");
    notice.setActive(true);
    lists.phone.tap("MainCanvas/BottomBar/SettingsTab");
    lists.phone.tap("MainCanvas/Settings/SettingsMain/SettingsList/SecurityEntry");
    lists.phone.run(1000);
    lists.phone.tap("MainCanvas/Settings/Security/ChangePinBtn");
    lists.phone.run(1000);
    const SceneLayout layout = layoutScene(lists.phone.root());
    View& page = lists.at("MainCanvas/Settings/Security/PinChangePage");
    for (const char* entry : {"WalletsBtn", "ChangePinBtn", "PrivateKeyBtn"}) {
        const LaidOutView* item =
            layout.find(&lists.at("MainCanvas/Settings/Security/" + std::string(entry)));
        if (!item) continue;
        const Vec2 c{item->rect.x + item->rect.w / 2, item->rect.y + item->rect.h / 2};
        const View* hit = hitTest(layout, c).target;
        bool onPage = false;
        for (const View* p = hit; p; p = p->parent()) onPage |= p == &page;
        EXPECT_TRUE(hit == nullptr || onPage) << entry << " shows through the PIN page";
        EXPECT_LT(item, layout.find(&page)) << entry << " is drawn over it";
    }
    EXPECT_FALSE(notice.activeInHierarchy()) << "the notice would cover the pad's last row";
    lists.phone.tap("MainCanvas/Settings/Security/PinChangePage/BackBtn");
    lists.phone.run(1000);
    EXPECT_TRUE(notice.activeInHierarchy()) << "and it comes back";
}

}  // namespace
}  // namespace qv::desktop

namespace qv::desktop {
namespace {

// The avatar's letter reads on every group colour.
TEST(MainSceneLayout, AvatarLettersReadOnEveryGroupColour) {
    Lists lists(5, true);
    lists.phone.tap("MainCanvas/BottomBar/ContactTab");
    View& rows = lists.at(std::string(kFriends) + "/Viewport/Panel For Friend List");
    ASSERT_EQ(rows.children().size(), 5u);
    for (const auto& row : rows.children()) {
        const View& img = row->at("TagImg");
        EXPECT_GE(theme::contrastRatio(img.at("Initial").textColor, img.color),
                  theme::kMinTextContrast)
            << row->at("NickName").text << " in " << row->at("Tag").text;
    }
}

}  // namespace
}  // namespace qv::desktop
