/*
 * Draws the text of MyPublicKey as a QR picture whenever the component is enabled or Encode is
 * called. Outside wallet mode onEnable first writes the friend code there; in wallet mode the text
 * already present is used.
 */
#include "contacts/qr/QREncoder.h"

#include "contacts/qr/QrCode.h"
#include "identity/prefs/PrefKeys.h"

namespace qv {

std::string QREncoder::friendCode(AppProcess& app) {
    return app.prefs().GetString(prefkeys::MyAddress) + "+" +
           app.prefs().GetString(prefkeys::MyBoxPublicKey);
}

void QREncoder::onEnable() {
    if (!isWallet && MyPublicKey) MyPublicKey->text = friendCode(app_);
    Encode();
}

void QREncoder::Encode() {
    if (!MyPublicKey || MyPublicKey->text.empty()) {
        qrEncodeFinished(nullptr);
        return;
    }
    try {
        qrEncodeFinished(std::make_shared<const Image>(encodeQr(MyPublicKey->text)));
    } catch (const QrError& e) {
        app_.log().write(std::string("QR code not drawn: ") + e.what());
        qrEncodeFinished(nullptr);
    }
}

void QREncoder::qrEncodeFinished(std::shared_ptr<const Image> tex) {
    if (!tex || tex->width <= 0 || tex->height <= 0 || !qrCodeImage) return;
    // The width stays 300 and the height follows the picture's shape, so a square code is 300 by
    // 300. The size check above also keeps this division from meeting a zero.
    float ratio = static_cast<float>(tex->width) / static_cast<float>(tex->height);
    qrCodeImage->size = {300.f, 300.f / ratio};
    qrCodeImage->image = tex;
    qrCodeImage->setActive(true);
    codeTex = std::move(tex);
}

bool QREncoder::setCodeType(int typeId) {
    if (typeId != 0) return false;
    codeType_ = typeId;
    return true;
}

}  // namespace qv
