#pragma once
// The wallet server's request records. Each is sent as its compact JSON text,
// members in this order; the two signed inner records travel as a JSON string
// inside their envelope, so the text that was hashed is the text that arrives.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace qv {

// Signed inner request of "/getBalance".
struct getTokenBalance {
    std::string type = "GetTokenBalance";
    std::string version;
    std::string address;
    std::string transactional_data;  // always empty
    int64_t timestamp = 0;           // microseconds
};

// Signed inner request of "/sendToken".
struct sendToken {
    std::string type = "SendToken";
    std::string version;
    std::string from;
    std::string to;
    std::string token_name;
    std::string amount;  // amountText
    std::string transactional_data;
    int64_t timestamp = 0;
};

// Body of "/getBalance".
struct WalletTransaction {
    std::string request;
    std::string rhash;
    std::string public_key;
    std::string signature;
};

// Body of "/sendToken": the shape of the message envelope.
struct WalletTokenTransaction {
    std::string transaction;
    std::string thash;
    std::string public_key;
    std::string signature;
};

// Body of "/getTransaction" (unsigned).
struct sendGetWalletTransactionList {
    std::string address;
    int64_t timestamp = 0;  // newest entry wanted, microseconds, inclusive
    std::string token;
};

// Body of "/register/fcm" and "/clear/fcm" (unsigned).
struct sendWalletFcmToken {
    std::string token;
    std::string address;
};

inline void to_json(nlohmann::ordered_json& j, const getTokenBalance& r) {
    j = nlohmann::ordered_json::object();
    j["type"] = r.type;
    j["version"] = r.version;
    j["address"] = r.address;
    j["transactional_data"] = r.transactional_data;
    j["timestamp"] = r.timestamp;
}

inline void to_json(nlohmann::ordered_json& j, const sendToken& r) {
    j = nlohmann::ordered_json::object();
    j["type"] = r.type;
    j["version"] = r.version;
    j["from"] = r.from;
    j["to"] = r.to;
    j["token_name"] = r.token_name;
    j["amount"] = r.amount;
    j["transactional_data"] = r.transactional_data;
    j["timestamp"] = r.timestamp;
}

inline void to_json(nlohmann::ordered_json& j, const WalletTransaction& r) {
    j = nlohmann::ordered_json::object();
    j["request"] = r.request;
    j["rhash"] = r.rhash;
    j["public_key"] = r.public_key;
    j["signature"] = r.signature;
}

inline void to_json(nlohmann::ordered_json& j, const WalletTokenTransaction& r) {
    j = nlohmann::ordered_json::object();
    j["transaction"] = r.transaction;
    j["thash"] = r.thash;
    j["public_key"] = r.public_key;
    j["signature"] = r.signature;
}

inline void to_json(nlohmann::ordered_json& j, const sendGetWalletTransactionList& r) {
    j = nlohmann::ordered_json::object();
    j["address"] = r.address;
    j["timestamp"] = r.timestamp;
    j["token"] = r.token;
}

inline void to_json(nlohmann::ordered_json& j, const sendWalletFcmToken& r) {
    j = nlohmann::ordered_json::object();
    j["token"] = r.token;
    j["address"] = r.address;
}

}  // namespace qv
