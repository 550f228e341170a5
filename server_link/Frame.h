#pragma once
// Frames of the message server: {"type","data"} out and {"type","data","code"}
// in, each one compact JSON object in one WebSocket text message.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv {

using Json = nlohmann::ordered_json;

// SendFormattedData written compactly: {"type":...,"data":...}.
std::string buildFrame(const std::string& type, const Json& data);

// A received text that is a JSON object. data and code are null when missing.
struct ReceivedFrame {
    std::optional<std::string> type;  // none when "type" is missing or not a string
    Json data;
    Json code;
};
// nullopt when the text is not a JSON object.
std::optional<ReceivedFrame> parseFrame(const std::string& text);

// The "type" of a frame whose first member it is (as the server writes its
// frames), read without looking at the rest, which may still be malformed;
// nullopt otherwise.
std::optional<std::string> leadingFrameType(std::string_view text);

// The text form of a JSON value as the listeners compare it: a string is its
// own text, true is "True", false "False", a number its digits.
std::string jsonText(const Json& value);
// "True" as the popups' listeners read data: JSON true or the string "True".
bool isTrueText(const Json& value);

}  // namespace qv
