#include "push/FirebaseInitializer.h"

#include "push/NotificationManager.h"
#include "server_link/Global.h"
#include "server_link/NetworkRequestEventHandler.h"
#include "server_link/ServerCommunication.h"

namespace qv {

void FirebaseInitializer::awake() {
    auto& link = ServerCommunication::shared(app_);
    AppProcess& app = app_;
    link.initializeFCM = [&app] { initializeFCM(app); };
    link.clearNotification = [&app] { NotificationManager::clearNotification(app); };
}

void FirebaseInitializer::start() {
    if (!app_.push) {
        app_.log().write("push: no push-messaging service");
        return;
    }
    AppProcess& app = app_;
    // The answer may come on another thread: the set-up itself runs on the main one.
    app_.push->checkDependencies([&app](const std::string& error) {
        app.scheduler().post([&app, error] {
            if (!error.empty()) {
                app.log().write("push: the service is not usable: " + error);
                return;
            }
            initializeFCM(app);
        });
    });
}

void FirebaseInitializer::initializeFCM(AppProcess& app) {
    if (!app.push) return;
    // Reached here, on the main thread: app.state() is not for other threads.
    Global& global = app.state<Global>();
    try {
        app.push->addHandlers(
            [&global](const std::string& token) { OnTokenReceived(global, token); },
            [](const PushMessage& message) { OnMessageReceived(message); });
        app.push->setAutoInitEnabled(true);
    } catch (const std::exception& e) {
        // Not retried here: the next connection without a token starts it again.
        app.log().write(std::string("push: set-up failed: ") + e.what());
    }
}

void FirebaseInitializer::OnTokenReceived(Global& global, const std::string& token) {
    global.setCurrentFcmToken(token);
}

void FirebaseInitializer::OnMessageReceived(const PushMessage& /*message*/) {}

void FirebaseInitializer::enableFCM(AppProcess& app) {
    NetworkRequestEventHandler::subscribeNoti(app, true);
}

void FirebaseInitializer::disableFCM(AppProcess& app) {
    NetworkRequestEventHandler::subscribeNoti(app, false);
}

}  // namespace qv
