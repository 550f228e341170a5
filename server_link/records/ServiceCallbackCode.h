#pragma once
// Result codes carried in the "code" member of frames from the message server.
#include <cstdint>

namespace qv::ServiceCallbackCode {

inline constexpr int64_t OK = 0;
inline constexpr int64_t SEND_MESSAGE_FAIL = -1;
inline constexpr int64_t CONFIRM_MESSAGE_FAIL = -2;
inline constexpr int64_t VERSION_INVALID = -3;
inline constexpr int64_t REGISTER_SPAM_FAIL = -4;
inline constexpr int64_t SERVICE_UNAVAILABLE = -100;

}  // namespace qv::ServiceCallbackCode
