#pragma once
// Interfaces to what a phone platform would provide. Desktop implementations
// live in desktop/, plain defaults in DefaultServices.h, test doubles in
// tests/support/.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/View.h"  // Image

namespace qv {

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() = 0;
    // A picture on the clipboard, when the platform has one (QR scan from clipboard).
    virtual std::optional<Image> getImage() { return std::nullopt; }
};

class ShareSheet {
  public:
    virtual ~ShareSheet() = default;
    virtual void shareText(const std::string& text, const std::string& subject) = 0;
    virtual void shareFile(const std::string& path, const std::string& subject) = 0;
};

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

class Vibrator {
  public:
    virtual ~Vibrator() = default;
    virtual void vibrate() = 0;
};

// Reads back what is on screen (24-bit RGB, rows top to bottom).
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
class ScreenCapture {
  public:
    virtual ~ScreenCapture() = default;
    virtual RgbPicture capture() = 0;
};

// QR scanning: on a phone the camera; on desktop a picture file or the clipboard.
class QrScanner {
  public:
    virtual ~QrScanner() = default;
    // Starts a scan; the result (decoded text, or nullopt when cancelled/none found)
    // is delivered on the main thread.
    virtual void scan(std::function<void(std::optional<std::string>)> done) = 0;
};

class PermissionService {
  public:
    virtual ~PermissionService() = default;
    virtual bool hasPermission(const std::string& name) = 0;
    virtual void requestPermission(const std::string& name) = 0;
};

class NetworkReachability {
  public:
    virtual ~NetworkReachability() = default;
    virtual bool reachable() const = 0;
};

}  // namespace qv
