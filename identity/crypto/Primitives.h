#pragma once
// The OpenSSL algorithms behind the facade: SHA-1, SHA-256, RIPEMD-160 and
// AES-256-CBC with PKCS#7 padding. Algorithm handles are fetched once.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::primitives {

using Sha1 = std::array<uint8_t, 20>;
using Sha256 = std::array<uint8_t, 32>;
using Ripemd160 = std::array<uint8_t, 20>;

Sha1 sha1(std::span<const uint8_t> data);
Sha256 sha256(std::span<const uint8_t> data);
Ripemd160 ripemd160(std::span<const uint8_t> data);

using AesKey = std::array<uint8_t, 32>;
using AesIv = std::array<uint8_t, 16>;

std::vector<uint8_t> aes256CbcEncrypt(std::span<const uint8_t> plain, const AesKey& key,
                                      const AesIv& iv);
// Throws CryptoLengthError when the input is not whole blocks, CryptoPasswordError
// when the padding is not valid PKCS#7.
std::vector<uint8_t> aes256CbcDecrypt(std::span<const uint8_t> cipher, const AesKey& key,
                                      const AesIv& iv);

}  // namespace qv::primitives
