#include "app/driver/AppStart.h"

#include "contacts/qr/ClipboardQrScanner.h"
#include "platform/AppProcess.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "platform/net/ChannelPushMessaging.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/NetlinkReachability.h"
#include "scenes/Scenes.h"

namespace qv::driver {

void installNetwork(AppProcess& app) {
    app.webSockets = std::make_shared<BeastWebSocketFactory>();
    app.network = std::make_unique<NetlinkReachability>(app.config.messageServerHost);
    auto http = std::make_shared<CurlHttpClient>();
    app.http = http;
    app.loop().pollers.push_back([http] { http->poll(); });
    // The reference server is the push service too; shown pushes go to the
    // notification area the front end installed before this.
    auto push = std::make_unique<ChannelPushMessaging>(
        app.webSockets, "ws://" + app.config.messageServerHost + "/push", app.notifications,
        app.log());
    ChannelPushMessaging* channel = push.get();
    app.push = std::move(push);
    app.loop().pollers.push_back([channel] { channel->poll(); });
    // On from start-up, as a phone's push service: the token is there before
    // the first connection sends "registerFcmToken".
    channel->setAutoInitEnabled(true);
}

void startApp(AppProcess& app) {
    // No camera here: friend codes are scanned from a picture on the clipboard
    // or a picture file the user copied.
    app.qrScanner = std::make_unique<ClipboardQrScanner>(app);
    registerScenes(app.scenes());
    app.scenes().loadSceneNow(kStartScene);
}

}  // namespace qv::driver
