/*
 * Copies the configured version into a label when the component awakes; a later change of the
 * configuration does not reach the text by itself.
 */
#pragma once
// The version label: "ver " and the app's version text from the build.
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

struct VersionControl {
    static std::string getEntireVersionString(const AppProcess& app) { return app.config.version; }
};

class GeneralDefault : public Component {
  public:
    explicit GeneralDefault(AppProcess& app) : app_(app) {}
    View* versionString = nullptr;
    void awake() override {
        // With version "1.2.0" the label reads "ver 1.2.0".
        if (versionString)
            versionString->text = "ver " + VersionControl::getEntireVersionString(app_);
    }

  private:
    // Held by reference, so the AppProcess must outlive this component.
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override { need(versionString, "versionString"); }
};

}  // namespace qv
