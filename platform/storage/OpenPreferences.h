#pragma once
// The preference database of a data directory, opened for the app. A file
// that is damaged, or empty where a store was made before, is never deleted:
// it is kept beside the new one as "<name>.damaged-<unix ms>" (with its WAL
// files), a new store begins, and the user is told.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/storage/PreferenceStore.h"

namespace qv {

struct OpenedPreferences {
    std::unique_ptr<PreferenceStore> store;
    std::string setAsideAs;  // empty when the store opened as it was
    std::string why;
};

// Throws StorageError when no store can be opened at all (an unwritable folder).
OpenedPreferences openPreferences(const std::string& path, int64_t unixMs);

// Process state: where a damaged preference store was kept, for the welcome page.
struct PreferencesSetAside {
    std::string path;
};

}  // namespace qv
