/*
 * Builds an ICU formatter from a screen pattern or from the culture's general form, and uses it to
 * turn microsecond timestamps into UTF-8 text. A screen pattern is translated character by
 * character, with the date separator taken from the locale's own month and day pattern. When ICU
 * cannot build the formatter, the object can still be called and gives empty text.
 */
#include "messaging/time/MessageTime.h"

#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace qv {
namespace {

icu::Locale localeOf(const DeviceCulture& culture) {
    if (culture.locale.empty()) return icu::Locale::getDefault();
    return icu::Locale::createFromName(culture.locale.c_str());
}

// The caller owns the returned zone; both constructors hand it to adoptTimeZone, which takes it
// over.
icu::TimeZone* zoneOf(const DeviceCulture& culture) {
    if (culture.timeZone.empty()) return icu::TimeZone::createDefault();
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(culture.timeZone));
}

bool isPatternLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The separator the culture puts between month and day ("/" in en, "." in de).
icu::UnicodeString dateSeparator(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> gen(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return u"/";
    // The first character after a field that is not a letter, quote or space is the separator:
    // "dd.MM." gives "." and "MM/dd" gives "/".
    icu::UnicodeString best = gen->getBestPattern(u"MMdd", status);
    if (U_FAILURE(status)) return u"/";
    bool seenField = false;
    for (int32_t i = 0; i < best.length(); ++i) {
        char16_t c = best.charAt(i);
        if (isPatternLetter(c)) {
            seenField = true;
        } else if (seenField && c != u'\'' && c != u' ') {
            return icu::UnicodeString(c);
        }
    }
    return u"/";
}

// Quoting keeps ICU from reading a letter as a field. A quote inside the literal is doubled, so a
// single ' becomes ''''.
void appendLiteral(icu::UnicodeString& out, const icu::UnicodeString& literal) {
    out += u'\'';
    for (int32_t i = 0; i < literal.length(); ++i) {
        char16_t c = literal.charAt(i);
        if (c == u'\'') out += u'\'';
        out += c;
    }
    out += u'\'';
}

// Screen notation -> ICU pattern: "tt" -> "a", "/" -> quoted separator, the
// field letters as they are, everything else quoted.
icu::UnicodeString icuPattern(std::string_view pattern, const icu::Locale& locale) {
    // In a locale with "/" as separator, "MM/dd tt h:mm" becomes MM'/'dd' 'a' 'h':'mm.
    icu::UnicodeString out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A whole run of t gives one "a", so "t" and "tt" show the same designator.
        if (c == 't') {
            while (i + 1 < pattern.size() && pattern[i + 1] == 't') ++i;
            out += u'a';
        } else if (c == 'M' || c == 'd' || c == 'h' || c == 'H' || c == 'm' || c == 's' ||
                   c == 'y') {
            out += static_cast<char16_t>(c);
        } else if (c == '/') {
            appendLiteral(out, dateSeparator(locale));
        } else {
            appendLiteral(out, icu::UnicodeString(static_cast<char16_t>(c)));
        }
    }
    return out;
}

}  // namespace

struct LocalTimeFormat::Impl {
    std::unique_ptr<icu::DateFormat> format;
};

LocalTimeFormat::LocalTimeFormat(std::string_view pattern, const DeviceCulture& culture)
    : impl_(std::make_unique<Impl>()) {
    icu::Locale locale = localeOf(culture);
    UErrorCode status = U_ZERO_ERROR;
    auto format =
        std::make_unique<icu::SimpleDateFormat>(icuPattern(pattern, locale), locale, status);
    // Leaves format null, which operator() answers with an empty text.
    if (U_FAILURE(status)) return;
    format->adoptTimeZone(zoneOf(culture));
    impl_->format = std::move(format);
}

LocalTimeFormat::LocalTimeFormat(GeneralDateTime, const DeviceCulture& culture)
    : impl_(std::make_unique<Impl>()) {
    // This factory reports failure with a null pointer, not a status code.
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kShort, icu::DateFormat::kMedium, localeOf(culture)));
    if (!format) return;
    format->adoptTimeZone(zoneOf(culture));
    impl_->format = std::move(format);
}

LocalTimeFormat::~LocalTimeFormat() = default;

std::string LocalTimeFormat::operator()(int64_t microseconds) const {
    if (!impl_->format) return {};
    // UDate is a double in milliseconds, so the division keeps the fraction: 1,500 microseconds
    // become 1.5.
    UDate millis = static_cast<double>(microseconds) / 1000.0;
    icu::UnicodeString shown;
    impl_->format->format(millis, shown);
    std::string utf8;
    shown.toUTF8String(utf8);
    return utf8;
}

std::string formatLocalTime(int64_t microseconds, std::string_view pattern,
                            const DeviceCulture& culture) {
    // Builds a formatter for this one call, which suits a single time and not a list.
    return LocalTimeFormat(pattern, culture)(microseconds);
}

}  // namespace qv
