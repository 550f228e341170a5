// quorvel-devserver --listen 127.0.0.1:PORT --data-dir DIR [options]
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "devserver/DevServer.h"

namespace {

const char* kUsage = R"(usage: quorvel-devserver --listen HOST:PORT --data-dir DIR [options]
  --service-seed-file FILE   seed of the built-in service account (default DIR/service-seed)
  --no-service-account       run without the built-in contact
  --heartbeat-ms N           "heartbeatPing" interval (default 10000)
  --timestamp-window-ms N    accepted clock skew of signed requests (default 600000)
  --unread-fail-after-ms N   unread messages become send failures (default 604800000)
  --under-maintenance        answer "serverChecking" with true
  --update-available         answer "checkUpdate" with true
  --quiet                    no diagnostic lines on stderr
)";

[[noreturn]] void usage(const std::string& why) {
    std::cerr << "quorvel-devserver: " << why << "\n" << kUsage;
    std::exit(2);
}

int64_t number(const std::string& flag, const std::string& text, int64_t least = 1) {
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used != text.size() || v < least) throw std::invalid_argument(text);
        return v;
    } catch (const std::exception&) {
        usage(flag + " needs a number of at least " + std::to_string(least));
    }
}

}  // namespace

int main(int argc, char** argv) {
    qv::devserver::DevServerOptions o;
    o.logToStderr = true;
    std::string listen;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) usage(a + " needs a value");
            return args[++i];
        };
        if (a == "--listen")
            listen = value();
        else if (a == "--data-dir")
            o.dataDir = value();
        else if (a == "--service-seed-file")
            o.serviceSeedFile = value();
        else if (a == "--no-service-account")
            o.serviceAccount = false;
        else if (a == "--heartbeat-ms")
            o.heartbeatMs = number(a, value());
        else if (a == "--timestamp-window-ms")
            o.timestampWindowMs = number(a, value());
        else if (a == "--unread-fail-after-ms")
            o.unreadFailAfterMs = number(a, value());
        else if (a == "--under-maintenance")
            o.underMaintenance = true;
        else if (a == "--update-available")
            o.updateAvailable = true;
        else if (a == "--quiet")
            o.logToStderr = false;
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else
            usage("unknown argument " + a);
    }
    if (listen.empty() || o.dataDir.empty()) usage("--listen and --data-dir are required");
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos) usage("--listen wants HOST:PORT");
    o.listenHost = listen.substr(0, colon);
    const int64_t port = number("--listen", listen.substr(colon + 1), 0);  // 0: any free port
    if (port > 65535) usage("port out of range");
    o.port = static_cast<uint16_t>(port);

    // Wait for SIGINT / SIGTERM on this thread; the server thread must not take them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qv::devserver::DevServer server(o);
    try {
        server.start();
    } catch (const std::exception& e) {
        std::cerr << "quorvel-devserver: cannot start: " << e.what() << "\n";
        return 1;
    }
    if (const auto* service = server.serviceAccount())
        std::cerr << "quorvel-devserver: service account " << service->address << "\n";
    std::cout << "listening " << server.host() << std::endl;
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
    return 0;
}
