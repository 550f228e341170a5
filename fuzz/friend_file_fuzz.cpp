// The friend file as read at every start, and written back.
#include "contacts/store/FriendFile.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const qv::FriendMap list = qv::parseFriendList(qv::fuzz::text(data, size));
        (void)qv::parseFriendList(qv::serializeFriendList(list));
    } catch (const qv::FriendFileError&) {
    }
    return 0;
}
