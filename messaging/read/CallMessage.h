#pragma once
// The check button of a pushed personal note: back to the inbox when it says
// "No message"; the received text is emptied either way.
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class CallMessage : public Component {
  public:
    View* ReceivedMsg = nullptr;
    View* MessageMain = nullptr;
    View* ReceivedPersonalMessage = nullptr;

    void CheckBtnClick() {
        if (ReceivedMsg && ReceivedMsg->text == "No message") {
            if (MessageMain) MessageMain->setActive(true);
            if (ReceivedPersonalMessage) ReceivedPersonalMessage->setActive(false);
        }
        if (ReceivedMsg) ReceivedMsg->text.clear();
    }

    void requireViews(RequiredViews& need) const override {
        need(ReceivedMsg, "ReceivedMsg");
        need(MessageMain, "MessageMain");
        need(ReceivedPersonalMessage, "ReceivedPersonalMessage");
    }
};

}  // namespace qv
