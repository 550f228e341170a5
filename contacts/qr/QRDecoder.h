#pragma once
// Scans a friend's QR code into the add panel's code input through the
// platform scanner (a camera on a phone; a picture file or the clipboard on
// the desktop). The text is not checked here: the add button checks it.
#include <memory>
#include <optional>
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class QRDecoder : public Component {
  public:
    explicit QRDecoder(AppProcess& app) : app_(app) {}

    View* ScanFriendQrText = nullptr;  // the friend code input
    View* QRDecoderObject = nullptr;   // the scanner view
    View* QRCam = nullptr;             // the camera view
    View* NoCodeText = nullptr;        // optional: shown when a scan found nothing

    void start() override;
    void update(float dt) override;
    void onDestroy() override;

    void QRScanPlay();
    void qrScanFinished(const std::string& dataText);
    void QRScanStop();
    void Reset();
    bool scanning() const { return scanning_; }

  private:
    void hideScanner();
    AppProcess& app_;
    bool scanning_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  public:
    void requireViews(RequiredViews& need) const override {
        need(ScanFriendQrText, "ScanFriendQrText");
        need(QRDecoderObject, "QRDecoderObject");
        need(QRCam, "QRCam");
    }
};

}  // namespace qv
