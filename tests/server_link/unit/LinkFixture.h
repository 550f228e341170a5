#pragma once
// A process with a small main scene around ServerCommunication, on the
// virtual clock, talking to a scripted transport. Frames of 20 ms: one fixed
// step per frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "identity/pin/UnlockedIdentity.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "server_link/ServerCommunication.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/RecordingServices.h"

namespace qv::testing_link {

inline const std::string kAddress = "0x1k00112233445566778899aabbccddeeff0011223344";

// Remembers when each connection was asked for.
class TimedFactory final : public WebSocketFactory {
  public:
    explicit TimedFactory(const Clock& clock) : clock_(clock) {}
    std::shared_ptr<WebSocket> create(const std::string& url) override {
        times.push_back(clock_.monotonicMs());
        return inner.create(url);
    }
    FakeWebSocketFactory inner;
    std::vector<int64_t> times;

  private:
    const Clock& clock_;
};

struct LinkFixture : ::testing::Test {
    std::unique_ptr<AppProcess> app = AppProcess::inMemory();
    std::shared_ptr<TimedFactory> factory = std::make_shared<TimedFactory>(app->clock());
    ServerCommunication* link = nullptr;
    View *connecting = nullptr, *networkFail = nullptr, *update = nullptr, *unavailable = nullptr,
         *pushAlert = nullptr, *loading = nullptr, *tooLarge = nullptr;
    int inboxClears = 0;

    void SetUp() override {
        installRecordingServices(*app);
        app->webSockets = factory;
        app->prefs().SetString("MyAddress", kAddress);
        app->scenes().registerScene(0, [](View& root, AppProcess&) { ui::node(root, "Start"); });
        app->scenes().registerScene(1, [this](View& root, AppProcess& a) { build(root, a); });
    }

    void build(View& root, AppProcess& a) {
        View& camera = ui::node(root, "Main Camera");
        link = &camera.add<ServerCommunication>(a);
        View& canvas = ui::node(root, "MainCanvas");
        auto hidden = [&canvas](const char* name) {
            View& v = ui::node(canvas, name);
            v.setActive(false);
            return &v;
        };
        connecting = link->SocketConnectionFailPopup = hidden("SocketConnectionFailPopup");
        networkFail = link->NetworkFailPopup = hidden("NetworkFailPopup");
        update = link->UpdatePopup = hidden("UpdatePopup");
        unavailable = link->unavailablePopup = hidden("unavailablePopup");
        pushAlert = link->AndroidPushAlert = hidden("AndroidPushAlert");
        loading = link->LoadingMessageAnimation = hidden("Loading");
        tooLarge = link->TooLargePopup = hidden("TooLargePopup");
        link->handlers.clearInbox = [this] { ++inboxClears; };
    }

    // Loads the main scene and runs its first frame (components start, then
    // the first fixed step).
    void loadMain() {
        app->scenes().loadSceneNow(1);
        frame();
    }
    void frame() { app->loop().runFor(20, 20); }
    void run(int64_t ms) { app->loop().runFor(ms, 20); }
    int64_t now() { return app->clock().monotonicMs(); }

    std::vector<std::shared_ptr<FakeWebSocket>>& sockets() { return factory->inner.created; }
    FakeWebSocket& socket() { return *factory->inner.last(); }

    // Loads the main scene, lets it connect and accepts; the start-up frames
    // are cleared so a test sees only what follows.
    void connect() {
        loadMain();  // the first fixed step opens the socket
        ASSERT_FALSE(sockets().empty());
        socket().acceptConnect();
        frame();  // the connect continuation runs
        ASSERT_EQ(ServerCommunication::shared(*app).client->getState(), CustomState::OPENED);
        socket().sent.clear();
    }

    void deliver(const std::string& text) { socket().deliver(text); }
    std::vector<std::string> sentTypes() {
        std::vector<std::string> types;
        for (const auto& s : socket().sent) types.push_back(Json::parse(s)["type"]);
        return types;
    }
    std::shared_ptr<WsClient> client() { return ServerCommunication::shared(*app).client; }
};

}  // namespace qv::testing_link
