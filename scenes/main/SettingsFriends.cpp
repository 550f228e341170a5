// "Friends" in the settings: move the friend list to another device (export
// under a shown number, import with it), share the plain friend file, and the
// blocked accounts. A page of its own, opened from the settings list.
#include "contacts/share/Share.h"
#include "contacts/store/FriendValidation.h"
#include "contacts/transfer/ExportFriendList.h"
#include "contacts/transfer/ImportFriendList.h"
#include "platform/engine/Ui.h"
#include "platform/theme/Theme.h"
#include "scenes/Scenes.h"
#include "scenes/main/BackButton.h"
#include "scenes/main/MainLayout.h"
#include "shell/fps/AnimationControl.h"

namespace qv {

namespace {

using namespace mainlayout;

// MainLayout.h does not re-export these two colours, so they are taken from the theme here.
const Color kDanger = theme::kDanger;
const Color kSoft = theme::kSoft;

// Builds the top row of a page and hands the back action on to the button's click handler. The
// title is centred at x = 10 and 280 wide, so it spans -130 to 150 and leaves the left edge to the
// back button.
View& header(View& page, const char* title, std::function<void()> back) {
    View& b = mainlayout::backButton(page);
    ui::onClick(b, std::move(back));
    ui::text(page, "Title", title, {10, kTitleY}, {280, 40}, 24, kInk, TextAlign::Left);
    return b;
}

// One row of the Friends page. The caller attaches the action to the returned button; y is the
// row's centre within the parent.
View& entry(View& parent, const char* name, const char* title, const char* hint, float y) {
    View& b = ui::button(parent, name, "", {0, y}, {358, 72}, kCard, kInk, 16);
    // The button's own label is empty and hidden, because title, hint and chevron are separate
    // texts with their own sizes and colours.
    ui::label(b).setActive(false);
    ui::text(b, "Title", title, {-10, 12}, {300, 24}, 17, kInk, TextAlign::Left);
    ui::text(b, "Hint", hint, {-10, -14}, {300, 20}, 13, kMuted, TextAlign::Left);
    ui::text(b, "Chevron", "\u203a", {160, 0}, {20, 30}, 22, kMuted);
    return b;
}

// Returns the whole pop-up, not the box; callers reach the box with at("Box") to add buttons, so
// that name must stay.
View& messageBox(View& parent, const char* name, const char* text, float height = 190) {
    View& p = ui::popup(parent, name);
    // The dim layer takes touches so that the page underneath cannot be tapped. Its size repeats
    // kScreenW and kScreenH as plain numbers and has to change with them.
    ui::panel(p, "Dim", kDim, {}, {390, 844}).raycastTarget = true;
    View& box = ui::panel(p, "Box", kCard, {}, {320, height}, 20);
    // The text hangs from the box's top edge: at the default height of 190 its centre is 95 - 60 =
    // 35, so it covers 0 to 70. Buttons placed at y = -56 and 44 high reach up to -34 and stay
    // clear of it.
    ui::text(box, "Text", text, {0, height / 2 - 60}, {290, 70}, 16, kInk).multiline = true;
    return p;
}

// Builds the export page, hidden until its entry is tapped. The number and the left-out text start
// empty and are handed to the ExportFriendList component, which the button calls.
void buildExport(View& friends, AppProcess& app) {
    View& page = ui::page(friends, "ExportFriendListView", kPageBackground);
    addScreenAnimation(page, app);
    page.raycastTarget = true;
    header(page, "Export friend list", [&page] { page.setActive(false); });
    View& card = ui::panel(page, "Card", kCard, {0, 120}, {358, 360}, 20);
    ui::text(card, "Intro",
             "Your friend list is encrypted under this number. Write it down: the other device "
             "asks for it.",
             {0, 120}, {320, 70}, 15, kMuted)
        .multiline = true;
    View& number = ui::text(card, "random_number", "", {0, 30}, {300, 70}, 52, kAccent);
    View& leftOut = ui::text(card, "LeftOutText", "", {0, -36}, {320, 40}, 13, kDanger);
    leftOut.multiline = true;
    View& exportBtn =
        ui::button(card, "export_button", "Share encrypted list", {0, -120}, {300, 52}, kAccent);
    auto& exporter = page.add<ExportFriendList>(app);
    exporter.random_number = &number;
    exporter.export_button = &exportBtn;
    exporter.LeftOutText = &leftOut;
    ui::onClick(exportBtn, [&exporter] { exporter.exportFriendList(); });
    page.setActive(false);
}

// Builds the import page. Pasting, importing and replacing are three separate calls on one
// ImportFriendList component, each started by its own button.
void buildImport(View& friends, AppProcess& app) {
    View& page = ui::page(friends, "ImportFriendListView", kPageBackground);
    addScreenAnimation(page, app);
    page.raycastTarget = true;
    header(page, "Import friend list", [&page] { page.setActive(false); });
    View& card = ui::panel(page, "Card", kCard, {0, 100}, {358, 420}, 20);
    ui::text(card, "Intro",
             "Copy the exported text on your other device, paste it here and type its number. "
             "The list here is replaced.",
             {0, 160}, {320, 70}, 15, kMuted)
        .multiline = true;
    View& paste =
        ui::button(card, "PasteBtn", "Paste from clipboard", {0, 84}, {300, 48}, kSoft, kAccent);
    View& preview =
        ui::text(card, "encrypted_imported_friend_list", "", {0, 38}, {300, 30}, 14, kInk);
    ui::text(card, "PwLabel", "Export number", {-90, -4}, {120, 20}, 13, kMuted, TextAlign::Left);
    View& pw = ui::input(card, "pw_for_export", "4 digits", {0, -40}, {300, 50});
    pw.fontSize = 22;
    View& importBtn = ui::button(card, "ImportBtn", "Import", {0, -120}, {300, 52}, kAccent);
    View& successText = ui::text(card, "SuccessText", "Friend list imported.", {0, -172}, {300, 24},
                                 15, theme::kSuccessInk);

    // Despite its name, this pop-up is the question asked before replacing; the report of a
    // finished import is SuccessText.
    View& confirm = messageBox(page, "SuccessPopUp",
                               "Replace your friend list with the imported one? Friends only on "
                               "this device will be gone.");
    // The buttons are children of the box, so their positions count from its centre. At x = 68 and
    // -68 with a width of 120, they leave a gap of 16 between them.
    View& confirmBox = confirm.at("Box");
    View& replace = ui::button(confirmBox, "ReplaceBtn", "Replace", {68, -56}, {120, 44}, kDanger);
    View& cancel =
        ui::button(confirmBox, "CancelBtn", "Cancel", {-68, -56}, {120, 44}, kSoft, kInk);

    View& fail = messageBox(page, "FailPopUp",
                            "That text and number do not open a friend list. Check the number "
                            "and copy the text again.");
    View& failOk = ui::button(fail.at("Box"), "OkBtn", "OK", {0, -56}, {120, 44}, kAccent);
    View& saveFail = messageBox(page, "SaveFailPopUp", addOutcomeMessage(AddOutcome::SaveFailed));
    View& saveFailOk = ui::button(saveFail.at("Box"), "OkBtn", "OK", {0, -56}, {120, 44}, kAccent);

    auto& importer = page.add<ImportFriendList>(app);
    importer.encrypted_imported_friend_list = &preview;
    importer.pw_for_export = &pw;
    importer.SuccessPopUp = &confirm;
    importer.FailPopUp = &fail;
    importer.SaveFailPopUp = &saveFail;
    importer.SuccessText = &successText;
    ui::onClick(paste, [&importer] { importer.pasteFromClipboard(); });
    ui::onClick(importBtn, [&importer] { importer.ImportNewFriendList(); });
    ui::onClick(replace, [&importer] { importer.ReplaceFriendListBtnClick(); });
    // Cancel only hides the question and does not call the importer, so this handler leaves the
    // pasted text and the typed number as they are.
    ui::onClick(cancel, [&confirm] { confirm.setActive(false); });
    ui::onClick(failOk, [&fail] { fail.setActive(false); });
    ui::onClick(saveFailOk, [&saveFail] { saveFail.setActive(false); });
    page.setActive(false);
}

}  // namespace

// Builds the Friends page with its entries and sub-pages. A sub-page is a child that covers this
// page, so going back just hides it and Friends shows again.
void buildFriendSettings(View& settings, AppProcess& app) {
    View& friends = ui::page(settings, "Friends", kPageBackground);
    addScreenAnimation(friends, app);
    friends.raycastTarget = true;
    header(friends, "Friends", [&friends] { friends.setActive(false); });

    // Entry positions count from this node at y = 200, so the rows at 60, -20 and -100 sit at 260,
    // 180 and 100 on the page. They are 80 apart and 72 high, which leaves gaps of 8.
    View& list = ui::node(friends, "Entries", {0, 200}, {358, 300});
    View& exp =
        entry(list, "ExportEntry", "Export friend list", "Encrypted, with a 4-digit number", 60);
    View& imp =
        entry(list, "ImportEntry", "Import friend list", "Replaces the list on this device", -20);
    View& file =
        entry(list, "ShareFileEntry", "Share friend file", "The plain list, unencrypted", -100);
    // This entry opens no page: the component sits on the row itself and a tap calls it directly.
    auto& fileShare = file.add<Share>(app);

    // The blocked accounts (their entry and panel) first, so the export and
    // import pages lie above them.
    buildBlockedAccounts(friends, app);
    buildExport(friends, app);
    buildImport(friends, app);
    // The builders return nothing, so the pages are looked up by name at the tap. These names must
    // match the ones given in buildExport and buildImport.
    ui::onClick(exp, [&friends] { friends.at("ExportFriendListView").setActive(true); });
    ui::onClick(imp, [&friends] { friends.at("ImportFriendListView").setActive(true); });
    ui::onClick(file, [&fileShare] { fileShare.ExportFriendList(); });

    friends.setActive(false);
}

}  // namespace qv
