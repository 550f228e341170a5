#include "messaging/compose/ByteLimit.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace qv {
namespace {

// Walks back over UTF-8 continuation bytes to the start of a code point.
size_t codePointStart(std::string_view text, size_t pos) {
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
    return pos;
}

}  // namespace

std::string cutToByteLimit(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> chars(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status)) {
        chars->setText(ut, status);
    }
    size_t cut;
    if (U_SUCCESS(status)) {
        // UTF-8 UText indexes are byte offsets: the last boundary at or before the limit.
        int32_t b = chars->preceding(static_cast<int32_t>(limit) + 1);
        cut = b == icu::BreakIterator::DONE ? 0 : static_cast<size_t>(b);
    } else {
        cut = codePointStart(text, limit);
    }
    utext_close(ut);
    return std::string(text.substr(0, cut));
}

std::string byteCounterText(size_t bytes) {
    return "Byte : " + std::to_string(bytes) + "/200";
}

}  // namespace qv
