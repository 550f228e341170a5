/*
 * Holds the service's own identity: one seed, kept in a file, from which the signing key, box key
 * and address are derived. loadOrCreate has to come first, since writePublicFile and makeNote use
 * the fields it fills. Both files go through writeOwnerOnly, which replaces the target in one
 * step.
 */
#include "devserver/ServiceAccount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "devserver/WireChecks.h"
#include "identity/crypto/Libsodium.h"
#include "identity/crypto/SignedText.h"
#include "platform/text/PercentCodec.h"

namespace qv::devserver {

namespace {

// Owner-only file written to a temporary name, flushed, then renamed.
void writeOwnerOnly(const std::string& path, const std::string& content) {
    // The temporary file sits beside the target, so the rename stays within one file system and a
    // reader finds either the old content or the new.
    const std::string tmp = path + ".tmp";
    // The mode given here counts only when the file is created; one left over from an earlier run
    // keeps its own, hence the fchmod that follows.
    const int fd = ::open(tmp.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + path);
    ::fchmod(fd, 0600);
    size_t done = 0;
    // A write may take fewer bytes than asked: if 40 of 65 go through, the next round starts at
    // byte 40 with 25 left.
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        done += static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace

ServiceAccount ServiceAccount::loadOrCreate(const std::string& seedFile) {
    std::string seed;
    if (std::ifstream in(seedFile); in) {
        std::stringstream ss;
        ss << in.rdbuf();
        // Whitespace is dropped before the check because the file is written with a trailing
        // newline.
        for (char c : ss.str())
            if (!std::isspace(static_cast<unsigned char>(c))) seed += c;
        // Bad content stops the start instead of being replaced, as a new seed would mean a new
        // address.
        if (!isLowerHex(seed, 64)) throw std::runtime_error("service seed file is not 64 hex");
    } else {
        // The seed is stored before anything is derived from it, so a failed write throws and no
        // account is returned that the next start could not restore.
        seed = Libsodium::ByteToHex(Libsodium::make_key_pair().privateKey);
        writeOwnerOnly(seedFile, seed + "\n");
    }
    ServiceAccount a;
    a.seedHex = seed;
    const auto seedBytes = Libsodium::HexToBinary(seed);
    a.publicKey = Libsodium::make_key_pair(seedBytes);
    a.boxPublicKey = Libsodium::MakePublicKeyBox(seedBytes);
    a.address = Libsodium::make_address(a.publicKey);
    return a;
}

// Leaves the seed out; only the address and the box key are written.
void ServiceAccount::writePublicFile(const std::string& path) const {
    nlohmann::ordered_json j;
    j["address"] = address;
    j["boxPublicKey"] = boxPublicKey;
    writeOwnerOnly(path, j.dump() + "\n");
}

QuorvelTransaction ServiceAccount::makeNote(const std::string& text, const std::string& to,
                                            const std::string& toBoxPublicKey,
                                            int64_t nowMs) const {
    const auto nonce = Libsodium::make_Nonce();
    // The text is percent-encoded first and then encrypted with the service's seed and the
    // recipient's box key. The fresh nonce travels in the chunk, since the box cannot be opened
    // without it.
    const auto box = Libsodium::make_Box(percentEncode(text, PercentTable::MessageText), nonce,
                                         Libsodium::HexToBinary(seedHex),
                                         Libsodium::HexToBinary(toBoxPublicKey));
    SendTransactionChunk chunk;
    chunk.version = BLOCK_CHAIN_PROTOCOL_VERSION;
    chunk.from = address;
    chunk.to = to;
    chunk.transactional_data = Libsodium::ByteToHex(box);
    chunk.nonce = Libsodium::ByteToHex(nonce);
    // Milliseconds become microseconds: 1700000000000 turns into 1700000000000000.
    chunk.timestamp = nowMs * 1000;
    chunk.box_public_key = boxPublicKey;
    // The signature is made over chunkText of the chunk, so all fields have to be set before this
    // point and stay unchanged after it.
    TextSignature s = signText(chunkText(chunk), {seedHex, publicKey});
    return QuorvelTransaction(chunk, std::move(s.hash), std::move(s.publicKey),
                              std::move(s.signature));
}

}  // namespace qv::devserver
