#pragma once
// Key-value preference store: strings and 32-bit integers under text keys.
// A missing string reads "", a missing integer reads 0; a key stored as one type
// reads as missing when asked for as the other.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The store's file is not a database, or a damaged one (not a passing I/O failure).
struct DamagedStoreError : StorageError {
    using StorageError::StorageError;
};

using PrefValue = std::variant<std::string, int32_t>;

// Several writes applied all together or not at all.
class PrefBatch {
  public:
    struct Op {
        enum Kind { SetString, SetInt, Delete } kind;
        std::string key;
        std::string text;
        int32_t number = 0;
    };
    PrefBatch& setString(std::string key, std::string value) {
        ops_.push_back({Op::SetString, std::move(key), std::move(value), 0});
        return *this;
    }
    PrefBatch& setInt(std::string key, int32_t value) {
        ops_.push_back({Op::SetInt, std::move(key), {}, value});
        return *this;
    }
    PrefBatch& remove(std::string key) {
        ops_.push_back({Op::Delete, std::move(key), {}, 0});
        return *this;
    }
    const std::vector<Op>& ops() const { return ops_; }
    bool empty() const { return ops_.empty(); }

  private:
    std::vector<Op> ops_;
};

class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual std::string GetString(std::string_view key) const = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual int32_t GetInt(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    // Applies every operation of the batch atomically (durable when it returns).
    virtual void apply(const PrefBatch& batch) = 0;
    // Every stored key with its value, ordered by key.
    virtual std::map<std::string, PrefValue> all() const = 0;
};

}  // namespace qv
