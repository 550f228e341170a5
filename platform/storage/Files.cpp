/*
 * Whole-file reads and writes plus a few path operations, with failures turned into StorageError
 * carrying the path. Both write functions go through atomicWrite, which fills a temporary file
 * with writeAll and then renames it into place. The path operations use the error_code forms of
 * std::filesystem, so callers see StorageError and not filesystem_error.
 */
#include "platform/storage/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv::files {

namespace fs = std::filesystem;

bool exists(const std::string& path) {
    // A failed lookup reads as false and does not throw.
    std::error_code ec;
    return fs::exists(path, ec);
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw StorageError("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw StorageError("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

static void writeAll(int fd, const uint8_t* data, size_t size, const std::string& path) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same range is
            // tried again.
            if (errno == EINTR) continue;
            throw StorageError("cannot write " + path + ": " + std::strerror(errno));
        }
        // write() may take fewer bytes than asked: if 4 of 10 go out, the next round starts at
        // byte 4 with 6 left.
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Temporary file in the same directory, synced, then renamed over the target:
// a crash leaves either the old file or the new one, never half of one.
static void atomicWrite(const std::string& path, const uint8_t* data, size_t size, bool ownerOnly) {
    std::string tmp = path + ".tmp-XXXXXX";
    // mkstemp replaces the X's inside tmp itself, so from here on tmp holds the real name that
    // unlink and rename need.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) throw StorageError("cannot create " + path + ": " + std::strerror(errno));
    try {
        ::fchmod(fd, ownerOnly ? 0600 : 0644);
        writeAll(fd, data, size, path);
        // The data must reach the disk before the rename; otherwise a crash could leave the target
        // name on a file with missing content.
        if (::fsync(fd) != 0) throw StorageError("cannot sync " + path);
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        throw StorageError("cannot replace " + path + ": " + std::strerror(errno));
    }
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    // A bare file name has an empty parent path, which means the current directory.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void writeText(const std::string& path, const std::string& text, bool ownerOnly) {
    atomicWrite(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), ownerOnly);
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes, bool ownerOnly) {
    atomicWrite(path, bytes.data(), bytes.size(), ownerOnly);
}

void remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);  // a missing file is no error
    if (ec) throw StorageError("cannot remove " + path + ": " + ec.message());
}

void rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) throw StorageError("cannot rename " + from + ": " + ec.message());
}

void ensureDirectory(const std::string& path) {
    std::error_code ec;
    // A directory that is already there returns here and keeps its mode.
    if (fs::is_directory(path, ec)) return;
    fs::create_directories(path, ec);
    if (ec) throw StorageError("cannot create directory " + path + ": " + ec.message());
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
}

}  // namespace qv::files
