#pragma once
// The app's whole-file access, on the process object (app.files()): the disk,
// or memory for tests. Writes replace a file whole: a failed or interrupted
// write leaves the old file.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/storage/PreferenceStore.h"  // StorageError
#include "platform/storage/WriteFaults.h"

namespace qv {

class FileStore {
  public:
    virtual ~FileStore() = default;
    virtual bool exists(const std::string& path) const = 0;
    virtual std::vector<uint8_t> readBytes(const std::string& path) const = 0;  // StorageError
    virtual void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                            bool ownerOnly = false) = 0;
    virtual void remove(const std::string& path) = 0;                         // none when missing
    virtual void rename(const std::string& from, const std::string& to) = 0;  // StorageError
    virtual void ensureDirectory(const std::string& path) = 0;
    // Removes what interrupted writes left in a directory ("<name>.tmp-*");
    // returns the names removed.
    virtual std::vector<std::string> removeStaleTemporaries(const std::string& dir) = 0;
    // A value that changes whenever the file is written, replaced or removed
    // (0 when there is none): a reader can tell that the text it holds is
    // still the file's without reading it again.
    virtual uint64_t stamp(const std::string& path) const = 0;
    // Bytes in the file (0 when there is none).
    virtual uint64_t size(const std::string& path) const = 0;

    std::string readText(const std::string& path) const;
    void writeText(const std::string& path, const std::string& text, bool ownerOnly = false);
};

// std::filesystem: a temporary file beside the target, synced, renamed over it.
class DiskFileStore final : public FileStore {
  public:
    bool exists(const std::string& path) const override;
    std::vector<uint8_t> readBytes(const std::string& path) const override;
    void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                    bool ownerOnly) override;
    void remove(const std::string& path) override;
    void rename(const std::string& from, const std::string& to) override;
    void ensureDirectory(const std::string& path) override;
    std::vector<std::string> removeStaleTemporaries(const std::string& dir) override;
    uint64_t stamp(const std::string& path) const override;  // inode, size, times
    uint64_t size(const std::string& path) const override;
};

// Files in memory; every write, removal and rename asks the faults first.
// Safe to call from several threads, as the disk is (a worker may read a file).
class MemoryFileStore final : public FileStore {
  public:
    explicit MemoryFileStore(std::shared_ptr<WriteFaults> faults = nullptr)
        : faults_(std::move(faults)) {}
    bool exists(const std::string& path) const override;
    std::vector<uint8_t> readBytes(const std::string& path) const override;
    void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                    bool ownerOnly) override;
    void remove(const std::string& path) override;
    void rename(const std::string& from, const std::string& to) override;
    void ensureDirectory(const std::string& path) override;
    std::vector<std::string> removeStaleTemporaries(const std::string& dir) override;
    uint64_t stamp(const std::string& path) const override;
    uint64_t size(const std::string& path) const override;

    struct Entry {
        // Shared, never changed: a reader copies it without holding the lock.
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        bool ownerOnly = false;
        uint64_t generation = 0;  // the store's write count at its last write
    };
    const std::map<std::string, Entry>& entries() const { return files_; }  // no worker running

  private:
    void check(const std::string& what, const std::string& path);
    mutable std::mutex mutex_;
    std::map<std::string, Entry> files_;
    std::set<std::string> dirs_;
    std::shared_ptr<WriteFaults> faults_;
    uint64_t writes_ = 0;
};

}  // namespace qv
