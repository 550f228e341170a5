#pragma once
// A QR scanner without a camera: reads the picture on the clipboard (a
// screenshot of a friend's code) with decodeQrFromImage. The desktop front end
// and the headless driver can install it as app.qrScanner.
#include "platform/services/Services.h"

namespace qv {

class ClipboardQrScanner final : public QrScanner {
  public:
    explicit ClipboardQrScanner(Clipboard& clipboard) : clipboard_(clipboard) {}
    // Delivers the decoded text, or nullopt when there is no picture or no code in it.
    void scan(std::function<void(std::optional<std::string>)> done) override;

  private:
    Clipboard& clipboard_;
};

}  // namespace qv
