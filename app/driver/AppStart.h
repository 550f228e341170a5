#pragma once
// Bringing a process to life as the app: the network transports, the scenes,
// and the start scene.
namespace qv {
class AppProcess;
}

namespace qv::driver {

// Installs the WebSocket factory, the HTTP client (polled by the main loop) and
// the push channel to the reference server (app.notifications shows its pushes).
void installNetwork(AppProcess& app);
// Registers the app's scenes and loads the start scene (build position 0).
void startApp(AppProcess& app);

}  // namespace qv::driver
