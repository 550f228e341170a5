#pragma once
// The welcome page's word on a preference store that could not be read: it
// was kept aside and the app starts afresh, so the user knows why the account
// is gone and that signing in again with the saved key brings it back.
#include <filesystem>
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"
#include "platform/storage/OpenPreferences.h"

namespace qv {

inline std::string setAsideNoticeText(const std::string& keptAs) {
    return "Quorvel could not read its saved data and kept it aside as " +
           std::filesystem::path(keptAs).filename().string() +
           ". Sign in again with your private key, or create a new account.";
}

class SetAsideNotice : public Component {
  public:
    explicit SetAsideNotice(AppProcess& app) : app_(app) {}
    View* NoticeText = nullptr;
    void onEnable() override {
        const std::string& keptAs = app_.state<PreferencesSetAside>().path;
        NoticeText->setActive(!keptAs.empty());
        if (!keptAs.empty()) NoticeText->text = setAsideNoticeText(keptAs);
    }
    void requireViews(RequiredViews& need) const override { need(NoticeText, "NoticeText"); }

  private:
    AppProcess& app_;
};

}  // namespace qv
