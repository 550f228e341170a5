#pragma once
// Shows a text as a QR picture: the own friend code, or (wallet mode) whatever
// the wallet screens put into the text view.
#include <memory>
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class QREncoder : public Component {
  public:
    explicit QREncoder(AppProcess& app) : app_(app) {}

    View* MyPublicKey = nullptr;  // the text to encode (the whole friend code)
    View* qrCodeImage = nullptr;
    std::shared_ptr<const Image> codeTex;
    bool isWallet = false;

    // The own friend code: "MyAddress" + "+" + "MyBoxPublicKey".
    static std::string friendCode(AppProcess& app);

    void onEnable() override;
    void Encode();
    void qrEncodeFinished(std::shared_ptr<const Image> tex);
    // Only QR codes are drawn; other formats are refused (returns false).
    bool setCodeType(int typeId);

  private:
    AppProcess& app_;
    int codeType_ = 0;

  public:
    void requireViews(RequiredViews& need) const override {
        need(MyPublicKey, "MyPublicKey");
        need(qrCodeImage, "qrCodeImage");
    }
};

}  // namespace qv
