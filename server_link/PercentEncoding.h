#pragma once
// Percent-encodings used on the way to the server.
#include <string>
#include <string_view>

namespace qv {

// Form encoding of a message text before it is sealed: letters, digits and
// ! ( ) * - . _ stay; a space becomes "+"; every other UTF-8 byte becomes
// "%" and two upper-case hex digits ("é" -> "%C3%A9", "'" -> "%27").
std::string percentEncode(std::string_view text);

// A query value: only the unreserved characters (letters, digits - . _ ~)
// stay, everything else is %XX, so outside input cannot change the URL.
std::string queryValueEncode(std::string_view text);

}  // namespace qv
