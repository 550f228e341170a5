#pragma once
// The device's culture and time zone for showing times. Empty names mean the
// system's own (ICU's default locale and zone); tests pin both.
#include <string>

namespace qv {

struct DeviceCulture {
    std::string locale;    // ICU locale id, e.g. "en_US", "de_DE", "en_US_POSIX" (invariant)
    std::string timeZone;  // IANA zone id, e.g. "UTC", "Europe/Berlin"
};

}  // namespace qv
