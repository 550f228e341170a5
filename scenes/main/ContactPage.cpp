// The contact screen: the friend list with its four colour groups, the detail
// view of a friend, and the add pop-up (add a friend / show the own code).
#include <functional>

#include "contacts/edit/AddFriendPanel.h"
#include "contacts/edit/ContactSelected.h"
#include "contacts/edit/QRAuthCheck.h"
#include "contacts/edit/ReloadData.h"
#include "contacts/edit/RemoveFriend.h"
#include "contacts/list/FriendListSyncer.h"
#include "contacts/list/FriendOrder.h"
#include "contacts/list/ReadFriendListJson.h"
#include "contacts/qr/MyQrPopup.h"
#include "contacts/qr/QRDecoder.h"
#include "contacts/qr/QREncoder.h"
#include "contacts/share/Share.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/tags/ColorDefinition.h"
#include "contacts/tags/GetTag.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Ui.h"
#include "platform/theme/Theme.h"
#include "platform/ui/RowList.h"
#include "scenes/Scenes.h"
#include "scenes/main/MainLayout.h"
#include "shell/fps/AnimationControl.h"
#include "shell/fps/AnimationOnDisable.h"
#include "shell/fps/EditFriendAnimationControl.h"
#include "shell/fps/GroupAniBehaviour.h"
#include "shell/navigation/DropDownNavigate.h"
#include "shell/navigation/NextBackButton.h"
#include "shell/navigation/PanelOnOffBehaviour.h"
#include "shell/navigation/PlusDropdown.h"
#include "shell/navigation/ToggleController.h"

namespace qv {

namespace {

using namespace mainlayout;

const Color kDanger = theme::kDanger;
const Color kSoft = theme::kSoft;

// The names shown for the tags in the picker.
const char* tagTitle(const std::string& tag) {
    switch (tagNumber(tag)) {
        case 1:
            return "Red group";
        case 2:
            return "Yellow group";
        case 3:
            return "Green group";
        case 4:
            return "Purple group";
        default:
            return "No group";
    }
}

// The two arrows of a tag picker step through the tags and name the one chosen;
// returns what names it, for the other moments the choice changes.
std::function<void()> wireTagArrows(AppProcess& app, GetTag& picker, View& prev, View& next,
                                    View& tagName) {
    auto showTagName = [&app, &tagName] {
        tagName.text = tagTitle(app.prefs().GetString(prefkeys::NewFriendTag));
    };
    ui::onClick(prev, [&picker, showTagName] {
        picker.PreviousLabel();
        showTagName();
    });
    ui::onClick(next, [&picker, showTagName] {
        picker.NextLabel();
        showTagName();
    });
    return showTagName;
}

View& hiddenText(View& row, const char* name) {
    View& t = ui::text(row, name, "", {}, {1, 1});
    t.setActive(false);
    return t;
}

// The friend row template: avatar in the tag colour, nickname, write button,
// and the hidden data texts the row's actions read.
View& buildRowTemplate(View& parent, AppProcess& app) {
    View& row = ui::button(parent, "FriendRow", "", {}, {358, 56}, kCard, kInk, 14);
    ui::label(row).setActive(false);
    View& tagImg =
        ui::panel(row, "TagImg", ColorDefinition::colorOf(app, "TagBtn0"), {-150, 0}, {38, 38}, 19);
    tagImg.raycastTarget = false;
    ui::text(tagImg, "Initial", "", {}, {38, 38}, 17, ui::kWhite);
    ui::text(row, "NickName", "", {10, 0}, {250, 30}, 17, kInk, TextAlign::Left);
    hiddenText(row, "Address");
    hiddenText(row, "BoxPublicKey");
    hiddenText(row, "Tag");
    ui::button(row, "writeMsgBtn", "Write", {140, 0}, {64, 34}, kSoft, kAccent, 17);
    row.add<FriendListSyncer>(app);
    row.add<FriendOrder>().app = &app;
    row.setActive(false);
    return row;
}

constexpr float kEditClipSeconds = 0.6f;
constexpr float kGroupFadeSeconds = 0.15f;

// A colour-group list's fade-in, played when its group button chooses it.
// Shown any other way (the tab opened), it stands at rest, fully drawn.
void groupListFade(View& list, AppProcess& app, View* const (&buttons)[5]) {
    Animator& a = list.addAnimator(kGroupFadeSeconds);
    a.speed = 0;
    list.add<ViewMotion>(ViewMotion::Fade);
    auto& g = list.add<GroupAniBehaviour>(app);
    g.Group = &list;
    g.GroupBtn = g.buttonNone = buttons[0];
    g.button1 = buttons[1];
    g.button2 = buttons[2];
    g.button3 = buttons[3];
    g.button4 = buttons[4];
    g.bindClipEvents();
    struct AtRestWhenShown : Component {
        void onEnable() override {
            Animator& clip = *view().animator();
            if (clip.speed == 0) clip.setTime(clip.length());
        }
    };
    list.add<AtRestWhenShown>();
}

View& buildListArea(View& panel, const char* scrollName, const char* listName) {
    // From under the group buttons down to the bottom bar.
    const float top = 286, height = top - kContentBottom;
    View& scroll = ui::scrollArea(panel, scrollName, {0, top - height / 2}, {374, height});
    // Row 0 sits at y = 130 in the list; the list is placed so that it starts
    // just under the top of the viewport. The container is no taller than the
    // rows' top allows: the scroll extent takes in its top, and a taller one
    // would leave blank space above the first friend once the list scrolls.
    const float y = height / 2 - 28 - 130 - 6;
    ui::node(scroll.at("Viewport"), listName, {0, y}, {374, 2 * (rowgeometry::kFirstRowY + 30)});
    return scroll;
}

// The detail view of the selected friend.
void buildContactSelected(View& panel, AppProcess& app) {
    View& sel = ui::node(panel, "ContactSelected");
    sel.modal = true;
    View& grey = ui::panel(sel, "BackGroundGrey", kDim, {}, {kScreenW, kScreenH});
    grey.raycastTarget = true;
    View& card = ui::panel(sel, "Card", kCard, {0, 40}, {342, 430}, 24);

    View& close = ui::button(card, "CloseBtn", "\u00d7", {140, 184}, {40, 40}, kSoft, kInk, 20);
    View& label = ui::panel(card, "LabelImg", ColorDefinition::colorOf(app, "TagBtn0"), {0, 120},
                            {88, 88}, 44);
    label.raycastTarget = false;
    View& left = ui::button(card, "leftBtn", "\u2039", {-100, 120}, {44, 44}, kSoft, kInk, 22);
    View& right = ui::button(card, "RightBtn", "\u203a", {100, 120}, {44, 44}, kSoft, kInk, 22);
    View& tagName = ui::text(card, "TagName", "", {0, 58}, {300, 24}, 14, kMuted);
    View& name = ui::input(card, "FriendNickName", "Nickname", {0, 16}, {280, 48});
    name.fontSize = 20;
    name.readOnly = true;
    View& exists = ui::text(card, "NameExists", "That name is already in your list.", {0, -22},
                            {300, 22}, 14, kDanger);
    View& saved = ui::text(card, "Img", "Saved", {0, -22}, {300, 22}, 14, theme::kSuccessInk);
    View& write = ui::button(card, "QuorvelBtn", "Write a message", {0, -70}, {280, 50}, kAccent);
    View& edit = ui::button(card, "EditBtn", "Edit", {-72, -132}, {136, 46}, kSoft, kAccent);
    View& save = ui::button(card, "SaveBtn", "Save", {-72, -132}, {136, 46}, kAccent);
    View& del = ui::button(card, "DeleteBtn", "Remove", {72, -132}, {136, 46}, kSoft, kDanger);

    // The detail view's clip opens to its midpoint (buttons usable), plays on
    // to its end while the name is edited (buttons held) and back. It moves
    // nothing: a card resting at its midpoint must not look half faded.
    sel.addAnimator(kEditClipSeconds);
    sel.add<ViewMotion>(ViewMotion::None);
    auto& clip = sel.add<EditFriendAnimationControl>(app);
    clip.FriendNameEdit = &name;
    clip.QuitBtn = &close;
    clip.EditBtn = &edit;
    clip.DeleteBtn = &del;
    clip.SaveBtn = &save;
    clip.CurrentPanel = &sel;
    clip.Backgroundgrey = &grey;
    clip.bindClipEvents();

    View& confirm = ui::popup(sel, "DeleteConfirm");
    addScreenAnimation(confirm, app);
    ui::panel(confirm, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    View& box = ui::panel(confirm, "Box", kCard, {0, 40}, {300, 180}, 20);
    ui::text(box, "Question", "Remove this friend?", {0, 44}, {260, 30}, 19, kInk);
    ui::text(box, "Hint", "Their messages will show as Unknown.", {0, 12}, {270, 22}, 14, kMuted);
    View& yes = ui::button(box, "ConfirmDelete", "Remove", {68, -50}, {120, 44}, kDanger);
    View& no = ui::button(box, "CancelDelete", "Cancel", {-68, -50}, {120, 44}, kSoft, kInk);

    View& fail = ui::popup(sel, "FailPopUp");
    addScreenAnimation(fail, app);
    ui::panel(fail, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    View& failBox = ui::panel(fail, "Box", kCard, {0, 40}, {300, 160}, 20);
    ui::text(failBox, "Text", "The friend list could not be saved.", {0, 30}, {270, 40}, 16, kInk);
    View& failOk = ui::button(failBox, "OkBtn", "OK", {0, -44}, {120, 44}, kAccent);

    auto& cs = sel.add<ContactSelected>(app);
    cs.leftBtn = &left;
    cs.RightBtn = &right;
    cs.FriendNickName = &name;
    cs.EditBtn = &edit;
    cs.SaveBtn = &save;
    cs.QuorvelBtn = &write;
    cs.Img = &saved;
    cs.BackGroundGrey = &grey;
    cs.DeleteBtn = &del;
    cs.FailPopUp = &fail;
    auto& reload = sel.add<ReloadData>(app);
    reload.NickName = &name;
    reload.NameExists = &exists;
    reload.FailPopUp = &fail;
    auto& remove = sel.add<RemoveFriend>(app);
    remove.FailPopUp = &fail;
    auto& picker = sel.add<GetTag>(app);
    picker.LabelExample = &label;

    // The name's edit ends (return, a press elsewhere, save): the clip plays
    // back from its end to the midpoint, where the buttons are usable again.
    auto endNameEdit = [&clip, &name] {
        name.interactable = false;
        const Animator& a = *clip.view().animator();
        if (clip.IsAnimationDone || a.time() > a.length() / 2) clip.EditStartBackAnimation();
    };
    name.onEndEdit.push_back([endNameEdit](const std::string&) { endNameEdit(); });

    auto showTagName = wireTagArrows(app, picker, left, right, tagName);
    ui::onClick(edit, [&cs, &reload, &left, &right, &edit, &save, &saved, &exists, &name] {
        name.interactable = true;  // the clip plays on to its end while it is edited
        reload.EditFriendName();
        cs.InputFieldFocus();
        left.setActive(true);
        right.setActive(true);
        edit.setActive(false);
        save.setActive(true);
        saved.setActive(false);
        exists.setActive(false);
    });
    ui::onClick(save, [&reload, &left, &right, &edit, &save, &saved, &name, endNameEdit] {
        endNameEdit();
        if (!reload.ChangeFriendInfo()) return;  // it stores the chosen tag too
        name.focused = false;
        left.setActive(false);
        right.setActive(false);
        save.setActive(false);
        edit.setActive(true);
        saved.setActive(true);
    });
    // The compose screen is built after this view; buildContactPage sets it.
    auto& toWrite = write.add<NextBackButton>(app);
    toWrite.CurrentPage = &sel;
    ui::onClick(write, [&toWrite] {
        toWrite.CloseCurrentPage();
        toWrite.ToSendMsg();
    });
    ui::onClick(del, [&confirm] { confirm.setActive(true); });
    ui::onClick(no, [&confirm] { confirm.setActive(false); });
    ui::onClick(yes, [&remove, &confirm, &sel] {
        confirm.setActive(false);
        if (remove.StartDeleting()) sel.setActive(false);
    });
    ui::onClick(failOk, [&fail] { fail.setActive(false); });
    ui::onClick(close, [&sel] { sel.setActive(false); });

    // The tag title follows the friend's tag whenever the view opens.
    struct TagTitleOnShow : Component {
        std::function<void()> refresh;
        void onEnable() override { refresh(); }
    };
    sel.add<TagTitleOnShow>().refresh = showTagName;
    sel.setActive(false);
}

// The add pop-up: a tab to add a friend by code or QR picture, and a tab with
// the own code as QR picture and text.
// The two tabs of the add pop-up; returns what marks the chosen one.
std::function<void(bool)> buildTabs(View& add) {
    View& group = ui::panel(add, "ToggleGroup", kSoft, {0, 240}, {300, 44}, 22);
    View& tabAdd =
        ui::button(group, "AddFriendBtn", "Add a friend", {-74, 0}, {146, 38}, kCard, kAccent, 19);
    View& tabMine = ui::button(group, "MyInfo", "My code", {74, 0}, {146, 38}, kSoft, kMuted, 19);
    auto selectTab = [&tabAdd, &tabMine](bool addTab) {
        tabAdd.color = addTab ? kCard : kSoft;
        ui::label(tabAdd).textColor = addTab ? kAccent : kMuted;
        tabMine.color = addTab ? kSoft : kCard;
        ui::label(tabMine).textColor = addTab ? kMuted : kAccent;
    };
    auto& toggleAdd = tabAdd.add<ToggleController>();
    auto& toggleMine = tabMine.add<ToggleController>();
    ui::onClick(tabAdd, [&toggleAdd, selectTab] {
        toggleAdd.AddFriendOption();
        selectTab(true);
    });
    ui::onClick(tabMine, [&toggleMine, selectTab] {
        toggleMine.AddFriendOption();
        selectTab(false);
    });
    return selectTab;
}

// What the pop-up around the add-a-friend tab resets and closes.
struct AddFriendTab {
    View* success = nullptr;
    View* scanner = nullptr;
    std::function<void()> showTagName;
};

// The add-a-friend tab: code (pasted or scanned), nickname, colour group, the
// add button, and over them the success view and the scanner.
AddFriendTab buildAddFriendTab(View& add, View& popup, AppProcess& app) {
    View& panel = ui::node(add, "AddFriendPanel", {0, -30}, {358, 480});
    View& qrInfo = ui::node(panel, "FriendQRinfo", {0, 150}, {320, 150});
    ui::text(qrInfo, "CodeLabel", "Friend code", {-100, 58}, {120, 22}, 14, kMuted,
             TextAlign::Left);
    View& code =
        ui::input(qrInfo, "FriendCodeInput", "Paste or scan a friend code", {0, 16}, {310, 60});
    code.fontSize = 13;
    View& paste = ui::button(qrInfo, "PasteBtn", "Paste", {-80, -42}, {150, 40}, kSoft, kAccent);
    View& scan =
        ui::button(qrInfo, "ScanBtn", "Scan QR picture", {80, -42}, {150, 40}, kSoft, kAccent);
    ui::text(qrInfo, "ErrorText", "", {0, -78}, {310, 22}, 14, kDanger).setActive(false);
    View& noCode = ui::text(qrInfo, "NoCodeText", "No QR code found in that picture.", {0, -78},
                            {310, 22}, 14, kDanger);
    noCode.setActive(false);

    ui::text(panel, "NameLabel", "Nickname", {-108, 44}, {100, 22}, 14, kMuted, TextAlign::Left);
    View& nick = ui::input(panel, "NickNameInput", "Up to 15 characters", {0, 10}, {310, 48});

    ui::text(panel, "TagLabel", "Colour group", {-96, -40}, {130, 22}, 14, kMuted, TextAlign::Left);
    View& prev = ui::button(panel, "PreviousBtn", "\u2039", {-60, -80}, {44, 44}, kSoft, kInk, 22);
    View& example = ui::panel(panel, "LabelExample", ColorDefinition::colorOf(app, "TagBtn0"),
                              {0, -80}, {44, 44}, 22);
    example.raycastTarget = false;
    View& next = ui::button(panel, "NextBtn", "\u203a", {60, -80}, {44, 44}, kSoft, kInk, 22);
    View& tagName = ui::text(panel, "TagName", "No group", {0, -118}, {200, 22}, 14, kMuted);

    View& addBtn = ui::button(panel, "AddBtn", "Add friend", {0, -176}, {310, 52}, kAccent);

    View& success = ui::node(panel, "SuccessView", {}, {358, 480});
    ui::panel(success, "Cover", kCard, {}, {340, 470}, 20).raycastTarget = true;
    ui::text(success, "Title", "Friend added", {0, 60}, {300, 34}, 24, kInk);
    ui::text(success, "Hint", "You can now write to them from your list.", {0, 24}, {300, 22}, 14,
             kMuted);
    View& done = ui::button(success, "DoneBtn", "Done", {0, -60}, {200, 50}, kAccent);
    View& another =
        ui::button(success, "AnotherBtn", "Add another", {0, -120}, {200, 46}, kSoft, kAccent);
    success.setActive(false);

    View& scanner = ui::node(panel, "QRDecoderObject", {}, {358, 480});
    View& cam = ui::node(scanner, "QRCam", {}, {358, 480});
    ui::panel(cam, "Cover", kCard, {}, {340, 470}, 20).raycastTarget = true;
    ui::text(cam, "Text", "Looking for a QR code\u2026", {0, 20}, {300, 30}, 18, kInk);
    View& cancelScan = ui::button(cam, "CancelScan", "Cancel", {0, -60}, {160, 46}, kSoft, kInk);
    cam.setActive(false);
    cam.add<AnimationOnDisable>(app).isQR = true;  // full rate while it looks for a code

    auto& tagPicker = panel.add<GetTag>(app);
    tagPicker.LabelExample = &example;
    auto& addPanel = panel.add<AddFriendPanel>(app);
    addPanel.FriendQRinfo = &qrInfo;
    addPanel.NickNameInput = &nick;
    addPanel.TagPicker = &tagPicker;
    auto& store = panel.add<SaveFriendData>(app);
    store.FriendCodeInput = &code;
    store.NickNameInput = &nick;
    store.SuccessView = &success;
    store.Panel = &addPanel;
    auto& authCheck = panel.add<QRAuthCheck>();
    authCheck.NickName = &nick;
    authCheck.Address = &code;
    auto& decoder = panel.add<QRDecoder>(app);
    decoder.ScanFriendQrText = &code;
    decoder.QRDecoderObject = &scanner;
    decoder.QRCam = &cam;
    decoder.NoCodeText = &noCode;

    auto showTagName = wireTagArrows(app, tagPicker, prev, next, tagName);
    // Added after the picker, so that it names the colour the picker has just
    // reset the swatch to when the panel opens.
    struct TagTitleAfterPicker : Component {
        std::function<void()> refresh;
        void onEnable() override { refresh(); }
    };
    panel.add<TagTitleAfterPicker>().refresh = showTagName;
    ui::onClick(paste, [&app, &code] {
        if (app.clipboard) code.setInputText(app.clipboard->getText());
    });
    ui::onClick(scan, [&decoder, &scanner] {
        scanner.setActive(true);
        decoder.QRScanPlay();
    });
    ui::onClick(cancelScan, [&decoder, &scanner, &cam] {
        decoder.QRScanStop();
        cam.setActive(false);
        scanner.setActive(false);
    });
    ui::onClick(addBtn, [&store, &noCode, showTagName] {
        noCode.setActive(false);
        store.CreateNewFriend();
        showTagName();
    });
    ui::onClick(done, [&popup, &success] {
        success.setActive(false);
        popup.setActive(false);
    });
    ui::onClick(another, [&success, &tagPicker, showTagName] {
        success.setActive(false);
        tagPicker.startAt("TagBtn0");
        showTagName();
    });
    return {&success, &scanner, showTagName};
}

// The own-code tab: the friend code as QR picture and text, to copy or share.
void buildOwnCodeTab(View& add, AppProcess& app) {
    View& mine = ui::node(add, "MyInfoPanel", {0, -30}, {358, 480});
    // The encoder sizes the picture to 300 x 300; drawn smaller, it leaves
    // room for the code below it.
    View& qr = ui::image(mine, "QRImage", {0, 104}, {300, 300});
    qr.scale = {0.85f, 0.85f};
    // The code is read and typed off the screen by people: body-text size in
    // ink, wrapped into even lines (the drawer balances centred lines).
    View& myCode =
        ui::text(mine, "MyCodeText", "", {0, -62}, {330, 68}, theme::kFriendCodeFont, kInk);
    myCode.multiline = true;
    View& copy = ui::button(mine, "CopyBtn", "Copy code", {-80, -140}, {150, 44}, kSoft, kAccent);
    ui::text(copy, "CopiedText", "Copied", {0, 34}, {150, 20}, 14, theme::kSuccessInk)
        .setActive(false);
    View& share = ui::button(mine, "ShareBtn", "Share code", {80, -140}, {150, 44}, kAccent);
    View& shareImg =
        ui::button(mine, "ShareImageBtn", "Share as picture", {0, -196}, {310, 44}, kSoft, kAccent);
    auto& encoder = mine.add<QREncoder>(app);
    encoder.MyPublicKey = &myCode;
    encoder.qrCodeImage = &qr;
    auto& copyShare = copy.add<Share>(app);
    copyShare.MyInfoData = &myCode;
    auto& shareText = share.add<Share>(app);
    shareText.MyInfoData = &myCode;
    auto& shareShot = shareImg.add<Share>(app);
    shareShot.MyInfoData = &myCode;
    ui::onClick(copy, [&copyShare] { copyShare.CopyText(); });
    ui::onClick(share, [&shareText] { shareText.shareinfo(); });
    ui::onClick(shareImg, [&shareShot] { shareShot.TakeScreenshotAndShare(); });
    mine.setActive(false);
}

// The add pop-up: a tab to add a friend by code or QR picture, and a tab with
// the own code as QR picture and text.
void buildAddPopup(View& canvas, AppProcess& app) {
    View& popup = ui::popup(canvas, "AddFriendPopUp");
    addScreenAnimation(popup, app);
    ui::panel(popup, "Dim", kDim, {}, {390, 844}).raycastTarget = true;
    View& add = ui::panel(popup, "Add Friend", kCard, {0, 0}, {358, 640}, 26);
    View& closeBtn = ui::button(add, "CloseBtn", "\u00d7", {146, 286}, {40, 40}, kSoft, kInk, 20);
    auto selectTab = buildTabs(add);
    AddFriendTab addTab = buildAddFriendTab(add, popup, app);
    buildOwnCodeTab(add, app);

    auto& qrPopup = popup.add<MyQrPopup>();
    qrPopup.MyQrInfo = &popup;
    ui::onClick(closeBtn, [&qrPopup, addTab] {
        addTab.success->setActive(false);
        addTab.scanner->setActive(false);
        qrPopup.OnClickPopupExitQR();
    });
    // Each opening starts on whichever tab the opener chose, with no old result.
    struct ResetOnShow : Component {
        std::function<void()> reset;
        void onEnable() override { reset(); }
    };
    popup.add<ResetOnShow>().reset = [&add, selectTab, addTab] {
        addTab.success->setActive(false);
        View* p = add.child("AddFriendPanel");
        selectTab(p && p->activeSelf());
        addTab.showTagName();
    };
}

// The pop-up is made when the scene comes to life, as the last child of the
// canvas, so that it lies above the pages, the tab bar and the other pop-ups.
struct ContactPopups : Component {
    AppProcess* app = nullptr;
    View* canvas = nullptr;
    void awake() override {
        if (canvas && !canvas->child("AddFriendPopUp")) buildAddPopup(*canvas, *app);
    }
};

void openAddPopup(AppProcess& app, bool ownCode) {
    View* root = app.scenes().root();
    View* popup = root ? root->find("MainCanvas/AddFriendPopUp") : nullptr;
    if (!popup) return;
    View& add = popup->at("Add Friend");
    add.at("AddFriendPanel").setActive(!ownCode);
    add.at("MyInfoPanel").setActive(ownCode);
    popup->setActive(true);
}

}  // namespace

void buildContactPage(View& contact, AppProcess& app) {
    ColorDefinition::colors(app);
    contact.raycastTarget = true;
    View& canvas = *contact.parent();

    ui::text(contact, "Title", "Friends", {-90, kTitleY}, {180, 40}, 28, kInk, TextAlign::Left);
    View& groups = ui::node(contact, "GroupButtons", {0, 310}, {358, 44});

    // The lists.
    View& panel = ui::node(contact, "Panel");
    View& all = buildListArea(panel, "Scroll View For Alphabet", "Panel For Friend List");
    View& first = buildListArea(panel, "Scroll View For First", "Panel For FirstColor");
    View& second = buildListArea(panel, "Scroll View For Second", "Panel For SecondColor");
    View& third = buildListArea(panel, "Scroll View For Third", "Panel For ThirdColor");
    View& fourth = buildListArea(panel, "Scroll View For Fourth", "Panel For FourthColor");
    for (View* v : {&first, &second, &third, &fourth}) v->setActive(false);

    // The "+" dropdown, above the lists (it folds open over them) and below
    // the detail view.
    View& plus = ui::node(panel, "PlusDropdown", {150, kTitleY}, {44, 44});
    View& plusBtn = ui::button(plus, "PlusBtn", "+", {}, {44, 44}, kAccent, ui::kWhite, 22);
    ui::label(plusBtn).fontSize = 26;
    View& menu = ui::panel(plus, "DropdownContainer", kDivider, {-80, -80}, {200, 108}, 16);
    menu.scale.y = 0;
    View& addEntry =
        ui::button(menu, "AddFriendEntry", "Add a friend", {0, 26}, {184, 44}, kCard, kInk, 12);
    View& codeEntry =
        ui::button(menu, "MyCodeEntry", "Show my code", {0, -26}, {184, 44}, kCard, kInk, 12);
    auto& dropdown = plus.add<PlusDropdown>(app);
    ui::onClick(plusBtn, [&dropdown] { dropdown.OnClickPlusButton(); });
    auto& toAdd = addEntry.add<DropDownNavigate>(app);
    auto& toCode = codeEntry.add<DropDownNavigate>(app);
    ui::onClick(addEntry, [&toAdd, &app] {
        toAdd.DropdownToPopup();
        openAddPopup(app, false);
    });
    ui::onClick(codeEntry, [&toCode, &app] {
        toCode.DropdownToPopup();
        openAddPopup(app, true);
    });

    // Group buttons: the whole list, then the four colours.
    auto& onOff = groups.add<PanelOnOffBehaviour>(app);
    onOff.panel1 = &all;
    onOff.panel2 = &first;
    onOff.panel3 = &second;
    onOff.panel4 = &third;
    onOff.panel5 = &fourth;
    View& indicator = ui::panel(groups, "ButtonColorChanger",
                                PanelOnOffBehaviour::groupColor(app, 1), {-134, -26}, {74, 4}, 2);
    onOff.ButtonColorChanger = &indicator;
    // A list chosen with a group button fades in; while it does, the group
    // buttons wait. The row has no separate "no group" button: the
    // whole-list button is both GroupBtn and buttonNone.
    View* groupLists[5] = {&all, &first, &second, &third, &fourth};
    const char* labels[5] = {"All", "", "", "", ""};
    View* buttons[5] = {};
    for (int i = 0; i < 5; ++i) {
        float x = -134.f + 67.f * static_cast<float>(i);
        Color bg = i == 0 ? kCard : PanelOnOffBehaviour::groupColor(app, i + 1);
        View& b = ui::button(groups, "GroupBtn" + std::to_string(i + 1), labels[i], {x, 0},
                             i == 0 ? Vec2{64, 36} : Vec2{36, 36}, bg, kAccent, 18);
        buttons[i] = &b;
        ui::onClick(b, [&onOff, &indicator, i, x, list = groupLists[i]] {
            const bool wasShown = list->activeSelf();
            indicator.position.x = x;
            switch (i) {
                case 0:
                    onOff.OnClickGroupButton1();
                    break;
                case 1:
                    onOff.OnClickGroupButton2();
                    break;
                case 2:
                    onOff.OnClickGroupButton3();
                    break;
                case 3:
                    onOff.OnClickGroupButton4();
                    break;
                default:
                    onOff.OnClickGroupButton5();
                    break;
            }
            if (wasShown) return;
            Animator& a = *list->animator();
            a.setTime(0);
            a.setFloat("Animation Speed", 1);
            list->get<GroupAniBehaviour>()->SetAnimationSpeed();
        });
    }
    for (View* list : groupLists) groupListFade(*list, app, buttons);

    View& templates = ui::node(contact, "Templates");
    templates.setActive(false);
    View& rowTemplate = buildRowTemplate(templates, app);

    buildContactSelected(panel, app);

    // A damaged friend file is reported once.
    View& notice = ui::popup(contact, "FriendListNotice");
    addScreenAnimation(notice, app);
    ui::panel(notice, "Dim", kDim, {}, {390, 844}).raycastTarget = true;
    View& noticeBox = ui::panel(notice, "Box", kCard, {}, {320, 200}, 20);
    ui::text(noticeBox, "NoticeText", "", {0, 30}, {290, 90}, 16, kInk).multiline = true;
    View& noticeOk = ui::button(noticeBox, "OkBtn", "OK", {0, -60}, {120, 44}, kAccent);
    ui::onClick(noticeOk, [&notice] { notice.setActive(false); });

    // The builder of the lists lives beside the pages, always shown, so the
    // friend table is loaded when the main scene starts, whichever page is open.
    View& builder = ui::node(canvas, "Contact List Builder");
    auto& lists = builder.add<ReadFriendListJson>(app);
    lists.rows.ordersPanel = &all.at("Viewport/Panel For Friend List");
    lists.colorGroups[0].ordersPanel = &first.at("Viewport/Panel For FirstColor");
    lists.colorGroups[1].ordersPanel = &second.at("Viewport/Panel For SecondColor");
    lists.colorGroups[2].ordersPanel = &third.at("Viewport/Panel For ThirdColor");
    lists.colorGroups[3].ordersPanel = &fourth.at("Viewport/Panel For FourthColor");
    for (RowList* list : {&lists.rows, &lists.colorGroups[0], &lists.colorGroups[1],
                          &lists.colorGroups[2], &lists.colorGroups[3]}) {
        list->orderTypes = {&rowTemplate};
        list->maxOrders = 50;
    }
    lists.ContactSelected = panel.child("ContactSelected");
    lists.Notice = &notice;
    auto& popups = builder.add<ContactPopups>();
    popups.app = &app;
    popups.canvas = &canvas;

    buildWriteMessage(contact, app);
    lists.WriteMessage = contact.child("Write Message");
    panel.at("ContactSelected/Card/QuorvelBtn").get<NextBackButton>()->NextPage =
        lists.WriteMessage;
}

}  // namespace qv
