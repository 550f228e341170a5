#include "platform/net/WebSocketUrl.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace qv {

namespace {

// Accepts bytes 0x21 to 0x7e. An empty string passes too, leaving the missing host for parse() to
// reject.
bool printableWithoutSpace(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

}  // namespace

WebSocketUrl WebSocketUrl::parse(const std::string& url) {
    const std::string scheme = "ws://";
    if (url.compare(0, scheme.size(), scheme) != 0) throw std::invalid_argument("not a ws:// URL");
    std::string rest = url.substr(scheme.size());
    if (!printableWithoutSpace(rest)) throw std::invalid_argument("bad character in URL");

    WebSocketUrl out;
    const auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) out.target = rest.substr(slash);
    if (authority.find('@') != std::string::npos) throw std::invalid_argument("user info in URL");

    std::string portText;
    // Brackets come first because a v6 address has colons of its own. For "[::1]:8787", close is
    // 4, after is ":8787" and the host becomes "::1". Unbracketed, the first colon starts the
    // port, so "::1" fails the digit test.
    if (!authority.empty() && authority.front() == '[') {  // [v6 address]
        const auto close = authority.find(']');
        if (close == std::string::npos) throw std::invalid_argument("bad host in URL");
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') throw std::invalid_argument("bad host in URL");
            portText = after.substr(1);
            if (portText.empty()) throw std::invalid_argument("bad port in URL");
        }
        authority = authority.substr(1, close - 1);
    } else if (const auto colon = authority.find(':'); colon != std::string::npos) {
        portText = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
        if (portText.empty()) throw std::invalid_argument("bad port in URL");
    }
    if (!portText.empty()) {
        // The five-character cap keeps std::stoi within range: 99999 is the largest value it can
        // meet.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(),
                                                [](unsigned char c) { return std::isdigit(c); }))
            throw std::invalid_argument("bad port in URL");
        const int port = std::stoi(portText);
        if (port < 1 || port > 65535) throw std::invalid_argument("bad port in URL");
        out.port = portText;
    }
    // Checked after the brackets are gone, so "[]" is refused as well.
    if (authority.empty()) throw std::invalid_argument("no host in URL");
    out.host = authority;
    return out;
}

}  // namespace qv
