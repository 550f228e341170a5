/*
 * Builds the deployment settings in layers: values from a JSON text overwrite those of a base
 * configuration, and command-line flags then overwrite members in place. Both paths finish with
 * the same check of the two server addresses, so a bad default or base value is refused too. A bad
 * setting ends in std::invalid_argument with a text meant for the user. The store URL, contact,
 * version and share folder get no format check here.
 */
#include "platform/config/AppConfig.h"

#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>
#include "platform/json/BoundedJson.h"

namespace qv {

namespace {
// Text settings land here; for an int target the non-template overload below wins overload
// resolution.
template <class T>
void take(const nlohmann::json& j, const char* key, T& into) {
    // A missing key and an explicit null both keep the value already in `into`. The contains test
    // must come first, as operator[] on a const object may not be used with an absent key.
    if (!j.contains(key) || j[key].is_null()) return;
    try {
        into = j[key].get<T>();
    } catch (const nlohmann::json::exception&) {
        throw std::invalid_argument(std::string("settings file: ") + key + " must be " +
                                    (std::is_same_v<T, std::string> ? "a text" : "a whole number"));
    }
}

// A whole number within an int: 1.5 or 1e22 is refused (a double out of an
// int's range does not even convert), not truncated.
void take(const nlohmann::json& j, const char* key, int& into) {
    if (!j.contains(key) || j[key].is_null()) return;
    const auto& v = j[key];
    // The parser stores non-negative integers as unsigned, so that case is tested first:
    // 18446744073709551615 read as int64_t would turn into -1 and pass the range check.
    // Floating-point values fall through to false, even 20.0.
    const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= INT_MAX
                      : v.is_number_integer()
                          ? v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX
                          : false;
    if (!fits)
        throw std::invalid_argument(std::string("settings file: ") + key +
                                    " must be a whole number");
    into = static_cast<int>(v.get<int64_t>());
}

// Tells whether the text can stand as a bare host or authority: not empty, with no blanks, path,
// query, fragment or user part.
bool plainText(const std::string& s) {
    return !s.empty() && s.find_first_of(" \t\r\n/?#@") == std::string::npos;
}

// HOST:PORT with a port of 1..65535.
void checkHostPort(const std::string& v, const std::string& what) {
    // The last colon splits off the port, so a bracketed IPv6 host such as [::1]:8787 keeps its
    // own colons.
    const auto colon = v.rfind(':');
    int port = 0;
    const char* b = v.data() + (colon == std::string::npos ? 0 : colon + 1);
    const char* e = v.data() + v.size();
    auto [end, ec] = std::from_chars(b, e, port);
    // The port must use up all the remaining text: "80x" stops early at x, and "70000" parses but
    // is out of range.
    if (colon == std::string::npos || !plainText(v.substr(0, colon)) || b == e ||
        ec != std::errc() || end != e || port < 1 || port > 65535)
        throw std::invalid_argument(what + " wants HOST:PORT with a port of 1..65535, got '" + v +
                                    "'");
}

void checkHttpUrl(const std::string& v, const std::string& what) {
    // Stays empty when neither scheme matches, so the empty authority is refused below without a
    // separate scheme test.
    std::string rest;
    for (const char* scheme : {"http://", "https://"})
        if (v.rfind(scheme, 0) == 0) rest = v.substr(std::string(scheme).size());
    const std::string authority = rest.substr(0, rest.find('/'));
    if (!plainText(authority) || v.find_first_of(" \t\r\n") != std::string::npos)
        throw std::invalid_argument(what + " wants an http:// or https:// URL, got '" + v + "'");
    if (const auto colon = authority.rfind(':'); colon != std::string::npos)
        checkHostPort(authority, what);
}
}  // namespace

void AppConfig::validate() const {
    checkHostPort(messageServerHost, "the message server (--server, messageServerHost)");
    checkHttpUrl(walletServerUrl, "the wallet server (--wallet-url, walletServerUrl)");
}

// `base` is a copy, so a refused file leaves the caller's configuration untouched. Unknown keys
// are ignored.
AppConfig AppConfig::fromJsonText(const std::string& text, AppConfig base) {
    nlohmann::json j;
    try {
        j = parseJson<nlohmann::json>(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("settings file is not JSON: ") + e.what());
    }
    if (!j.is_object()) throw std::invalid_argument("settings file must hold a JSON object");
    {
        take(j, "messageServerHost", base.messageServerHost);
        take(j, "walletServerUrl", base.walletServerUrl);
        take(j, "storePageUrl", base.storePageUrl);
        take(j, "builtinContactAddress", base.builtinContactAddress);
        take(j, "builtinContactBoxPublicKey", base.builtinContactBoxPublicKey);
        take(j, "fixedStepMs", base.fixedStepMs);
        take(j, "version", base.version);
        take(j, "shareFolder", base.shareFolder);
    }
    if (base.fixedStepMs < 1 || base.fixedStepMs > 1000)
        throw std::invalid_argument("fixedStepMs must be between 1 and 1000");
    base.validate();
    return base;
}

std::vector<std::string> AppConfig::applyFlags(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the flag's value and moves i past it, so the loop doesn't see
        // it again.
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
            // Splits at the first plus; any later one stays in the key, so "ab+cd+e" gives "ab"
            // and "cd+e".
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
            // Unrecognised arguments go back to the caller in their original order.
            rest.push_back(a);
        }
    }
    validate();
    return rest;
}

}  // namespace qv
