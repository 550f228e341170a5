#pragma once
// What every store of the reference server throws when a statement fails.
#include <stdexcept>

namespace qv::devserver {

class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace qv::devserver
