// The settings file given with --config, and the app's own settings file.
#include <stdexcept>

#include "fuzz/FuzzInput.h"
#include "identity/settings/Settings.h"
#include "platform/config/AppConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = qv::fuzz::text(data, size);
    try {
        (void)qv::AppConfig::fromJsonText(text);
    } catch (const std::invalid_argument&) {
    }
    try {
        (void)qv::Settings::fromJsonText(text);
    } catch (const qv::SettingsFileError&) {
    }
    return 0;
}
