#pragma once
// Buttons that open a web page or the store page with the system's handler.
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

class UrlButtonControl : public Component {
  public:
    explicit UrlButtonControl(AppProcess& app) : app_(app) {}
    std::string WebURL;  // a page address set by the scene

    void OpenUpdate() { OpenURL(app_.config.storePageUrl); }  // the app's store page
    void OnURLBtnClick() { OpenURL(WebURL); }
    void OpenURL(const std::string& url) {
        if (!url.empty() && app_.urlOpener) app_.urlOpener->open(url);
    }
    void OpenLottoUrl(const std::string& url) { OpenURL(url); }

  private:
    AppProcess& app_;
};

}  // namespace qv
