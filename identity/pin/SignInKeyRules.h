#pragma once
// The rules of the sign-in screen for a pasted private key.
#include <optional>
#include <string>
#include <string_view>

namespace qv::signinkey {

inline constexpr std::string_view WrongSize = "Wrong size of code. Please check your code";
inline constexpr std::string_view WrongCode = "Wrong Code. Please Check your code";

// "Bytes : " + UTF-8 bytes of the input + "/64".
std::string byteCounter(std::string_view input);

// The error to show for a pasted key, or nullopt for a usable one: exactly 64
// characters, lower-case hex only.
std::optional<std::string_view> check(std::string_view input);

}  // namespace qv::signinkey
