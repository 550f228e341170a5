/*
 * Decides whose name and key go with a note, and turns its sealed data into the text for the
 * paper. checkSender compares the note's box key with the friend table, openNote decrypts and
 * decodes, and paperText joins the two results. The functions keep no state of their own, and the
 * plaintext buffers are wiped once the next form has been made.
 */
#include "messaging/read/OpenNote.h"

#include <algorithm>
#include <cctype>

#include "identity/crypto/CryptoError.h"
#include "identity/crypto/Libsodium.h"
#include "identity/crypto/TextCodec.h"
#include "identity/crypto/Wipe.h"
#include "platform/text/PercentCodec.h"

namespace qv {
namespace {

// Hex digits match in either case, so "aB" equals "Ab". The size test must come first, since
// std::equal reads as many characters of b as a has.
bool sameHex(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

SenderCheck checkSender(std::string_view address, std::string_view noteBoxPublicKey,
                        const FriendMap& friends) {
    SenderCheck check;
    auto it = friends.find(std::string(address));
    if (it == friends.end()) {
        check.kind = SenderCheck::Stranger;
        check.displayName = kUnknownName;
        check.boxKeyToReply = std::string(noteBoxPublicKey);
        return check;
    }
    // A known address is answered under the stored key even on a mismatch, so the key that came
    // with the note never replaces it.
    check.boxKeyToReply = it->second.PublicKey;
    // An empty note key is a mismatch even if the stored key is empty too.
    if (!noteBoxPublicKey.empty() && sameHex(it->second.PublicKey, noteBoxPublicKey)) {
        check.kind = SenderCheck::Friend;
        check.displayName = it->second.NickName;
    } else {
        check.kind = SenderCheck::Mismatch;
        check.displayName = kUnknownName;
    }
    return check;
}

std::string displayNameOf(std::string_view address, const FriendMap& friends) {
    auto it = friends.find(std::string(address));
    return it == friends.end() ? std::string(kUnknownName) : it->second.NickName;
}

OpenedNote openNote(const MessageData& note, std::string_view seedHex) {
    OpenedNote out;
    try {
        std::string encoded = Libsodium::Decryption(note.transactional_data, note.nonce, seedHex,
                                                    note.box_public_key);
        std::string bytes = percentDecode(encoded, PercentTable::MessageText);
        wipe(encoded);
        // UTF-8 is read only after all bytes are joined, as one character may span several
        // escapes: "%C3%A9" is two bytes but one letter.
        out.text =
            textcodec::utf8Lossy({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        wipe(bytes);
        out.opened = true;
    } catch (const CryptoError&) {
        out.text = kNoteNotOpened;
    }
    return out;
}

std::string paperText(const SenderCheck& sender, OpenedNote&& note) {
    if (sender.kind != SenderCheck::Mismatch) return std::move(note.text);
    // A note that is both mismatched and unopened shows both notices, because text then holds
    // kNoteNotOpened.
    std::string shown = std::string(kSenderNotVerified) + "\n\n" + note.text;
    wipe(note.text);
    return shown;
}

}  // namespace qv
