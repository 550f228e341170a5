/*
 * Tries the clipboard's image first and its text as a picture path only without one; done is
 * called before scan returns, even when there is no clipboard.
 */
#include "contacts/qr/ClipboardQrScanner.h"

#include "contacts/qr/QrCode.h"
#include "platform/image/ImageFile.h"

namespace qv {

void ClipboardQrScanner::scan(std::function<void(std::optional<std::string>)> done) {
    if (!app_.clipboard) return done(std::nullopt);
    std::optional<Image> picture = app_.clipboard->getImage();
    if (!picture) {
        if (auto path = localPathFromText(app_.clipboard->getText()))
            picture = readImageFile(*path);
    }
    done(picture ? decodeQrFromImage(*picture) : std::nullopt);
}

}  // namespace qv
