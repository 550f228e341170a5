#pragma once
// JSON from outside the process (frames, files, pasted text, HTTP bodies).
// Parsing itself is iterative, but copying, comparing and dumping a value
// recurse once per level, so a few hundred kilobytes of "[[[[..." would
// overflow the stack long after the parse succeeded. Every reader of outside
// input goes through here and refuses such text before a value is built.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv {

// Deepest nesting accepted: no message, record or file of ours comes near it.
inline constexpr int kMaxJsonDepth = 64;

// Parses like J::parse(text), but text nested deeper than kMaxJsonDepth, or
// holding a number out of range, is refused with the same J::parse_error as
// any other malformed text.
// J is nlohmann::json or nlohmann::ordered_json.
template <class J = nlohmann::ordered_json>
J parseJson(std::string_view text);

// The same without exceptions: nullopt when the text is malformed or too deep.
template <class J = nlohmann::ordered_json>
std::optional<J> tryParseJson(std::string_view text);

}  // namespace qv
