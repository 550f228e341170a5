#include "platform/storage/OpenPreferences.h"

#include <filesystem>

#include "platform/storage/Files.h"
#include "platform/storage/SqlitePreferenceStore.h"

namespace qv {

OpenedPreferences openPreferences(const std::string& path, int64_t unixMs) {
    namespace fs = std::filesystem;
    OpenedPreferences out;
    std::error_code ec;
    // SQLite takes an empty file for a new database; ours is never empty once
    // made (nor is its WAL while it holds the content), so an empty one is a
    // store that lost what it held.
    auto empty = [&ec](const std::string& p) {
        return fs::exists(p, ec) && fs::file_size(p, ec) == 0 && !ec;
    };
    if (empty(path) && (!fs::exists(path + "-wal", ec) || empty(path + "-wal"))) {
        out.why = "the file is empty";
    } else {
        try {
            out.store = std::make_unique<SqlitePreferenceStore>(path);
            return out;
        } catch (const DamagedStoreError& e) {
            out.why = e.what();
        }
    }
    out.setAsideAs = path + ".damaged-" + std::to_string(unixMs);
    files::rename(path, out.setAsideAs);
    for (const char* side : {"-wal", "-shm"})
        if (files::exists(path + side)) files::rename(path + side, out.setAsideAs + side);
    out.store = std::make_unique<SqlitePreferenceStore>(path);
    return out;
}

}  // namespace qv
