/*
 * Polls the received total in the messaging state and writes it to the badges, title and dots when
 * it differs from the total of the previous call, held in GetMessageCount.
 */
#include "messaging/inbox/MessageCountView.h"

#include <string>

#include "messaging/MessagingState.h"
#include "platform/engine/View.h"

namespace qv {

void MessageCountView::writeBadges(int32_t total) {
    for (View* badge : MsgNotificationBottom) {
        if (!badge) continue;
        if (View* label = badge->find("Text"))
            label->text = std::to_string(total);
        else
            badge->text = std::to_string(total);
    }
}

void MessageCountView::showDots(bool shown) {
    for (View* dot : RedNotificationImageBot)
        if (dot) dot->setActive(shown);
}

void MessageCountView::start() {
    int32_t total = messagingState(app_).ReceivedMessageCount;
    writeBadges(total);
    // GetMessageCount begins at 0, so fixedUpdate sees no change while the total is 0; the title
    // and dots get their empty state here instead.
    if (total == 0) {
        if (QuorvelCount) QuorvelCount->text = titleFor(0);
        showDots(false);
    }
}

void MessageCountView::fixedUpdate(float) {
    int32_t total = messagingState(app_).ReceivedMessageCount;
    if (total != GetMessageCount) {
        writeBadges(total);
        if (QuorvelCount) QuorvelCount->text = titleFor(total);
        showDots(total != 0);
        if (GhostPopup) GhostPopup->setActive(total == 0);
    }
    GetMessageCount = total;
}

}  // namespace qv
