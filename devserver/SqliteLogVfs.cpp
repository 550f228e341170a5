#include "devserver/SqliteLogVfs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace qv::devserver {

namespace {

// Past this, what the log was given is written even before its sync: a large
// transaction does not hold all of its pages twice.
constexpr size_t kMaxPending = 1 << 20;
// The default VFS writes at most 128 KiB less a byte in one call.
constexpr size_t kMaxWrite = 64 << 10;

constexpr size_t roundUp(size_t n) {
    return (n + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
           alignof(std::max_align_t);
}

}  // namespace

// What SQLite holds for the log: the default VFS's file sits right behind it.
struct SqliteLogVfs::LogFile {
    sqlite3_file base;  // first, for SQLite
    SqliteLogVfs* owner;
    sqlite3_file* real;
    std::string* pending;  // written at pendingAt, not yet given to the file
    sqlite3_int64 pendingAt;

    static LogFile& of(sqlite3_file* f) { return *reinterpret_cast<LogFile*>(f); }
    const sqlite3_io_methods& io() const { return *real->pMethods; }

    int flush() {
        int rc = SQLITE_OK;
        for (size_t at = 0; at < pending->size() && rc == SQLITE_OK; at += kMaxWrite) {
            const size_t n = std::min(kMaxWrite, pending->size() - at);
            rc = io().xWrite(real, pending->data() + at, static_cast<int>(n),
                             pendingAt + static_cast<sqlite3_int64>(at));
            ++owner->counts_.writes;
        }
        // Written or not, it goes: a failed write fails the commit it belongs
        // to, and no later write may come after it out of order.
        pending->clear();
        return rc;
    }

    static int close(sqlite3_file* f) {
        auto& log = of(f);
        const int flushed = log.flush();
        const int closed = log.io().xClose(log.real);
        delete log.pending;
        log.~LogFile();
        return flushed != SQLITE_OK ? flushed : closed;
    }
    static int read(sqlite3_file* f, void* out, int amount, sqlite3_int64 at) {
        auto& log = of(f);
        if (const int rc = log.flush(); rc != SQLITE_OK) return rc;
        return log.io().xRead(log.real, out, amount, at);
    }
    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 at) {
        auto& log = of(f);
        // Appends are gathered; anything else writes what waits first, so
        // the file sees every write in the order SQLite made it.
        if (!log.pending->empty() &&
            at != log.pendingAt + static_cast<sqlite3_int64>(log.pending->size()))
            if (const int rc = log.flush(); rc != SQLITE_OK) return rc;
        if (log.pending->empty()) log.pendingAt = at;
        try {
            log.pending->append(static_cast<const char*>(data), static_cast<size_t>(amount));
        } catch (const std::bad_alloc&) {
            return SQLITE_NOMEM;
        }
        return log.pending->size() >= kMaxPending ? log.flush() : SQLITE_OK;
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        auto& log = of(f);
        if (const int rc = log.flush(); rc != SQLITE_OK) return rc;
        return log.io().xTruncate(log.real, size);
    }
    static int sync(sqlite3_file* f, int flags) {
        auto& log = of(f);
        if (const int rc = log.flush(); rc != SQLITE_OK) return rc;
        if (log.owner->defer_) return SQLITE_OK;
        ++log.owner->counts_.syncs;
        return log.io().xSync(log.real, flags);
    }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
        auto& log = of(f);
        if (const int rc = log.flush(); rc != SQLITE_OK) return rc;
        return log.io().xFileSize(log.real, size);
    }
    static int lock(sqlite3_file* f, int level) { return of(f).io().xLock(of(f).real, level); }
    static int unlock(sqlite3_file* f, int level) { return of(f).io().xUnlock(of(f).real, level); }
    static int checkReservedLock(sqlite3_file* f, int* out) {
        return of(f).io().xCheckReservedLock(of(f).real, out);
    }
    static int fileControl(sqlite3_file* f, int op, void* arg) {
        auto& log = of(f);
        if (const int rc = log.flush(); rc != SQLITE_OK) return rc;
        return log.io().xFileControl(log.real, op, arg);
    }
    static int sectorSize(sqlite3_file* f) { return of(f).io().xSectorSize(of(f).real); }
    static int deviceCharacteristics(sqlite3_file* f) {
        return of(f).io().xDeviceCharacteristics(of(f).real);
    }
};

namespace {

// A log is a plain file: no shared memory, no mapping (version 1).
const sqlite3_io_methods kLogMethods = {
    .iVersion = 1,
    .xClose = &SqliteLogVfs::LogFile::close,
    .xRead = &SqliteLogVfs::LogFile::read,
    .xWrite = &SqliteLogVfs::LogFile::write,
    .xTruncate = &SqliteLogVfs::LogFile::truncate,
    .xSync = &SqliteLogVfs::LogFile::sync,
    .xFileSize = &SqliteLogVfs::LogFile::fileSize,
    .xLock = &SqliteLogVfs::LogFile::lock,
    .xUnlock = &SqliteLogVfs::LogFile::unlock,
    .xCheckReservedLock = &SqliteLogVfs::LogFile::checkReservedLock,
    .xFileControl = &SqliteLogVfs::LogFile::fileControl,
    .xSectorSize = &SqliteLogVfs::LogFile::sectorSize,
    .xDeviceCharacteristics = &SqliteLogVfs::LogFile::deviceCharacteristics,
};

constexpr size_t kRealAt = roundUp(sizeof(SqliteLogVfs::LogFile));

}  // namespace

int SqliteLogVfs::open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                       int* outFlags) {
    auto& self = *static_cast<SqliteLogVfs*>(vfs->pAppData);
    // Every other file is the default VFS's own, in the room SQLite gave.
    if (!(flags & SQLITE_OPEN_WAL))
        return self.base_->xOpen(self.base_, name, file, flags, outFlags);
    auto* log = new (file) LogFile{};
    log->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealAt);
    const int rc = self.base_->xOpen(self.base_, name, log->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;  // pMethods stays null: SQLite does not close it
    log->pending = new (std::nothrow) std::string;
    if (!log->pending) {
        log->real->pMethods->xClose(log->real);
        return SQLITE_NOMEM;
    }
    log->owner = &self;
    log->base.pMethods = &kLogMethods;
    return SQLITE_OK;
}

SqliteLogVfs::SqliteLogVfs() : base_(sqlite3_vfs_find(nullptr)) {
    name_ = "quorvel-log-" + std::to_string(reinterpret_cast<uintptr_t>(this));
    vfs_.iVersion = base_->iVersion < 2 ? base_->iVersion : 2;
    vfs_.szOsFile = static_cast<int>(kRealAt) + base_->szOsFile;
    vfs_.mxPathname = base_->mxPathname;
    vfs_.zName = name_.c_str();
    vfs_.pAppData = this;
    vfs_.xOpen = &SqliteLogVfs::open;
    // The rest is the default VFS's, called as itself.
    static constexpr auto base = [](sqlite3_vfs* v) {
        return static_cast<SqliteLogVfs*>(v->pAppData)->base_;
    };
    vfs_.xDelete = [](sqlite3_vfs* v, const char* n, int syncDir) {
        return base(v)->xDelete(base(v), n, syncDir);
    };
    vfs_.xAccess = [](sqlite3_vfs* v, const char* n, int flags, int* out) {
        return base(v)->xAccess(base(v), n, flags, out);
    };
    vfs_.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
        return base(v)->xFullPathname(base(v), n, size, out);
    };
    vfs_.xDlOpen = [](sqlite3_vfs* v, const char* n) { return base(v)->xDlOpen(base(v), n); };
    vfs_.xDlError = [](sqlite3_vfs* v, int size, char* out) {
        base(v)->xDlError(base(v), size, out);
    };
    vfs_.xDlSym = [](sqlite3_vfs* v, void* h, const char* sym) {
        return base(v)->xDlSym(base(v), h, sym);
    };
    vfs_.xDlClose = [](sqlite3_vfs* v, void* h) { base(v)->xDlClose(base(v), h); };
    vfs_.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
        return base(v)->xRandomness(base(v), size, out);
    };
    vfs_.xSleep = [](sqlite3_vfs* v, int us) { return base(v)->xSleep(base(v), us); };
    vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
        return base(v)->xCurrentTime(base(v), out);
    };
    vfs_.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
        return base(v)->xGetLastError(base(v), size, out);
    };
    if (vfs_.iVersion >= 2)
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
            return base(v)->xCurrentTimeInt64(base(v), out);
        };
    sqlite3_vfs_register(&vfs_, 0);
}

SqliteLogVfs::~SqliteLogVfs() {
    sqlite3_vfs_unregister(&vfs_);
}

}  // namespace qv::devserver
