/*
 * Connects the messaging page with the badges elsewhere on its canvas, and shows notices and
 * send-failed badges. start looks up the badges by name and shares them with the send-failed list
 * and the message counter. Notices from other code come in through showMessagingNotice, which
 * finds the live component in MessagingState.
 */
#include "messaging/MessagingViews.h"

#include "messaging/compose/MsgManager.h"
#include "messaging/compose/NoteDelivery.h"
#include "messaging/inbox/MessageCountView.h"
#include "messaging/sendfailed/SyncSendFailedMessageList.h"
#include "platform/engine/FindNamed.h"
#include "platform/engine/Ui.h"
#include "platform/theme/Theme.h"
#include "server_link/ServerCommunication.h"

namespace qv {
namespace {

// Made on first use at the end of the canvas, so that it lies above every page.
View& buildNoticePopup(View& parent, AppProcess& app) {
    View& popup = ui::popup(parent, "MessagingNotice");
    View& card = ui::panel(popup, "Card", ui::kWhite, {0, 0}, {320, 220}, 16);
    ui::text(card, "NoticeText", "", {0, 30}, {280, 130}, 16);
    View& ok = ui::button(card, "OkBtn", "OK", {0, -70}, {120, 44}, theme::kAccent);
    // The handler keeps a reference to the popup that contains its own button, so the popup is
    // hidden here and not destroyed, ready for reuse.
    ui::onClick(ok, [&popup, &app] {
        popup.setActive(false);
        noteNoticeRead(app);
    });
    return popup;
}

}  // namespace

void MessagingViews::start() {
    // Without a parent the page itself serves as the search root; with no page the lookups are
    // skipped.
    View* canvas = Message && Message->parent() ? Message->parent() : Message;
    if (canvas) {
        MessageCountView* counts = canvas->get<MessageCountView>();
        SyncSendFailedMessageList* failed = messagingState(app_).sendFailed;
        for (int i = 0; i < 4; ++i) {
            // View names count from 1, array places from 0: place 0 takes "SentFailedBottomNoti1".
            const std::string n = std::to_string(i + 1);
            if (!SentFailedBottomNoti[i])
                SentFailedBottomNoti[i] = findNamed(*canvas, "SentFailedBottomNoti" + n);
            // Only empty places are filled, so pointers set earlier stay; this copy needs the
            // lookup above to have run.
            if (failed && !failed->SentFailedBottomNoti[i])
                failed->SentFailedBottomNoti[i] = SentFailedBottomNoti[i];
            if (counts && !counts->MsgNotificationBottom[i])
                counts->MsgNotificationBottom[i] = findNamed(*canvas, "MsgNotificationBottom" + n);
            if (counts && !counts->RedNotificationImageBot[i])
                counts->RedNotificationImageBot[i] =
                    findNamed(*canvas, "RedNotificationImageBot" + n);
        }
        // Started after the loop so that the counter already has its badge pointers.
        if (counts) counts->start();
    }
    bindNoteDelivery(app_);
}

void MessagingViews::showSendFailedBadges(bool shown) {
    if (SentFailedNoti) SentFailedNoti->setActive(shown);
    for (View* badge : SentFailedBottomNoti)
        if (badge) badge->setActive(shown);
}

void MessagingViews::showNotice(const std::string& text) {
    if (!NoticePopup) {
        View* host = Message && Message->parent() ? Message->parent() : Message;
        // With no page to hold the popup, the notice is not displayed.
        if (!host) return;
        NoticePopup = &buildNoticePopup(*host, app_);
    }
    if (View* t = NoticePopup->find("Card/NoticeText")) t->text = text;
    NoticePopup->setActive(true);
}

void showMessagingNotice(AppProcess& app, const std::string& text) {
    app.log().write("messaging notice: " + text);
    if (MessagingViews* views = messagingState(app).views) views->showNotice(text);
}

}  // namespace qv
