/*
 * Wraps OpenSSL digests and AES-256-CBC in functions that return plain arrays and vectors and
 * throw on failure. The algorithm handles live in one process-wide Algorithms object, built on
 * first use and shared by the calls that follow. A handle that could not be fetched stays null and
 * is reported only when an operation needs it. Cipher contexts are created per call, so concurrent
 * calls share no mutable cipher state.
 */
#include "identity/crypto/Primitives.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <string>

#include "identity/crypto/CryptoError.h"

namespace qv::primitives {
namespace {

// Null members are allowed: digest and newCtx test them, so a build without RIPEMD-160 can still
// do SHA-256 and AES.
struct Algorithms {
    EVP_MD* sha1 = nullptr;
    EVP_MD* sha256 = nullptr;
    EVP_MD* ripemd160 = nullptr;
    EVP_CIPHER* aes256cbc = nullptr;

    Algorithms() {
        sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        ripemd160 = EVP_MD_fetch(nullptr, "RIPEMD160", nullptr);
        if (!ripemd160) {
            // Older OpenSSL 3 builds keep RIPEMD-160 in the legacy provider only.
            OSSL_PROVIDER_load(nullptr, "legacy");
            // Loading a provider explicitly turns off OpenSSL's automatic fallback to the default
            // one, so that one is loaded by name too; later fetches such as AES depend on it.
            OSSL_PROVIDER_load(nullptr, "default");
            ripemd160 = EVP_MD_fetch(nullptr, "RIPEMD160", nullptr);
        }
        aes256cbc = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    }
};

// Library handles, not app state: fetched once per process, read-only after.
const Algorithms& algorithms() {
    // C++ initialises a local static once even when several threads arrive together.
    static const Algorithms a;
    return a;
}

template <size_t N>
std::array<uint8_t, N> digest(const EVP_MD* md, const char* name, std::span<const uint8_t> data) {
    if (!md) throw CryptoError(std::string("digest unavailable: ") + name);
    std::array<uint8_t, N> out{};
    unsigned int len = 0;
    // The length test ties N to the algorithm, so a digest of another size cannot be returned with
    // zero bytes at its end.
    if (EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) != 1 || len != N)
        throw CryptoError(std::string("digest failed: ") + name);
    return out;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// The cipher is tested here because OpenSSL reads a null cipher as "keep the current one", which a
// new context lacks. If this throws, ctx is freed by its deleter.
CipherCtx newCtx() {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw CryptoError("cipher context unavailable");
    if (!algorithms().aes256cbc) throw CryptoError("AES-256-CBC unavailable");
    return ctx;
}

}  // namespace

Sha1 sha1(std::span<const uint8_t> data) {
    return digest<20>(algorithms().sha1, "SHA1", data);
}
Sha256 sha256(std::span<const uint8_t> data) {
    return digest<32>(algorithms().sha256, "SHA256", data);
}
Ripemd160 ripemd160(std::span<const uint8_t> data) {
    return digest<20>(algorithms().ripemd160, "RIPEMD160", data);
}

std::vector<uint8_t> aes256CbcEncrypt(std::span<const uint8_t> plain, const AesKey& key,
                                      const AesIv& iv) {
    CipherCtx ctx = newCtx();
    // Padding adds 1 to 16 bytes, so 16 spare bytes always suffice. A 20-byte text ends as 32
    // bytes and a 16-byte text also as 32; resize drops the unused rest.
    std::vector<uint8_t> out(plain.size() + 16);
    int n1 = 0, n2 = 0;
    if (EVP_EncryptInit_ex2(ctx.get(), algorithms().aes256cbc, key.data(), iv.data(), nullptr) !=
            1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &n1, plain.data(),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + n1, &n2) != 1)
        throw CryptoError("AES encryption failed");
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

std::vector<uint8_t> aes256CbcDecrypt(std::span<const uint8_t> cipher, const AesKey& key,
                                      const AesIv& iv) {
    // Excluding empty input also keeps out.back() below valid.
    if (cipher.empty() || cipher.size() % 16 != 0)
        throw CryptoLengthError("ciphertext is not a whole number of AES blocks");
    CipherCtx ctx = newCtx();
    std::vector<uint8_t> out(cipher.size());
    int n1 = 0;
    // Padding is checked by hand below, in constant shape, so that the reason
    // of a failure is ours to report.
    if (EVP_DecryptInit_ex2(ctx.get(), algorithms().aes256cbc, key.data(), iv.data(), nullptr) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out.data(), &n1, cipher.data(),
                          static_cast<int>(cipher.size())) != 1 ||
        static_cast<size_t>(n1) != cipher.size())
        throw CryptoError("AES decryption failed");
    // A last byte of 4 in a 16-byte result requires bytes 12 to 15 to be 4 and leaves 12 bytes of
    // text. The pad is at most 16 and out holds at least 16, so the start index cannot wrap. The
    // loop runs to the end even after a mismatch.
    uint8_t pad = out.back();
    bool bad = pad == 0 || pad > 16;
    if (!bad) {
        for (size_t i = out.size() - pad; i < out.size(); ++i) bad |= out[i] != pad;
    }
    if (bad) throw CryptoPasswordError("invalid padding after decryption");
    out.resize(out.size() - pad);
    return out;
}

}  // namespace qv::primitives
