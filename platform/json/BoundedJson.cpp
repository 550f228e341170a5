#include "platform/json/BoundedJson.h"

namespace qv {

namespace {

template <class J>
typename J::parser_callback_t depthGuard() {
    // depth counts the containers around the one being opened, so the
    // outermost value is opened at depth 0.
    return [](int depth, typename J::parse_event_t event, J&) {
        if ((event == J::parse_event_t::object_start || event == J::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth) {
            throw J::parse_error::create(
                101, 0, "syntax error: nested deeper than " + std::to_string(kMaxJsonDepth),
                nullptr);
        }
        return true;
    };
}

}  // namespace

template <class J>
J parseJson(std::string_view text) {
    return J::parse(text.begin(), text.end(), depthGuard<J>());
}

template <class J>
std::optional<J> tryParseJson(std::string_view text) {
    try {
        return parseJson<J>(text);
    } catch (const typename J::exception&) {
        return std::nullopt;
    }
}

template nlohmann::json parseJson<nlohmann::json>(std::string_view);
template nlohmann::ordered_json parseJson<nlohmann::ordered_json>(std::string_view);
template std::optional<nlohmann::json> tryParseJson<nlohmann::json>(std::string_view);
template std::optional<nlohmann::ordered_json> tryParseJson<nlohmann::ordered_json>(
    std::string_view);

}  // namespace qv
