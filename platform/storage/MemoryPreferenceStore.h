#pragma once
#include <map>
#include <memory>

#include "platform/storage/PreferenceStore.h"
#include "platform/storage/WriteFaults.h"

namespace qv {

// Preference store that lives only as long as the object: tests and scripted runs.
// Every write asks the faults first (fault loops); failAfter() fails one batch.
class MemoryPreferenceStore final : public PreferenceStore {
  public:
    explicit MemoryPreferenceStore(std::shared_ptr<WriteFaults> faults = nullptr)
        : faults_(std::move(faults)) {}
    void SetString(std::string_view key, std::string_view value) override;
    std::string GetString(std::string_view key) const override;
    void SetInt(std::string_view key, int32_t value) override;
    int32_t GetInt(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool HasKey(std::string_view key) const override;
    void apply(const PrefBatch& batch) override;
    std::map<std::string, PrefValue> all() const override {
        return {values_.begin(), values_.end()};
    }
    // Fails the next apply() after `writes` operations, for crash-safety tests.
    void failAfter(int writes) { failAfter_ = writes; }

  private:
    std::map<std::string, PrefValue, std::less<>> values_;
    int failAfter_ = -1;
    std::shared_ptr<WriteFaults> faults_;
    void check(std::string_view what, std::string_view key) {
        if (faults_) faults_->check(std::string(what) + " " + std::string(key));
    }
};

}  // namespace qv
