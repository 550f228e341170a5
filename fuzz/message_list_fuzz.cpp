// A "fetchAllMessageContentList" answer: the notes as the reading screen takes
// them, each checked against a friend table and opened with a fixed key.
#include <vector>

#include "contacts/store/FriendFile.h"
#include "fuzz/FuzzInput.h"
#include "messaging/read/OpenNote.h"
#include "server_link/Frame.h"
#include "server_link/records/MessageData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto frame = qv::parseFrame(qv::fuzz::text(data, size));
    if (!frame || frame->data.is_null()) return 0;
    std::vector<qv::MessageData> notes;
    try {
        notes = frame->data.get<std::vector<qv::MessageData>>();
    } catch (const nlohmann::ordered_json::exception&) {
        return 0;
    }
    static const qv::FriendMap friends = {
        {"0x1k" + std::string(44, 'a'),
         {std::string(64, 'b'), "ann", "TagBtn0", "0x1k" + std::string(44, 'a')}}};
    static const std::string seed(64, '1');
    for (const auto& note : notes) {
        (void)qv::checkSender("0x1k" + std::string(44, 'a'), note.box_public_key, friends);
        (void)qv::openNote(note, seed);
    }
    return 0;
}
