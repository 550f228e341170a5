// The identity facade beside the raw libsodium / OpenSSL calls it wraps,
// measured in the same run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "identity/crypto/Libsodium.h"
#include "identity/keystore/SignUpAndIn.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"
#include "tests/support/TestAccount.h"

namespace {

using qv::Libsodium;

// Seed and public key are 64 hex digits (32 bytes) each and must belong together: the raw signing
// benchmark joins them into one secret key.
const std::string kSeed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
const std::string kPub = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
const std::string kPin = "1234";
const std::string kJson =
    R"({"type":"SendMsg","version":"0.0.9","from":"0x1kd152bf4f65e1cef4f1fda0fa05458cfe2f63e252d269",)"
    R"("to":"0x1kd152bf4f65e1cef4f1fda0fa05458cfe2f63e252d269","timestamp":1700000000000000})";

std::string hex(const unsigned char* p, size_t n) {
    // sodium_bin2hex also writes a terminating NUL, hence the extra byte that pop_back drops: 20
    // bytes need 41 characters and return 40.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), p, n);
    out.pop_back();
    return out;
}

std::string rawDigestHex(const EVP_MD* md, const std::string& s) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // EVP_Digest sets n to the digest's real length, so one buffer of the maximum size serves
    // every algorithm: RIPEMD-160 gives 20 bytes, 40 hex digits.
    EVP_Digest(s.data(), s.size(), d, &n, md, nullptr);
    return hex(d, n);
}

// Algorithms are fetched once and kept for the life of the process, so the raw figures do not
// include a provider lookup per call.
struct Raw {
    EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_MD* ripemd = EVP_MD_fetch(nullptr, "RIPEMD160", nullptr);
    EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
};
const Raw& raw() {
    // The fetches run on the first call; later calls only pass the static's initialisation check.
    static const Raw r;
    return r;
}

// --- hashing ---

void BM_SHA256Hash(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Libsodium::SHA256Hash(kJson));
}
BENCHMARK(BM_SHA256Hash);

void BM_raw_EVP_SHA256_hex(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rawDigestHex(raw().sha256, kJson));
}
BENCHMARK(BM_raw_EVP_SHA256_hex);

void BM_make_address(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Libsodium::make_address(kPub));
}
BENCHMARK(BM_make_address);

void BM_raw_address_digests(benchmark::State& state) {
    for (auto _ : state) {
        // Each digest is taken over the previous one's hex text, not its bytes: RIPEMD-160 reads
        // the 64 characters of the SHA-256. The body is 4 + 40 = 44 characters long.
        std::string body =
            "0x1k" + rawDigestHex(raw().ripemd, rawDigestHex(raw().sha256, "0x00" + kPub));
        // The checksum is the first 4 hex digits of a double SHA-256 over the body, prefix
        // included, which makes the address 48 characters.
        benchmark::DoNotOptimize(
            body + rawDigestHex(raw().sha256, rawDigestHex(raw().sha256, body)).substr(0, 4));
    }
}
BENCHMARK(BM_raw_address_digests);

// --- signing ---

void BM_make_signature(benchmark::State& state) {
    // Hashed outside the loop, so the figure is for signing alone.
    const std::string hash = Libsodium::SHA256Hash(kJson);
    for (auto _ : state) benchmark::DoNotOptimize(Libsodium::make_signature(hash, kSeed, kPub));
}
BENCHMARK(BM_make_signature);

void BM_raw_crypto_sign_detached(benchmark::State& state) {
    const std::string hash = Libsodium::SHA256Hash(kJson);
    // libsodium's Ed25519 secret key is the seed followed by the public key, so 128 hex digits
    // decode to the 64 bytes it expects and no key derivation is needed.
    std::vector<unsigned char> sk = Libsodium::HexToBinary(kSeed + kPub);
    unsigned char sig[crypto_sign_BYTES];
    for (auto _ : state) {
        // The signed message is the 64-character hex text of the hash, not its 32 bytes. The
        // length output may be null because a signature has a fixed size.
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(hash.data()),
                             hash.size(), sk.data());
        benchmark::DoNotOptimize(sig);
    }
}
BENCHMARK(BM_raw_crypto_sign_detached);

void BM_validate_signature(benchmark::State& state) {
    const std::string hash = Libsodium::SHA256Hash(kJson);
    const std::string sig = Libsodium::make_signature(hash, kSeed, kPub);
    for (auto _ : state) benchmark::DoNotOptimize(Libsodium::validate_signature(sig, hash, kPub));
}
BENCHMARK(BM_validate_signature);

void BM_raw_crypto_sign_verify_detached(benchmark::State& state) {
    const std::string hash = Libsodium::SHA256Hash(kJson);
    // Signature and key are decoded from hex before the loop, leaving only the verification in the
    // raw figure.
    std::vector<unsigned char> sig =
        Libsodium::HexToBinary(Libsodium::make_signature(hash, kSeed, kPub));
    std::vector<unsigned char> pk = Libsodium::HexToBinary(kPub);
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto_sign_verify_detached(
            sig.data(), reinterpret_cast<const unsigned char*>(hash.data()), hash.size(),
            pk.data()));
}
BENCHMARK(BM_raw_crypto_sign_verify_detached);

// --- password encryption of a seed under a 4-digit PIN ---

// The same derivation and cipher written straight on EVP.
std::vector<unsigned char> rawEncryptSeed(const std::string& seed, const std::string& pin) {
    unsigned char b[20];
    unsigned int n = 0;
    // The PIN is salted with its own length in decimal: "1234" is hashed as "12344".
    std::string first = pin + std::to_string(pin.size());
    EVP_Digest(first.data(), first.size(), b, &n, raw().sha1, nullptr);
    // With the hash above this makes 99 chained SHA-1 rounds. The three blocks below add one each,
    // 102 calls in all.
    for (int i = 0; i < 98; ++i) EVP_Digest(b, 20, b, &n, raw().sha1, nullptr);
    unsigned char blocks[3][20];
    for (int k = 0; k < 3; ++k) {
        // Block 0 hashes the chain value alone; blocks 1 and 2 put the character "1" or "2" before
        // it, so the three outputs differ.
        std::string in = k == 0 ? std::string() : std::to_string(k);
        in.append(reinterpret_cast<const char*>(b), 20);
        EVP_Digest(in.data(), in.size(), blocks[k], &n, raw().sha1, nullptr);
    }
    unsigned char key[32], iv[16];
    // The 32-byte key is all 20 bytes of block 0 and the first 12 of block 1. The IV is bytes 8 to
    // 15 of block 0, then the first 8 of block 2. These offsets are part of the derivation:
    // changing one yields a different ciphertext.
    std::copy(blocks[0], blocks[0] + 20, key);
    std::copy(blocks[1], blocks[1] + 12, key + 20);
    std::copy(blocks[0] + 8, blocks[0] + 16, iv);
    std::copy(blocks[2], blocks[2] + 8, iv + 8);
    std::vector<unsigned char> plain;
    // A zero byte follows each character, which for ASCII is UTF-16LE: the 64-digit seed becomes
    // 128 bytes.
    for (char c : seed) plain.insert(plain.end(), {static_cast<unsigned char>(c), 0});
    // CBC padding adds 1 to 16 bytes. As 128 is already a multiple of 16, a whole block is added
    // and the output is 144 bytes.
    std::vector<unsigned char> out(plain.size() + 16);
    int n1 = 0, n2 = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(ctx, raw().aes, key, iv, nullptr);
    EVP_EncryptUpdate(ctx, out.data(), &n1, plain.data(), static_cast<int>(plain.size()));
    // The final call writes the padded last block, so it must continue at n1, right after the
    // output so far.
    EVP_EncryptFinal_ex(ctx, out.data() + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

void BM_EncryptString_seed(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Libsodium::EncryptString(kSeed, kPin));
}
BENCHMARK(BM_EncryptString_seed);

void BM_DecryptString_seed(benchmark::State& state) {
    const std::string enc = Libsodium::EncryptString(kSeed, kPin);
    for (auto _ : state) benchmark::DoNotOptimize(Libsodium::DecryptString(enc, kPin));
}
BENCHMARK(BM_DecryptString_seed);

void BM_raw_EVP_sha1x102_aes_cbc(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rawEncryptSeed(kSeed, kPin));
}
BENCHMARK(BM_raw_EVP_sha1x102_aes_cbc);

// --- the wallet tables ---

void BM_GetAllWalletDictionary_10(benchmark::State& state) {
    auto app = qv::AppProcess::inMemory();
    // The seed has to be in place before StartSignIn, which takes only the PIN.
    qv::SignUpAndIn::of(*app).PrivateKeyBeforeEncription = kSeed;
    qv::SignUpAndIn::StartSignIn(*app, kPin);
    for (int i = 0; i < 9; ++i)
        qv::SignUpAndIn::AddWallet(*app, qv::test::TestAccount::fresh().seed, kPin);
    // Sign-in makes one wallet and the loop nine more. After SkipWithError the timed loop runs no
    // iterations, so a table of another size is never measured.
    if (app->prefs().GetInt(qv::prefkeys::WalletLength) != 10) state.SkipWithError("setup");
    for (auto _ : state) qv::SignUpAndIn::GetAllWalletDictionary(*app, kPin);
}
BENCHMARK(BM_GetAllWalletDictionary_10);

// What one slot costs in raw calls: decrypt, derive the public key, hash the address.
void BM_raw_10_slots(benchmark::State& state) {
    std::vector<unsigned char> seed = Libsodium::HexToBinary(kSeed);
    unsigned char pk[32], sk[64];
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            // Encryption fills the decrypt's place: the key derivation is the same and AES passes
            // over the same 144 bytes.
            benchmark::DoNotOptimize(rawEncryptSeed(kSeed, kPin));
            crypto_sign_seed_keypair(pk, sk, seed.data());
            std::string pub = hex(pk, 32);
            std::string body =
                "0x1k" + rawDigestHex(raw().ripemd, rawDigestHex(raw().sha256, "0x00" + pub));
            // Both checksum digests are computed, but cutting and appending the 4 digits is left
            // out.
            benchmark::DoNotOptimize(rawDigestHex(raw().sha256, rawDigestHex(raw().sha256, body)));
        }
    }
}
BENCHMARK(BM_raw_10_slots);

}  // namespace

int main(int argc, char** argv) {
    // sodium_init returns 1 when the library is already initialised, so only a negative value is a
    // failure. It runs here, ahead of every benchmark, which is why main is written out.
    if (sodium_init() < 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
