#pragma once
// Forgetting secrets (keys, seeds, PINs, plain texts): the bytes are
// overwritten where they lie, in a way the compiler may not leave out, and a
// text or byte string is then emptied, so a wiped secret reads as none at all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace qv {

void wipe(void* data, std::size_t size);
void wipe(std::string& secret);
void wipe(std::vector<uint8_t>& secret);
// Fixed-size buffers and plain structs of them (arrays, derived keys).
template <class T>
requires std::is_trivially_copyable_v<T>
void wipe(T& secret) {
    wipe(static_cast<void*>(&secret), sizeof secret);
}

// Wipes what it was given however the scope ends (a return, a throw). A value
// the scope returns must not be one of them.
template <class... Secrets>
class WipeOnExit {
  public:
    explicit WipeOnExit(Secrets&... secrets) : secrets_(secrets...) {}
    ~WipeOnExit() {
        std::apply([](auto&... s) { (wipe(s), ...); }, secrets_);
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

  private:
    std::tuple<Secrets&...> secrets_;
};

}  // namespace qv
