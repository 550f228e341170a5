/*
 * Turns a location text into an open store: parseStoreLocation picks the kind, and the two open
 * functions build the SQLite or PostgreSQL class for it. For SQLite both go through sqliteFolder,
 * so the folder exists before a database file is opened in it.
 */
#include "devserver/StoreLocation.h"

#include <filesystem>
#include <stdexcept>

#include "devserver/PgStore.h"
#include "devserver/PgWalletStore.h"
#include "devserver/SqliteStore.h"
#include "devserver/SqliteWalletStore.h"

namespace qv::devserver {

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The folder holds the server's secrets (the service seed): owner-only.
std::string sqliteFolder(const StoreLocation& at) {
    namespace fs = std::filesystem;
    fs::create_directories(at.where);
    // Set on each open, so a folder that already existed with wider rights is narrowed too.
    fs::permissions(at.where, fs::perms::owner_all, fs::perm_options::replace);
    return at.where;
}

}  // namespace

StoreLocation parseStoreLocation(const std::string& text) {
    // The prefix has 7 characters: "sqlite:data" gives "data", and a bare "sqlite:" is refused
    // because it names no folder.
    if (startsWith(text, "sqlite:") && text.size() > 7)
        return {StoreLocation::Kind::Sqlite, text.substr(7)};
    if (startsWith(text, "postgresql://") || startsWith(text, "postgres://"))
        return {StoreLocation::Kind::Postgres, text};
    throw std::invalid_argument("a store is sqlite:DIR or postgresql://...");
}

std::unique_ptr<Store> openStore(const StoreLocation& at) {
    if (at.kind == StoreLocation::Kind::Postgres) return std::make_unique<PgStore>(at.where);
    return std::make_unique<SqliteStore>(sqliteFolder(at) + "/devserver.db");
}

std::unique_ptr<WalletStore> openWalletStore(const StoreLocation& at) {
    if (at.kind == StoreLocation::Kind::Postgres) return std::make_unique<PgWalletStore>(at.where);
    return std::make_unique<SqliteWalletStore>(sqliteFolder(at) + "/wallet.db");
}

}  // namespace qv::devserver
