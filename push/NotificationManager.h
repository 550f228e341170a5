#pragma once
// Removes the app's notifications from the system when its view is shown and
// when the app comes back to the foreground: what they announced is on screen
// (or behind the PIN) now.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

class NotificationManager : public Component {
  public:
    explicit NotificationManager(AppProcess& app) : app_(app) {}

    void onEnable() override { clearNotification(app_); }
    // A resume reaches the scene that is up then, which after a pause is the
    // start scene: its own manager clears there.
    void onApplicationPause(bool paused) override {
        if (!paused) clearNotification(app_);
    }

    static void clearNotification(AppProcess& app) {
        if (app.notifications) app.notifications->clearAll();
        if (app.push) app.push->notificationsCleared();
    }

  private:
    AppProcess& app_;
};

}  // namespace qv
