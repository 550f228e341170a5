// A pasted friend-list export: the text as pasted (base64, then the password
// cipher), and the friend list inside once it decrypted.
#include "contacts/store/FriendFile.h"
#include "contacts/transfer/FriendListTransfer.h"
#include "fuzz/FuzzInput.h"
#include "identity/crypto/CryptoError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = qv::fuzz::text(data, size);
    try {
        (void)qv::readExportText(text, "1234");
    } catch (const qv::CryptoError&) {
    } catch (const qv::FriendFileError&) {
    }
    try {
        (void)qv::parseImportedFriendList(text);
    } catch (const qv::FriendFileError&) {
    }
    return 0;
}
