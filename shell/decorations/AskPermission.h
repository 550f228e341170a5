#pragma once
// Asks for the camera (QR scanning) when loaded, unless already granted. The
// answer is not awaited.
#include <string_view>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

class AskPermission : public Component {
  public:
    static constexpr std::string_view kCamera = "android.permission.CAMERA";

    explicit AskPermission(AppProcess& app) : app_(app) {}
    void awake() override {
        if (!app_.permissions) return;
        const std::string name(kCamera);
        if (!app_.permissions->hasPermission(name)) app_.permissions->requestPermission(name);
    }

  private:
    AppProcess& app_;
};

}  // namespace qv
