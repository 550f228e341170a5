#pragma once
#include <string>

#include "platform/storage/PreferenceStore.h"

struct sqlite3;

namespace qv {

// Preferences in one SQLite database (WAL, owner-only file). Every write is
// durable when it returns; a batch is one transaction. Opening a file that is
// not an intact store of ours throws DamagedStoreError.
class SqlitePreferenceStore final : public PreferenceStore {
  public:
    explicit SqlitePreferenceStore(const std::string& path);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    void SetString(std::string_view key, std::string_view value) override;
    std::string GetString(std::string_view key) const override;
    void SetInt(std::string_view key, int32_t value) override;
    int32_t GetInt(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool HasKey(std::string_view key) const override;
    void apply(const PrefBatch& batch) override;
    std::map<std::string, PrefValue> all() const override;

  private:
    void exec(const char* sql) const;
    void checkIntact() const;  // throws DamagedStoreError
    void applyOp(const PrefBatch::Op& op);
    sqlite3* db_ = nullptr;
};

}  // namespace qv
