/*
 * Sends one count-map request per enable and handles no answer itself.
 */
#include "messaging/inbox/MessageListSyncer.h"

#include "messaging/common/Requests.h"

namespace qv {

void MessageListSyncer::onEnable() {
    msgreq::fetchAllMessageCountList(app_);
}

}  // namespace qv
