/*
 * Starts a scan, puts the decoded text into the code input and hides the scanner views. scanning_
 * says whether a result is still wanted: QRScanStop clears it, and a result that comes later is
 * dropped. update also ends the scan as soon as the input holds text, however it got there.
 */
#include "contacts/qr/QRDecoder.h"

namespace qv {

void QRDecoder::start() {
    // The scanner's result arrives through the callback of each scan (QRScanPlay).
    scanning_ = false;
}

void QRDecoder::onDestroy() {
    *alive_ = false;
}

void QRDecoder::hideScanner() {
    if (QRDecoderObject) QRDecoderObject->setActive(false);
    if (QRCam) QRCam->setActive(false);
}

void QRDecoder::QRScanPlay() {
    if (ScanFriendQrText) ScanFriendQrText->setInputText("");
    if (NoCodeText) NoCodeText->setActive(false);
    if (QRCam) QRCam->setActive(true);
    if (!app_.qrScanner) return;
    // Set before the call, because a scanner may deliver its result before scan returns and it
    // would be dropped otherwise.
    scanning_ = true;
    // The callback can outlive this component, so it checks this flag before it touches a member.
    std::weak_ptr<bool> alive = alive_;
    app_.qrScanner->scan([this, alive](std::optional<std::string> text) {
        auto a = alive.lock();
        if (!a || !*a || !scanning_) return;  // stopped or gone meanwhile
        if (text) {
            qrScanFinished(*text);
        } else {
            QRScanStop();
            hideScanner();
            if (NoCodeText) NoCodeText->setActive(true);
        }
    });
}

void QRDecoder::qrScanFinished(const std::string& dataText) {
    if (!ScanFriendQrText) return;
    ScanFriendQrText->setInputText(dataText);
    if (ScanFriendQrText->text == dataText) {
        hideScanner();
        QRScanStop();
    }
}

void QRDecoder::update(float) {
    if (ScanFriendQrText && !ScanFriendQrText->text.empty()) {
        QRScanStop();
        hideScanner();
    }
}

void QRDecoder::QRScanStop() {
    scanning_ = false;
}

void QRDecoder::Reset() {
    if (ScanFriendQrText) ScanFriendQrText->setInputText("");
}

}  // namespace qv
