// A frame from the message server, as the pump reads it.
#include "fuzz/FuzzInput.h"
#include "server_link/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto frame = qv::parseFrame(qv::fuzz::text(data, size));
    if (!frame) return 0;
    (void)qv::jsonText(frame->data);
    (void)qv::isTrueText(frame->code);
    (void)qv::buildFrame(frame->type.value_or(""), frame->data);
    return 0;
}
