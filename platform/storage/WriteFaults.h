#pragma once
// Fails one chosen write of a process's memory stores, so a test can walk a
// write path over every point where storage may give out (a fault loop).
#include <string>
#include <string_view>

#include "platform/storage/PreferenceStore.h"  // StorageError

namespace qv {

class WriteFaults {
  public:
    // Fails the n-th write from now (1 = the next one); 0 fails none.
    void failWrite(int n) {
        failAt_ = n;
        seen_ = 0;
        fired_ = false;
        failed_.clear();
    }
    // Called by a store before each write; throws when it is the chosen one.
    void check(std::string_view what) {
        if (failAt_ <= 0) return;
        if (++seen_ < failAt_) return;
        failAt_ = 0;
        fired_ = true;
        failed_ = what;
        throw StorageError(failed_ + " failed (injected)");
    }
    bool fired() const { return fired_; }                       // the chosen write came and failed
    const std::string& failedWrite() const { return failed_; }  // what it was

  private:
    int failAt_ = 0;
    int seen_ = 0;
    bool fired_ = false;
    std::string failed_;
};

}  // namespace qv
