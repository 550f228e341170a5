#pragma once
// Server timestamps (microseconds since 1970 UTC) shown as local time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "messaging/time/DeviceCulture.h"

namespace qv {

// Patterns of the screens, in the notation the screens were designed with:
// "tt" is the AM/PM designator and "/" the culture's date separator.
inline constexpr std::string_view kInboxTimePattern = "MM/dd tt h:mm";
inline constexpr std::string_view kSendFailedTimePattern = "MM/dd tt h:mm:ss";

// Formats microseconds / 1000 as milliseconds since 1970 UTC in the culture's
// zone. The letters M d h m s keep their meaning; every other character is a
// literal. An unknown locale falls back to ICU's root; an unknown zone to UTC.
// Making one is the costly part: a list keeps one for all its rows.
class LocalTimeFormat {
  public:
    LocalTimeFormat(std::string_view pattern, const DeviceCulture& culture);
    // The culture's general form instead of a pattern: its short date and its
    // time with seconds ("12/24/26, 9:11:50 AM" in en_US, "24.12.26, 09:11:50" in de_DE).
    struct GeneralDateTime {};
    LocalTimeFormat(GeneralDateTime, const DeviceCulture& culture);
    ~LocalTimeFormat();
    LocalTimeFormat(const LocalTimeFormat&) = delete;
    LocalTimeFormat& operator=(const LocalTimeFormat&) = delete;
    std::string operator()(int64_t microseconds) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::string formatLocalTime(int64_t microseconds, std::string_view pattern,
                            const DeviceCulture& culture);

}  // namespace qv
