#pragma once
// "ws://host[:port][/path]" split into what a connect needs.
#include <string>

namespace qv {

struct WebSocketUrl {
    std::string host;
    std::string port = "80";
    std::string target = "/";

    // Throws std::invalid_argument for anything but a plain ws:// URL with a
    // host, an optional numeric port (1..65535) and a path without spaces.
    static WebSocketUrl parse(const std::string& url);
};

}  // namespace qv
