/*
 * Keeps preferences in an ordered map in memory. Each write calls check() before it touches the
 * map, so an injected failure leaves the stored values as they were. Reads go straight to the map
 * and turn a missing key or another type into an empty string or 0.
 */
#include "platform/storage/MemoryPreferenceStore.h"

namespace qv {

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    check("set", key);
    // Replaces the whole variant, so a key that held an integer becomes a string.
    values_.insert_or_assign(std::string(key), PrefValue(std::string(value)));
}

std::string MemoryPreferenceStore::GetString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return {};
}

void MemoryPreferenceStore::SetInt(std::string_view key, int32_t value) {
    check("set", key);
    values_.insert_or_assign(std::string(key), PrefValue(value));
}

int32_t MemoryPreferenceStore::GetInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
    return 0;
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
    // Asked before the lookup, so deleting a missing key also counts as a write.
    check("delete", key);
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::DeleteAll() {
    check("delete", "every key");
    values_.clear();
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void MemoryPreferenceStore::apply(const PrefBatch& batch) {
    // A batch counts as one write however many operations it has, and is named after its first
    // key.
    check("batch", batch.empty() ? std::string_view() : std::string_view(batch.ops()[0].key));
    // With failAfter_ at 2, a batch of 3 operations throws and a batch of 2 passes, leaving the
    // setting armed. Resetting to -1 makes it fire once.
    if (failAfter_ >= 0 && static_cast<int>(batch.ops().size()) > failAfter_) {
        failAfter_ = -1;
        throw StorageError("preference batch failed (injected)");
    }
    // Work on a copy so that a failure leaves nothing half written.
    auto next = values_;
    for (const auto& op : batch.ops()) {
        switch (op.kind) {
            case PrefBatch::Op::SetString:
                next.insert_or_assign(op.key, PrefValue(op.text));
                break;
            case PrefBatch::Op::SetInt:
                next.insert_or_assign(op.key, PrefValue(op.number));
                break;
            case PrefBatch::Op::Delete:
                next.erase(op.key);
                break;
        }
    }
    values_.swap(next);
}

}  // namespace qv
