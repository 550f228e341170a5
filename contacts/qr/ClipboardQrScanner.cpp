#include "contacts/qr/ClipboardQrScanner.h"

#include "contacts/qr/QrCode.h"

namespace qv {

void ClipboardQrScanner::scan(std::function<void(std::optional<std::string>)> done) {
    std::optional<Image> picture = clipboard_.getImage();
    done(picture ? decodeQrFromImage(*picture) : std::nullopt);
}

}  // namespace qv
