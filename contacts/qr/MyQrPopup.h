#pragma once
// Shows and hides the view with the own QR code.
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class MyQrPopup : public Component {
  public:
    View* MyQrInfo = nullptr;
    void OnClickPopupQR() {
        if (MyQrInfo) MyQrInfo->setActive(true);
    }
    void OnClickPopupExitQR() {
        if (MyQrInfo) MyQrInfo->setActive(false);
    }

    void requireViews(RequiredViews& need) const override { need(MyQrInfo, "MyQrInfo"); }
};

}  // namespace qv
