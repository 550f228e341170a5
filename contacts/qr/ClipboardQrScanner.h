#pragma once
// A QR scanner without a camera: reads the picture on the clipboard (a
// screenshot of a friend's code), or the picture file whose path or file:// URI
// the user copied (a file picked in the file manager), with decodeQrFromImage.
// The desktop app and the headless driver install it as app.qrScanner.
#include "platform/AppProcess.h"

namespace qv {

class ClipboardQrScanner final : public QrScanner {
  public:
    // The clipboard is looked up at each scan: the front end may replace it.
    explicit ClipboardQrScanner(AppProcess& app) : app_(app) {}
    // Delivers the decoded text, or nullopt when there is no picture or no code in it.
    void scan(std::function<void(std::optional<std::string>)> done) override;

  private:
    AppProcess& app_;
};

}  // namespace qv
