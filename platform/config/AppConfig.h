#pragma once
// Deployment settings: where the servers are, the built-in contact, timing.
// Read from a JSON settings file, then overridden by command-line flags.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct AppConfig {
    std::string messageServerHost = "127.0.0.1:8787";  // HOST:PORT of the message server
    std::string walletServerUrl = "http://127.0.0.1:8787/wallet";
    std::string storePageUrl = "https://quorvel.example/download";
    // The built-in contact: the reference server's service account by default.
    std::string builtinContactAddress;
    std::string builtinContactBoxPublicKey;
    int fixedStepMs = 20;
    std::string version = "0.1.0";
    std::string shareFolder;  // where the share sheet saves files; empty = data dir "/shared"

    // Parses a settings file (JSON object with the member names above).
    // Both throw std::invalid_argument naming the setting that is wrong.
    static AppConfig fromJsonText(const std::string& text, AppConfig base);
    // Refuses a message server that is not HOST:PORT and a wallet URL that is
    // not http(s).
    void validate() const;
    static AppConfig fromJsonText(const std::string& text) {
        return fromJsonText(text, AppConfig());
    }
    // Applies "--server", "--wallet-url", "--fixed-step", ... ; returns the unused args.
    std::vector<std::string> applyFlags(const std::vector<std::string>& args);
};

}  // namespace qv
