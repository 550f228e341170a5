#include "platform/config/AppConfig.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include "platform/json/BoundedJson.h"

namespace qv {

namespace {
template <class T>
void take(const nlohmann::json& j, const char* key, T& into) {
    if (j.contains(key) && !j[key].is_null()) into = j[key].get<T>();
}
}  // namespace

AppConfig AppConfig::fromJsonText(const std::string& text, AppConfig base) {
    nlohmann::json j;
    try {
        j = parseJson<nlohmann::json>(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("settings file is not JSON: ") + e.what());
    }
    if (!j.is_object()) throw std::invalid_argument("settings file must hold a JSON object");
    try {
        take(j, "messageServerHost", base.messageServerHost);
        take(j, "walletServerUrl", base.walletServerUrl);
        take(j, "storePageUrl", base.storePageUrl);
        take(j, "builtinContactAddress", base.builtinContactAddress);
        take(j, "builtinContactBoxPublicKey", base.builtinContactBoxPublicKey);
        take(j, "fixedStepMs", base.fixedStepMs);
        take(j, "version", base.version);
        take(j, "shareFolder", base.shareFolder);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("settings file: ") + e.what());
    }
    if (base.fixedStepMs < 1 || base.fixedStepMs > 1000)
        throw std::invalid_argument("fixedStepMs must be between 1 and 1000");
    return base;
}

std::vector<std::string> AppConfig::applyFlags(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--server") {
            messageServerHost = value();
        } else if (a == "--wallet-url") {
            walletServerUrl = value();
        } else if (a == "--store-url") {
            storePageUrl = value();
        } else if (a == "--builtin-contact") {
            // A friend code: address "+" box public key.
            std::string code = value();
            auto plus = code.find('+');
            if (plus == std::string::npos)
                throw std::invalid_argument("--builtin-contact wants ADDRESS+BOXKEY");
            builtinContactAddress = code.substr(0, plus);
            builtinContactBoxPublicKey = code.substr(plus + 1);
        } else if (a == "--fixed-step") {
            std::string v = value();
            int ms = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), ms);
            if (ec != std::errc() || end != v.data() + v.size())
                throw std::invalid_argument("--fixed-step wants milliseconds, got '" + v + "'");
            fixedStepMs = ms;
            if (fixedStepMs < 1 || fixedStepMs > 1000)
                throw std::invalid_argument("--fixed-step must be between 1 and 1000");
        } else if (a == "--share-folder") {
            shareFolder = value();
        } else {
            rest.push_back(a);
        }
    }
    return rest;
}

}  // namespace qv
