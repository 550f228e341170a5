// The settings page: a list of entries, each opening a sub-panel that its
// owner builds under "Settings" ("Security" by the security settings,
// "Friends" by the friend settings). An entry whose panel is missing is hidden.
#include "platform/engine/Ui.h"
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

    buildSecuritySettings(settings, app);
    buildFriendSettings(settings, app);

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
