// "Security" under the settings page: changing the PIN and showing the
// private key for a backup.
#include "identity/pin/MyPrivateKeyPanel.h"
#include "identity/pin/PinChange.h"
#include "identity/pin/PinScreenManagers.h"
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "scenes/main/BackButton.h"
#include "scenes/main/MainLayout.h"
#include "scenes/start/PinPadLayout.h"
#include "scenes/start/StartTheme.h"
#include "shell/decorations/GhostPictures.h"
#include "shell/fps/AnimationControl.h"
#include "shell/navigation/NavigateButton.h"
#include "shell/navigation/NextBackButton.h"

namespace qv {
namespace {

namespace pad = pinpadlayout;
namespace dark = starttheme;
using namespace mainlayout;

// Builds one row and leaves the click to the caller, which adds its own navigation component to
// the returned view. The button's built-in label is switched off because the title and the detail
// are drawn as two separate texts.
View& entry(View& parent, const std::string& name, const std::string& title,
            const std::string& detail, float y) {
    View& row = ui::button(parent, name, "", {0, y}, {350, 64}, kCard, kInk, 14);
    ui::label(row).setActive(false);
    ui::text(row, "Title", title, {-30, 10}, {270, 24}, 17, kInk, TextAlign::Left);
    ui::text(row, "Detail", detail, {-30, -13}, {270, 18}, 13, kMuted, TextAlign::Left);
    ui::text(row, "Chevron", "\u203a", {150, 0}, {24, 40}, 26, kMuted);
    return row;
}

// The notifications notice sits over the pages, just above the tab bar,
// where it would cover the pad's last row: it steps aside while the PIN page
// is open and comes back when it closes.
struct NoticeStepsAside : Component {
    // Must be set before the page is next enabled, because onEnable goes through it without a null
    // check. buildPinChange sets it in the same statement that adds the component.
    AppProcess* app = nullptr;
    // The notice this component itself switched off, or null if it switched off none. It tells
    // onDisable whether there is anything to bring back.
    View* hidden = nullptr;
    void onEnable() override {
        View* root = app->scenes().root();
        View* notice = root ? root->find("MainCanvas/AndroidPushAlert") : nullptr;
        // A notice that is already inactive is not recorded, so closing the PIN page cannot bring
        // up a notice that was not showing when the page opened.
        if (notice && notice->activeSelf()) {
            notice->setActive(false);
            hidden = notice;
        }
    }
    void onDisable() override {
        // The notice can be destroyed while the PIN page is open, hence the check before it is
        // touched. Clearing the pointer afterwards makes the next opening start from nothing.
        if (hidden && !hidden->destroyed()) hidden->setActive(true);
        hidden = nullptr;
    }
};

// Builds the PIN page and its success panel, both hidden, and returns the page so that
// buildSecuritySettings can attach it to its entry.
View& buildPinChange(View& security, AppProcess& app) {
    View& page = ui::page(security, "PinChangePage", dark::kBackground);
    addScreenAnimation(page, app);
    page.size = {kScreenW, kScreenH};
    View& back = pad::backButton(page);
    auto& nav = back.add<NextBackButton>(app);
    nav.CurrentPage = &page;
    ui::onClick(back, [&nav] { nav.CloseCurrentPage(); });
    pad::header(page, "Change PIN", "Your wallets move to the new PIN too");
    page.add<NoticeStepsAside>().app = &app;

    pad::PadViews views = pad::build(page, "PinPad");
    // PinChange sits on the pad and works through the views that the pad's builder returned: the
    // prompt and the dots. bindKeys then ties the keys to it, so the component has to exist first.
    auto& change = views.pad->add<PinChange>(app);
    change.EnterVerifyPin = views.prompt;
    change.dots = views.dots;
    pad::bindKeys(views, change);
    // The same dots are handed to PIN_Mgr on the page and to PinChange on the pad, so a change to
    // how one of them treats the dots affects the other.
    page.add<PIN_Mgr>(app).dots = views.dots;

    // A child of the PIN page, built after the pad so that it lies over it. Being a child, it also
    // disappears whenever the page is hidden.
    View& done = ui::page(page, "ChangeSuccessPanel", dark::kBackground);
    done.size = {kScreenW, kScreenH};
    View& ghost = ui::image(done, "GhostImage", {0, 170}, {150, 150});
    ghost.image = ghostPicture(11);
    ui::text(done, "Title", "PIN changed", {0, 50}, {340, 40}, 30, dark::kWhite);
    ui::text(done, "Body", "Use the new PIN from now on to open Quorvel.", {0, -10}, {320, 50}, 15,
             dark::kMuted);
    View& ok =
        ui::button(done, "DoneBtn", "Done", {0, -200}, {320, 56}, dark::kPrimary, dark::kWhite, 28);
    // PreviousPage here is the second view to close, not a page to return to: the success panel
    // and the PIN page under it go together, which uncovers "Security".
    auto& closeBoth = ok.add<NextBackButton>(app);
    closeBoth.CurrentPage = &done;
    closeBoth.PreviousPage = &page;
    ui::onClick(ok, [&closeBoth] { closeBoth.CloseTwoPopup(); });
    done.setActive(false);
    change.ChangeSuccessPanel = &done;
    page.setActive(false);
    return page;
}

View& buildPrivateKeyView(View& security, AppProcess& app) {
    View& popup = ui::popup(security, "MyPrivateKey");
    addScreenAnimation(popup, app);
    // Covers the whole screen and takes the touches, so a tap beside the card does not reach the
    // entries behind it.
    ui::panel(popup, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    View& card = ui::panel(popup, "Card", kCard, {0, 20}, {340, 380}, 18);
    ui::text(card, "Title", "Your private key", {0, 150}, {300, 30}, 20, kInk);
    ui::text(card, "Warning",
             "Anyone with this key can read your notes and spend your points. Write it down "
             "and keep it offline; never send it to anyone.",
             {0, 85}, {300, 70}, 14, Color::rgb255(180, 60, 60));
    View& keyBox = ui::panel(card, "KeyBox", kPageBackground, {0, -15}, {300, 110}, 12);
    // Built empty: no key is put into the view here. MyPrivateKeyPanel on the pop-up receives this
    // text to work with.
    View& keyText = ui::text(keyBox, "PrivateKeyText", "", {}, {280, 100}, 17, kInk);
    auto& panel = popup.add<MyPrivateKeyPanel>(app);
    panel.PrivateKeyText = &keyText;
    View& close =
        ui::button(card, "CloseBtn", "Close", {0, -140}, {280, 48}, kAccent, ui::kWhite, 24);
    auto& nav = close.add<NextBackButton>(app);
    nav.CurrentPage = &popup;
    ui::onClick(close, [&nav] { nav.ClosePopUp(); });
    return popup;
}

}  // namespace

// Runs after buildSettingsPage has made "SettingsMain", which the back button looks up by name,
// and before buildWalletSettings, which looks up "Security" and its child "PinChangePage".
// Renaming any of these views breaks those lookups.
void buildSecuritySettings(View& settings, AppProcess& app) {
    View& security = ui::page(settings, "Security", kPageBackground);
    addScreenAnimation(security, app);
    security.size = {kScreenW, kScreenH};
    View& back = mainlayout::backButton(security);
    auto& nav = back.add<NavigateButton>(app);
    nav.CurrentPage = &security;
    nav.PreviousPage = settings.child("SettingsMain");
    ui::onClick(back, [&nav] { nav.ToPreviousPage(); });
    ui::text(security, "Title", "Security", {-20, kTitleY}, {220, 40}, 26, kInk, TextAlign::Left);

    // The entries are 76 apart and 64 high, which leaves a gap of 12: the first ends at
    // kContentTop - 82 and the second starts at kContentTop - 94.
    View& changePin =
        entry(security, "ChangePinBtn", "Change PIN", "Choose a new 4-digit PIN", kContentTop - 50);
    View& showKey = entry(security, "PrivateKeyBtn", "Private key", "Show the key for your backup",
                          kContentTop - 126);
    ui::text(security, "Note",
             "Your private key is the only way to restore this account on another phone.",
             {0, kContentTop - 200}, {330, 40}, 13, kMuted);

    // Built after the entries and the note, so that both lie over them when open.
    View& pinPage = buildPinChange(security, app);
    View& keyView = buildPrivateKeyView(security, app);
    auto& toPin = changePin.add<NextBackButton>(app);
    toPin.NextPage = &pinPage;
    ui::onClick(changePin, [&toPin] { toPin.OpenPopUp(); });
    auto& toKey = showKey.add<NextBackButton>(app);
    toKey.NextPage = &keyView;
    ui::onClick(showKey, [&toKey] { toKey.OpenPopUp(); });
}

}  // namespace qv
