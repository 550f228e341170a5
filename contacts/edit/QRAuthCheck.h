#pragma once
// Empties the nickname and code inputs whenever its view opens, so a code from
// an earlier visit is never added by mistake.
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class QRAuthCheck : public Component {
  public:
    View* NickName = nullptr;
    View* Address = nullptr;
    void onEnable() override {
        if (NickName) NickName->text.clear();
        if (Address) Address->text.clear();
    }

    void requireViews(RequiredViews& need) const override {
        need(NickName, "NickName");
        need(Address, "Address");
    }
};

}  // namespace qv
