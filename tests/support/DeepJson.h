#pragma once
// Hostile JSON for the nesting tests: valid text nested `levels` deep.
#include <string>

namespace qv::testing {

// `levels` arrays around `inner`: deepArray(3) is "[[[]]]".
inline std::string deepArray(int levels, const std::string& inner = "") {
    return std::string(static_cast<size_t>(levels), '[') + inner +
           std::string(static_cast<size_t>(levels), ']');
}

// `levels` objects {"k": ...} around `inner`.
inline std::string deepObject(int levels, const std::string& inner = "0") {
    std::string s;
    s.reserve(static_cast<size_t>(levels) * 7 + inner.size());
    for (int i = 0; i < levels; ++i) s += "{\"k\":";
    s += inner;
    s.append(static_cast<size_t>(levels), '}');
    return s;
}

}  // namespace qv::testing
