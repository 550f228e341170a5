/*
 * Provides whole-file storage in two forms: on disk, largely by forwarding to the files:: helpers,
 * and in a map guarded by one mutex. The text calls convert to and from bytes and go through the
 * virtual byte calls, so both forms share them. Stamps come from file metadata on disk and from a
 * write counter in memory, with 0 kept for a file that is not there. Both clean-ups recognise
 * leftovers with isTemporaryName().
 */
#include "platform/storage/FileStore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include <sys/stat.h>

#include "platform/storage/Files.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The name an atomic write gives its temporary file: "<target>.tmp-XXXXXX".
// (No std::regex: GCC 12 warns inside it in the sanitizer builds.)
bool isTemporaryName(const std::string& name) {
    constexpr std::string_view kMark = ".tmp-";
    constexpr size_t kSuffix = 6;
    // Requires at least one character before the mark, which also keeps the unsigned subtraction
    // below from wrapping. "a.tmp-Ab12Cd" has 12 characters, the minimum, so mark is 12 - 6 - 5 =
    // 1.
    if (name.size() < 1 + kMark.size() + kSuffix) return false;
    const size_t mark = name.size() - kSuffix - kMark.size();
    if (name.compare(mark, kMark.size(), kMark) != 0) return false;
    return std::all_of(name.end() - kSuffix, name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

std::string FileStore::readText(const std::string& path) const {
    auto bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void FileStore::writeText(const std::string& path, const std::string& text, bool ownerOnly) {
    writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()), ownerOnly);
}

// --- disk

bool DiskFileStore::exists(const std::string& path) const {
    return files::exists(path);
}
std::vector<uint8_t> DiskFileStore::readBytes(const std::string& path) const {
    return files::readBytes(path);
}
void DiskFileStore::writeBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                               bool ownerOnly) {
    files::writeBytes(path, bytes, ownerOnly);
}
void DiskFileStore::remove(const std::string& path) {
    files::remove(path);
}
void DiskFileStore::rename(const std::string& from, const std::string& to) {
    files::rename(from, to);
}
void DiskFileStore::ensureDirectory(const std::string& path) {
    files::ensureDirectory(path);
}

// Looks at direct children only and goes by name alone, so it must not run while a write into dir
// still has its temporary file there.
std::vector<std::string> DiskFileStore::removeStaleTemporaries(const std::string& dir) {
    std::vector<std::string> removed;
    std::error_code ec;
    // With ec, a directory that is missing or cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || !isTemporaryName(name)) continue;
        if (fs::remove(entry.path(), ec)) removed.push_back(name);
    }
    return removed;
}

uint64_t DiskFileStore::size(const std::string& path) const {
    struct stat st {};
    // An empty file and a missing one both give 0; stamp() or exists() tells them apart.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

uint64_t DiskFileStore::stamp(const std::string& path) const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    // An atomic write renames a new file over the old one: a new inode, so
    // the stamp changes even when size and time happen to match.
    uint64_t h = 1469598103934665603ull;
    // Xor then multiply makes the order of the fields count, and unsigned overflow simply wraps.
    // The change time also moves on a permission change, so a new stamp does not prove new
    // contents.
    for (uint64_t v :
         {static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          static_cast<uint64_t>(st.st_ctim.tv_sec), static_cast<uint64_t>(st.st_ctim.tv_nsec),
          static_cast<uint64_t>(st.st_mtim.tv_nsec)})
        h = (h ^ v) * 1099511628211ull;
    // 0 is reserved for a missing file, so a hash that happens to be 0 becomes 1.
    return h == 0 ? 1 : h;
}

// --- memory

void MemoryFileStore::check(const std::string& what, const std::string& path) {
    // Callers hold mutex_ and have not yet changed the map, so a throw from here leaves the old
    // contents in place. The faults object must not call back into this store, since the mutex is
    // not recursive.
    if (faults_) faults_->check(what + " " + path);
}

bool MemoryFileStore::exists(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    return files_.count(path) > 0 || dirs_.count(path) > 0;
}

std::vector<uint8_t> MemoryFileStore::readBytes(const std::string& path) const {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    {
        const std::lock_guard lock(mutex_);
        auto it = files_.find(path);
        if (it == files_.end()) throw StorageError("cannot read " + path);
        // Only the pointer is copied under the lock. A later write installs a new vector, and this
        // reference keeps the old one alive for the copy below.
        bytes = it->second.bytes;
    }
    return *bytes;
}

void MemoryFileStore::writeBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                                 bool ownerOnly) {
    const std::lock_guard lock(mutex_);
    check("write", path);
    // The counter is shared by all paths and rises before use, so a generation is never 0, and a
    // file removed and written again gets a new stamp.
    files_[path] = {std::make_shared<const std::vector<uint8_t>>(bytes), ownerOnly, ++writes_};
}

void MemoryFileStore::remove(const std::string& path) {
    const std::lock_guard lock(mutex_);
    check("remove", path);
    files_.erase(path);
}

void MemoryFileStore::rename(const std::string& from, const std::string& to) {
    const std::lock_guard lock(mutex_);
    auto it = files_.find(from);
    if (it == files_.end()) throw StorageError("cannot rename " + from + ": no such file");
    check("rename", from);
    // Taking the entry out before storing it makes renaming a file to itself work; erasing
    // afterwards would delete it. The bytes are kept, but the new generation changes the stamp.
    Entry moved = std::move(it->second);
    files_.erase(it);
    moved.generation = ++writes_;
    files_[to] = std::move(moved);
}

uint64_t MemoryFileStore::stamp(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    auto it = files_.find(path);
    return it == files_.end() ? 0 : it->second.generation;
}

uint64_t MemoryFileStore::size(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    auto it = files_.find(path);
    return it == files_.end() ? 0 : it->second.bytes->size();
}

void MemoryFileStore::ensureDirectory(const std::string& path) {
    const std::lock_guard lock(mutex_);
    // Records just this path, not its parents. Only exists() consults the set; writing a file does
    // not need its directory here.
    dirs_.insert(path);
}

std::vector<std::string> MemoryFileStore::removeStaleTemporaries(const std::string& dir) {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> removed;
    const std::string prefix = dir + "/";
    for (auto it = files_.begin(); it != files_.end();) {
        const std::string& path = it->first;
        const bool inDir = path.rfind(prefix, 0) == 0;
        const std::string name = inDir ? path.substr(prefix.size()) : std::string();
        // A further slash means a subdirectory, skipped as on disk: for "data",
        // "data/a.tmp-Ab12Cd" goes but "data/sub/a.tmp-Ab12Cd" stays.
        if (inDir && name.find('/') == std::string::npos && isTemporaryName(name)) {
            removed.push_back(name);
            // erase() hands back the next entry, as the erased iterator cannot be advanced; path
            // dangles from here on, while name is a copy.
            it = files_.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

}  // namespace qv
