#include "identity/crypto/PasswordKey.h"

#include <algorithm>
#include <string>
#include <vector>

#include "identity/crypto/CryptoError.h"
#include "identity/crypto/TextCodec.h"
#include "identity/crypto/Wipe.h"

namespace qv {
namespace {

// Block k = SHA1(decimal k, empty for 0, followed by the base value).
primitives::Sha1 block(int k, const primitives::Sha1& base) {
    if (k > 999) throw CryptoError("password key counter out of range");
    std::vector<uint8_t> in;
    if (k > 0) {
        std::string digits = std::to_string(k);
        in.assign(digits.begin(), digits.end());
    }
    in.insert(in.end(), base.begin(), base.end());
    return primitives::sha1(in);
}

}  // namespace

PasswordKeyIv derivePasswordKeyIv(std::string_view password) {
    // The salt is the password's length in decimal, counted in UTF-16 units
    // like the text the cipher protects (a 4-digit PIN gives "4").
    std::string salt = std::to_string(textcodec::utf8ToUtf16(password).size());
    std::vector<uint8_t> first(password.begin(), password.end());
    first.insert(first.end(), salt.begin(), salt.end());

    primitives::Sha1 base = primitives::sha1(first);
    for (int i = 0; i < 98; ++i) base = primitives::sha1(base);

    primitives::Sha1 b0 = block(0, base), b1 = block(1, base), b2 = block(2, base);
    PasswordKeyIv out;
    std::copy_n(b0.begin(), 20, out.key.begin());
    std::copy_n(b1.begin(), 12, out.key.begin() + 20);
    std::copy_n(b0.begin() + 8, 8, out.iv.begin());
    std::copy_n(b2.begin(), 8, out.iv.begin() + 8);
    // The intermediate values are as good as the password.
    wipe(first);
    for (auto* p : {&base, &b0, &b1, &b2}) wipe(*p);
    return out;
}

}  // namespace qv
