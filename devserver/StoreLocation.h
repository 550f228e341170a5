#pragma once
// Where the server keeps its state: "sqlite:DIR" (devserver.db and wallet.db
// in DIR, the embedded default) or a PostgreSQL connection URL
// ("postgresql://…" or "postgres://…"), which several instances may share.
#include <memory>
#include <string>

#include "devserver/Store.h"
#include "devserver/WalletStore.h"

namespace qv::devserver {

struct StoreLocation {
    enum class Kind { Sqlite, Postgres } kind = Kind::Sqlite;
    std::string where;  // the folder, or the connection URL
};

// Throws std::invalid_argument for anything else.
StoreLocation parseStoreLocation(const std::string& text);

std::unique_ptr<Store> openStore(const StoreLocation& at);
std::unique_ptr<WalletStore> openWalletStore(const StoreLocation& at);

}  // namespace qv::devserver
