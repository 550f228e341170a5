// The messaging page: the inbox with its counts, the reading screen with the
// paper and its burn, the send-failed list and the report pop-ups.
#include "contacts/edit/AddUnkownFriend.h"
#include "contacts/list/FriendOrder.h"
#include "messaging/MessagingViews.h"
#include "messaging/compose/MsgManager.h"
#include "messaging/inbox/MessageCountView.h"
#include "messaging/inbox/MessageListSyncer.h"
#include "messaging/inbox/SyncMessageList.h"
#include "messaging/read/Burn.h"
#include "messaging/read/CallMessage.h"
#include "messaging/read/MessageTextColor.h"
#include "messaging/read/SyncLabel.h"
#include "messaging/read/SyncMessageInfo.h"
#include "messaging/sendfailed/SyncSendFailedMessageList.h"
#include "messaging/spam/SyncBlockedAccount.h"
#include "platform/engine/Effects.h"
#include "platform/engine/FindNamed.h"
#include "platform/engine/Ui.h"
#include "platform/theme/Theme.h"
#include "scenes/Scenes.h"
#include "scenes/main/BackButton.h"
#include "server_link/ServerCommunication.h"
#include "shell/fps/AnimationControl.h"
#include "shell/fps/AnimationOnDisable.h"
#include "shell/navigation/DropDownNavigate.h"
#include "shell/navigation/EditDropdown.h"
#include "shell/navigation/NextBackButton.h"

namespace qv {
namespace {

const Color kButton = theme::kAccent;
const Color kNight = theme::kNight;
const Color kPaper = theme::kPaper;
const Color kInk = theme::kInk;
const Color kRed = theme::kRed;
const Color kGreen = theme::kGreen;
constexpr float kFireBurnSeconds = 2.2f;

View& badge(View& parent, const char* name, Vec2 pos) {
    View& b = ui::panel(parent, name, kRed, pos, {26, 26}, 13);
    ui::text(b, "Text", "0", {}, {26, 26}, 13, ui::kWhite);
    return b;
}

// A hidden picture that the result pop-up borrows.
View& picture(View& parent, const char* name, Color color) {
    View& v = ui::image(parent, name, {}, {64, 64});
    v.color = color;
    v.setActive(false);
    return v;
}

View& buildInboxRowTemplate(View& templates) {
    View& row = ui::button(templates, "InboxRow", "", {}, {360, 54}, ui::kWhite, kInk, 12);
    row.child("Text")->setActive(false);
    // Name and time on the first line, the whole address on the second, in
    // one line of small muted text (it was two lines at 9 px).
    ui::text(row, "NickName", "", {-80, 11}, {180, 24}, 17, kInk, TextAlign::Left);
    ui::text(row, "Timestamp", "", {68, 11}, {120, 18}, 12, theme::kMuted, TextAlign::Right);
    ui::text(row, "FromAddress", "", {-4, -14}, {340, 16}, 11, theme::kMuted, TextAlign::Left);
    badge(row, "Image", {154, 10});
    View& info = ui::text(row, "MessageInfoList", "", {}, {1, 1}, 1, ui::kClear);
    info.setActive(false);  // data, not for display
    row.add<FriendOrder>();
    row.setActive(false);
    return row;
}

View& buildSendFailedRowTemplate(View& templates) {
    View& row = ui::panel(templates, "SendFailedRow", ui::kWhite, {}, {360, 54}, 12);
    ui::text(row, "Nickname", "", {-70, 12}, {200, 22}, 16, kInk, TextAlign::Left);
    ui::text(row, "Time", "", {-70, -12}, {200, 18}, 12, theme::kMuted, TextAlign::Left);
    // The address and the note's hash are the row's data; a person knows the
    // note by its friend and time (at 8 px beside the buttons they were unreadable).
    ui::text(row, "TargetAddress", "", {40, 12}, {120, 16}, 8, kInk).setActive(false);
    ui::text(row, "Thash", "", {40, -12}, {120, 16}, 8, kInk).setActive(false);
    View& resend = ui::button(row, "ResendBtn", "Resend", {124, 12}, {92, 24}, kButton);
    ui::label(resend).fontSize = 14;
    View& dismiss =
        ui::button(row, "DismissBtn", "Dismiss", {124, -14}, {92, 24}, theme::kSoft, kButton);
    ui::label(dismiss).fontSize = 14;
    row.setActive(false);
    return row;
}

// The inbox: the title with the total, the "not sent" button, the rows, and
// the marks on the bottom bar's messages tab.
View& buildInbox(View& message, AppProcess& app, MessagingViews& views, View& rowTemplate) {
    View& main = ui::page(message, "MessageMain", Color::rgb255(240, 243, 247));
    views.MessageMain = &main;
    View& title =
        ui::text(main, "QuorvelCount", "Message", {-60, 360}, {240, 40}, 26, kInk, TextAlign::Left);
    View& sentFailedBtn =
        ui::button(main, "SentFailedNoti", "Not sent", {98, 360}, {90, 34}, kRed, ui::kWhite, 17);
    sentFailedBtn.setActive(false);
    views.SentFailedNoti = &sentFailedBtn;
    View& scroll = ui::scrollArea(main, "Message Scroll View", {0, 0}, {370, 620});
    // Row 0's top (and its badge) sits 10 px under the top of the viewport; the
    // container's top meets it, so a long list has no blank space above it.
    View& rows = ui::node(*scroll.child("Viewport"), "Panel For Message", {0, 143}, {370, 320});
    View& noMessage =
        ui::text(main, "NoMessage", "No message", {0, 0}, {300, 40}, 18, theme::kMuted);
    View& ghost = ui::text(main, "GhostPopup", "Nothing is waiting for you.", {0, -40}, {300, 30},
                           14, theme::kMuted);
    ghost.setActive(false);
    views.NoMessage = &noMessage;

    auto& inbox = main.add<SyncMessageList>(app);
    inbox.rows.maxOrders = 50;
    inbox.rows.orderTypes = {&rowTemplate};
    inbox.rows.ordersPanel = &rows;
    main.add<MessageListSyncer>(app);
    messagingState(app).inbox = &inbox;
    inbox.bindFriendRebuild();

    // The bottom bar's messages tab carries the total, a red dot and the
    // send-failed mark (one bar here, so one of each).
    View* canvas = message.parent();
    if (View* tab = canvas ? findNamed(*canvas, "MessageTab") : nullptr) {
        if (!findNamed(*canvas, "MsgNotificationBottom1")) {
            View& dot = ui::panel(*tab, "RedNotificationImageBot1", kRed, {26, 18}, {22, 22}, 11);
            dot.raycastTarget = false;
            ui::text(dot, "MsgNotificationBottom1", "0", {}, {22, 22}, 12, ui::kWhite);
            dot.setActive(false);
            View& failedMark = ui::panel(*tab, "SentFailedBottomNoti1", Color::rgb255(255, 160, 0),
                                         {-24, 18}, {10, 10}, 5);
            failedMark.raycastTarget = false;
            failedMark.setActive(false);
        }
    }
    View& countHost = canvas ? *canvas : message;
    auto& counts = countHost.add<MessageCountView>(app);
    counts.QuorvelCount = &title;
    counts.GhostPopup = &ghost;
    return main;
}

// The send-failed list, opened from the inbox's "not sent" button.
void buildSendFailedList(View& message, AppProcess& app, MessagingViews& views, View& rowTemplate) {
    View& failed = ui::page(message, "SendFailedMessageList", Color::rgb255(240, 243, 247));
    addScreenAnimation(failed, app);
    failed.setActive(false);
    ui::text(failed, "Title", "Not sent", {0, 360}, {300, 40}, 24, kInk);
    View& failedBack = mainlayout::backButton(failed);
    auto& backToInbox = failedBack.add<NextBackButton>(app);
    backToInbox.CurrentPage = &failed;
    backToInbox.PreviousPage = views.MessageMain;
    ui::onClick(failedBack, [&backToInbox] { backToInbox.ToPreviousPage(); });
    View& failedScroll = ui::scrollArea(failed, "Send Failed Scroll View", {0, -10}, {370, 640});
    View& failedRows =
        ui::node(*failedScroll.child("Viewport"), "PanelForMessage", {0, 160}, {370, 320});
    auto& failedList = failed.add<SyncSendFailedMessageList>(app);
    failedList.rows.maxOrders = 50;
    failedList.rows.orderTypes = {&rowTemplate};
    failedList.rows.ordersPanel = &failedRows;
    failedList.SentFailedNoti = views.SentFailedNoti;
    failedList.SendFailedMessageList = &failed;
    views.SendFailedMessageList = &failed;
    messagingState(app).sendFailed = &failedList;
    ui::onClick(*views.SentFailedNoti, [&failed] { failed.setActive(true); });

    // The inbox's menu: the send-failed list is reachable even while it is empty.
    View& menu = ui::node(*views.MessageMain, "MessageMenu", {166, 360}, {40, 40});
    View& menuBtn = ui::button(menu, "MenuBtn", "\u22ef", {}, {40, 40}, ui::kClear, kInk, 20);
    ui::label(menuBtn).fontSize = 24;
    View& menuList = ui::panel(menu, "DropdownContainer", Color::rgb255(226, 230, 236), {-80, -50},
                               {200, 56}, 14);
    menuList.scale.y = 0;
    View& failedEntry =
        ui::button(menuList, "SendFailedEntry", "Not sent", {}, {184, 44}, ui::kWhite, kInk, 12);
    auto& editMenu = menu.add<EditDropdown>(app);
    ui::onClick(menuBtn, [&editMenu] { editMenu.OnClickPlusButton(); });
    auto& toFailed = failedEntry.add<DropDownNavigate>(app);
    toFailed.DropdownNextPage = &failed;
    toFailed.DropdownCurrentPage = views.MessageMain;
    ui::onClick(failedEntry, [&toFailed, &editMenu] {
        editMenu.OnClickPlusButton();  // the menu folds shut behind the page
        toFailed.DropdownToNextPage();
    });
}

// The views of the reading screen that its controllers work on.
struct ReadingScreen {
    View* see;
    View* back;
    View* report;
    View* time;
    View* paper;
    View* msgText;
    View* burnAfter;
    View* burning;
    View* fire;
    View* confirm;
    View* reply;
    View* exit;
    View* addUnknown;
    View* loading;
};

// The reading screen's views: the paper with the note, its burn, the buttons
// and the waiting cover.
ReadingScreen layoutReadingScreen(View& message, AppProcess& app, MessagingViews& views) {
    ReadingScreen r{};
    View& see = ui::page(message, "SeeMsg", kNight);
    r.see = &see;
    see.setActive(false);
    views.seeMsgPanel = &see;
    // Its clip's end lowers IsBurning; it does not move the screen, whose
    // paper is captured for the burn as it opens.
    addScreenAnimation(see, app);
    see.add<ViewMotion>(ViewMotion::None);
    ui::text(see, "NameText", "", {0, 360}, {300, 40}, 22, ui::kWhite);
    r.back = &mainlayout::backButton(see);
    ui::onClick(*r.back, [&see] { see.setActive(false); });
    r.report = &ui::button(see, "ReportBtn", "Report", {150, 360}, {80, 36}, kRed, ui::kWhite, 10);
    r.time = &ui::text(see, "Time", "", {0, 300}, {300, 24}, 14, ui::kWhite);

    View& paper = ui::panel(see, "Paper", kPaper, {0, 60}, {330, 440}, 14);
    r.paper = &paper;
    r.msgText =
        &ui::text(paper, "MsgText", "", {0, 20}, {290, 360}, 18, ui::kWhite, TextAlign::Left);
    r.msgText->multiline = true;
    r.burnAfter = &ui::text(paper, "BurnAfterText", "Burnt after reading", {0, -195}, {290, 24}, 12,
                            Color::rgb255(190, 200, 210));
    views.Paper = &paper;
    views.MsgText = r.msgText;

    View& burning = ui::node(see, "BurningAnimation");
    r.burning = &burning;
    burning.add<ViewMotion>(ViewMotion::None);  // the fire moves, not the view
    burning.add<AnimationOnDisable>(app);       // a burn cut short still lowers its flag
    // The burning picture lies exactly where the paper was.
    r.fire = &ui::image(burning, "FireBurn", paper.position, paper.size);
    r.fire->add<BurnEffect>();
    r.fire->setActive(false);
    burning.setActive(false);
    views.BurningAnimation = &burning;

    r.confirm = &ui::button(see, "ConfirmBtn", "Confirm", {0, -215}, {300, 52}, kButton);
    r.reply = &ui::button(see, "RePlyBtn", "Reply", {-80, -215}, {140, 52}, kButton);
    r.exit = &ui::button(see, "Exit", "Exit", {80, -215}, {140, 52}, theme::kMuted);
    r.reply->setActive(false);
    r.exit->setActive(false);
    View& addUnknown = ui::button(see, "AddUnkownFriend", "Add as friend", {0, -275}, {200, 40},
                                  kGreen, ui::kWhite, 10);
    r.addUnknown = &addUnknown;
    addUnknown.setActive(false);
    auto& adder = addUnknown.add<AddUnkownFriend>(app);
    ui::onClick(addUnknown, [&adder] { adder.AddFriend(); });

    View& loading = ui::panel(see, "Animation Delete Canvas", Color{0, 0, 0, 0.45f}, {}, {});
    r.loading = &loading;
    ui::text(loading, "Loading", "...", {}, {200, 40}, 28, ui::kWhite);
    ui::text(loading, "Text", "Please wait", {0, -40}, {200, 30}, 14, ui::kWhite);
    loading.setActive(false);
    views.LoadingMessageAnimation = &loading;
    views.LoadingDeleteAnimation = &loading;
    return r;
}

// Reporting the sender: the question with the address, and the result.
void buildReportPopups(View& see, View& reportBtn, AppProcess& app, MessagingViews& views) {
    View& blockPopup = ui::popup(see, "BlockUserPopup");
    addScreenAnimation(blockPopup, app);
    View& blockCard = ui::panel(blockPopup, "Card", ui::kWhite, {}, {320, 260}, 16);
    ui::text(blockCard, "Question", "Report this sender as spam?", {0, 80}, {280, 30}, 17, kInk);
    View& target = ui::text(blockCard, "ReportTargetAddress", "", {0, 26}, {290, 48}, 13, kInk);
    View& doReport =
        ui::button(blockCard, "ReportConfirmBtn", "Report", {70, -80}, {120, 44}, kRed);
    View& cancel = ui::button(blockCard, "CancelBtn", "Cancel", {-70, -80}, {120, 44}, kButton);
    ui::onClick(cancel, [&blockPopup] { blockPopup.setActive(false); });
    ui::onClick(doReport, [&app, &target] { reportSender(app, target.text); });
    auto& reportLabel = blockPopup.add<SyncLabel>(app, SyncLabel::Screen::ReportPopup);
    reportLabel.ReportTargetAddress = &target;
    ui::onClick(reportBtn, [&blockPopup] { blockPopup.setActive(true); });
    views.BlockUserPopup = &blockPopup;

    View& resultPop = ui::popup(see, "BlockResultPopup");
    addScreenAnimation(resultPop, app);
    View& resultCard = ui::panel(resultPop, "Card", ui::kWhite, {}, {300, 240}, 16);
    ui::image(resultCard, "ResultImage", {0, 50}, {64, 64});
    ui::text(resultCard, "ResultText", "", {0, -20}, {260, 30}, 20, kInk);
    View& resultOk = ui::button(resultCard, "OkBtn", "OK", {0, -80}, {120, 44}, kButton);
    ui::onClick(resultOk, [&app] { closeReportResult(app); });
    views.BlockResultPopup = &resultPop;
    views.CheckImage = &picture(see, "CheckImage", kGreen);
    views.FailImage = &picture(see, "FailImage", kRed);
}

// The reading screen's controllers: the download and confirmation, the
// paper's capture and colours, the burn.
void attachReadingControllers(const ReadingScreen& r, AppProcess& app) {
    View& see = *r.see;
    MessagingState& state = messagingState(app);
    auto& reader = see.add<SyncMessageInfo>(app);
    auto& text = see.add<MessageTextColor>(app);
    text.MsgText = r.msgText;
    text.burningObj = r.fire;
    text.Paper = r.paper;
    text.LoadingAnimation = r.loading;
    text.ConfirmButton = r.confirm;
    text.ReplyButton = r.reply;
    text.ExitButton = r.exit;
    text.BackButton = r.back;
    text.ReportButton = r.report;
    state.reader = &reader;
    state.paper = &text;
    auto& label = see.add<SyncLabel>(app, SyncLabel::Screen::SeeMsg);
    label.QuorvelBtn = r.confirm;
    label.RePlyBtn = r.reply;
    label.BurningAnimation = r.burning;
    label.AddUnkownFriend = r.addUnknown;

    auto& particles = r.burning->add<ParticleScript>(app);
    particles.TimeText = r.time;
    particles.FireBurn = r.fire;
    particles.Paper = r.paper;
    auto& paperCtl = r.burning->add<PaperController>(app);
    paperCtl.Paper = r.paper;
    paperCtl.ParticleSys = r.burning;
    paperCtl.TimeText = r.time;
    paperCtl.BurnAfterText = r.burnAfter;
    paperCtl.ConfirmButton = r.confirm;
    paperCtl.ReplyButton = r.reply;
    paperCtl.ExitButton = r.exit;
    paperCtl.BackButton = r.back;
    paperCtl.ReportButton = r.report;
    r.burning->addAnimator(kFireBurnSeconds).addEvent(kFireBurnSeconds, [&paperCtl] {
        paperCtl.PaperOn();
    });
    see.add<seeMsgBtnController>().burn = r.burning;

    ui::onClick(*r.confirm, [&reader] { reader.clickConfirmButton(); });
    ui::onClick(*r.reply, [&reader, &label] {
        label.FromSeeMsg();
        reader.clickReplyButton();
    });
    ui::onClick(*r.exit, [&reader] { reader.clickExitButton(); });
}

// A pushed personal note (shown by the push set-up) and its check button.
void buildPersonalNote(View& message, View& inbox) {
    View& personal = ui::page(message, "ReceivedPersonalMessage", kNight);
    personal.setActive(false);
    View& received = ui::text(personal, "ReceivedMsg", "", {0, 60}, {320, 300}, 18, ui::kWhite);
    View& check = ui::button(personal, "CheckBtn", "OK", {0, -290}, {200, 52}, kButton);
    auto& call = personal.add<CallMessage>();
    call.ReceivedMsg = &received;
    call.MessageMain = &inbox;
    call.ReceivedPersonalMessage = &personal;
    ui::onClick(check, [&call] { call.CheckBtnClick(); });
}

// The server connection's answers for these screens.
void wireAnswers(AppProcess& app, View& loading) {
    ServerCommunication* link = ServerCommunication::current(app);
    if (!link) return;
    auto& h = link->handlers;
    h.fetchAllMessageCountList = [&app](const Json& d, const Json&) { onMessageCountList(app, d); };
    h.fetchAllMessageCountListText = [&app](std::string_view text) {
        return onCountMapFrame(app, text);
    };
    h.fetchAllMessageContentList = [&app](const Json& d, const Json&) {
        onMessageContentList(app, d);
    };
    h.confirmMessage = [&app](const Json& d, const Json& c) { onConfirmMessageAnswer(app, d, c); };
    h.fetchSendFailedMessageMap = [&app](const Json& d, const Json&) {
        onSendFailedMessageMap(app, d);
    };
    h.registerSpam = [&app](const Json& d, const Json& c) { onRegisterSpamAnswer(app, d, c); };
    h.fetchSpamUserList = [&app](const Json& d, const Json&) { onSpamUserList(app, d); };
    h.clearInbox = [&app] { clearInbox(app); };
    link->LoadingMessageAnimation = &loading;
    link->LoadingDeleteAnimation = &loading;
}

}  // namespace

void buildMessagePage(View& message, AppProcess& app) {
    auto& views = message.add<MessagingViews>(app);
    views.Message = &message;
    // Components on hidden screens wake only when first shown; the answers
    // reach them from the start.
    messagingState(app).views = &views;

    View& templates = ui::node(message, "Templates");
    templates.setActive(false);
    View& inboxRow = buildInboxRowTemplate(templates);
    View& failedRow = buildSendFailedRowTemplate(templates);

    View& inbox = buildInbox(message, app, views, inboxRow);
    buildSendFailedList(message, app, views, failedRow);
    ReadingScreen reading = layoutReadingScreen(message, app, views);
    buildReportPopups(*reading.see, *reading.report, app, views);
    attachReadingControllers(reading, app);
    buildPersonalNote(message, inbox);
    wireAnswers(app, *reading.loading);
}

}  // namespace qv
