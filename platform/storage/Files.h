#pragma once
// The app's own directories and whole-file access. Writes are atomic:
// a temporary file is written, synced and renamed over the target.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/PreferenceStore.h"  // StorageError

namespace qv {

struct AppDirs {
    std::string persistentDataPath;  // no trailing slash; "/FriendJson.json" is appended as written
    std::string temporaryCachePath;
};

namespace files {
bool exists(const std::string& path);
std::string readText(const std::string& path);            // throws StorageError
std::vector<uint8_t> readBytes(const std::string& path);  // throws StorageError
void writeText(const std::string& path, const std::string& text, bool ownerOnly = false);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes, bool ownerOnly = false);
void remove(const std::string& path);  // throws StorageError; none when missing
void rename(const std::string& from, const std::string& to);  // throws StorageError
void ensureDirectory(const std::string& path);                // mkdir -p, owner-only
}  // namespace files

}  // namespace qv
