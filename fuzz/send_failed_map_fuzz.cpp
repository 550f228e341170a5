// A "fetchSendFailedMessageMap" answer: the map, its rows, and the check of
// which envelopes this device would sign again.
#include "fuzz/FuzzInput.h"
#include "messaging/sendfailed/SendFailedRows.h"
#include "server_link/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto frame = qv::parseFrame(qv::fuzz::text(data, size));
    if (!frame) return 0;
    const qv::SendFailedMap map = qv::readSendFailedAnswer(frame->data);
    (void)qv::getSendFailedMessageCount(map);
    static const qv::DeviceCulture culture{"en_US_POSIX", "UTC"};
    (void)qv::refineSendFailedMessages(map, {}, culture);
    for (const auto& [address, target] : map)
        for (const auto& [thash, envelope] : target)
            (void)qv::isOwnEnvelope(envelope, address, "0x1k" + std::string(44, 'a'),
                                    std::string(64, 'c'));
    return 0;
}
