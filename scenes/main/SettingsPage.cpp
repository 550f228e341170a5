// The settings page: a list of entries, each opening a sub-panel that its
// owner builds under "Settings" ("Security" by the security settings,
// "Friends" by the friend settings). An entry whose panel is missing is hidden.
// Below them, the switches: notifications and vibration.
#include <string>
#include <string_view>

#include "identity/prefs/PrefKeys.h"
#include "platform/engine/Ui.h"
#include "push/ToggleGroupController.h"
#include "scenes/Scenes.h"
#include "scenes/main/MainLayout.h"
#include "shell/navigation/NavigateButton.h"

namespace qv {
namespace {

using namespace mainlayout;

struct Entry {
    const char* name;
    const char* title;
    const char* detail;
    const char* panel;  // the sub-panel under "Settings" it opens
};
constexpr Entry kEntries[] = {
    {"SecurityEntry", "Security", "PIN and private key", "Security"},
    {"FriendsEntry", "Friends", "Export, import and blocked accounts", "Friends"},
    {"SignOutEntry", "Sign out", "Remove this account from this phone", "SignOutPopup"},
};

View& entryRow(View& list, AppProcess& app, const Entry& e, float y) {
    View& row = ui::button(list, e.name, "", {0, y}, {350, 64}, kCard, kInk, 14);
    ui::label(row).setActive(false);
    ui::text(row, "Title", e.title, {-30, 10}, {270, 24}, 17, kInk, TextAlign::Left);
    ui::text(row, "Detail", e.detail, {-30, -13}, {270, 18}, 13, kMuted, TextAlign::Left);
    ui::text(row, "Chevron", "\u203a", {150, 0}, {24, 40}, 26, kMuted);
    row.add<NavigateButton>(app);
    return row;
}

struct Switch {
    const char* name;
    const char* title;
    const char* detail;
    std::string_view pref;
};
const Switch kSwitches[] = {
    {"PushNotification", "Notifications", "Tell me when a new note is waiting",
     prefkeys::PushNotification},
    {"Vibration", "Vibration", "A short buzz on the PIN pad", prefkeys::Vibration},
};

void switchRow(View& list, AppProcess& app, const Switch& s, float y) {
    View& row = ui::panel(list, std::string(s.name) + "Row", kCard, {0, y}, {350, 64}, 14);
    ui::text(row, "Title", s.title, {-40, 10}, {250, 24}, 17, kInk, TextAlign::Left);
    ui::text(row, "Detail", s.detail, {-40, -13}, {250, 18}, 13, kMuted, TextAlign::Left);
    View& track = ui::button(row, "Toggle", "", {135, 0}, {52, 30}, kDivider, kInk, 15);
    ui::label(track).setActive(false);
    View& knob = ui::panel(track, "Knob", ui::kWhite, {}, {26, 26}, 13);
    knob.raycastTarget = false;
    auto& sw = track.add<ToggleGroupController>(app);
    sw.ToggleName = std::string(s.pref);
    sw.Knob = &knob;
    sw.onColor = kAccent;
    sw.offColor = Color::rgb255(200, 204, 210);
    sw.bindKnobAnimation();
    ui::onClick(track, [&sw] { sw.OnClickToggle(); });
}

}  // namespace

void buildSettingsPage(View& settings, AppProcess& app) {
    View& main = ui::node(settings, "SettingsMain");
    ui::text(main, "Title", "Settings", {-60, kTitleY}, {240, 40}, 26, kInk, TextAlign::Left);
    View& list = ui::node(main, "SettingsList", {0, 0}, {kScreenW, 600});

    std::vector<View*> rows;
    float y = kContentTop - 50;  // relative to the list's centre, which is the screen's
    for (const Entry& e : kEntries) {
        rows.push_back(&entryRow(list, app, e, y));
        y -= 76;
    }
    y -= 16;
    for (const Switch& s : kSwitches) {
        switchRow(list, app, s, y);
        y -= 76;
    }

    buildSecuritySettings(settings, app);
    buildWalletSettings(settings, app);
    buildFriendSettings(settings, app);
    buildSignOut(settings, app);

    // Wire each entry to the panel its owner made; panels start hidden.
    for (size_t i = 0; i < rows.size(); ++i) {
        View* panel = settings.child(kEntries[i].panel);
        if (!panel) {
            rows[i]->setActive(false);
            continue;
        }
        panel->setActive(false);
        auto* nav = rows[i]->get<NavigateButton>();
        nav->CurrentPage = &main;
        nav->NextPage = panel;
        ui::onClick(*rows[i], [nav] { nav->ToNextPageCurrentOn(); });
    }
}

}  // namespace qv
