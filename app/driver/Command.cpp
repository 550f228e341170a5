/*
 * Parses a script line by eating it from the left. parseCommand cuts off the name, then picks the
 * argument readers for it; each reader takes its part from the front of a shared string_view and
 * leaves the remainder for the next. Readers for a middle argument stop at a space or closing
 * quote, while those for a last argument take everything left. Any malformed part throws
 * ParseError, so a Command that comes back has the argument count and number formats its name
 * calls for.
 */
#include "app/driver/Command.h"

#include <charconv>

namespace qv::driver {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Reads a double-quoted text at the start of `s` (which begins with '"').
std::string takeQuoted(std::string_view& s) {
    // On return `s` starts just after the closing quote. For "a\"b" 5 the result is a"b and ` 5`
    // is left.
    std::string out;
    size_t i = 1;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
            out += s[++i];
        } else if (c == '"') {
            s.remove_prefix(i + 1);
            // Without this check "a"b would silently split into two arguments.
            if (!s.empty() && !isSpace(s.front()))
                throw ParseError("a closing quote must be followed by a space");
            return out;
        } else {
            out += c;
        }
    }
    throw ParseError("a quote is not closed");
}

// One argument that is followed by others: quoted, or up to the next space.
std::string takeWord(std::string_view& s, const char* what) {
    s = trim(s);
    if (s.empty()) throw ParseError(std::string("missing ") + what);
    // A quoted word may be empty: "" passes as an argument, whereas a missing one throws.
    if (s.front() == '"') return takeQuoted(s);
    size_t end = 0;
    while (end < s.size() && !isSpace(s[end])) ++end;
    std::string word(s.substr(0, end));
    s.remove_prefix(end);
    return word;
}

// An argument that ends the line: the rest of it, or one quoted text.
std::string takeRest(std::string_view& s, const char* what, bool optional = false) {
    // Trimming first means an unquoted rest loses its outer spaces but keeps the inner ones, so
    // `tap Main Menu/Play` yields the path `Main Menu/Play`.
    s = trim(s);
    if (s.empty()) {
        if (optional) return {};
        throw ParseError(std::string("missing ") + what);
    }
    if (s.front() == '"') {
        std::string q = takeQuoted(s);
        if (!trim(s).empty()) throw ParseError(std::string("unexpected text after ") + what);
        s = {};
        return q;
    }
    std::string rest(s);
    s = {};
    return rest;
}

void requireEnd(std::string_view s, const std::string& name) {
    if (!trim(s).empty())
        throw ParseError("'" + name + "' takes no more arguments, got '" + std::string(trim(s)) +
                         "'");
}

// Checks the number but returns it as written; whoever runs the command converts it. `integer`
// also rules out negative values.
std::string number(std::string_view& s, const char* what, bool integer) {
    std::string w = takeWord(s, what);
    const char* b = w.data();
    const char* e = b + w.size();
    std::from_chars_result r{};
    if (integer) {
        long long v = 0;
        r = std::from_chars(b, e, v);
        if (r.ec == std::errc() && v < 0)
            throw ParseError(std::string(what) + " must not be negative");
    } else {
        double v = 0;
        r = std::from_chars(b, e, v);
    }
    // The end pointer must reach the end of the word: "1.5" read as an integer stops at the dot
    // and is refused. A value too large for the type sets ec and is refused too.
    if (r.ec != std::errc() || r.ptr != e)
        throw ParseError(std::string(what) + " must be a number, got '" + w + "'");
    return w;
}

}  // namespace

// The parser does not consult this list, so a new command needs an entry here and a branch in
// parseCommand.
const std::vector<std::string>& commandNames() {
    static const std::vector<std::string> names{
        "tap",           "type",       "submit", "toggle", "scroll",        "drag",
        "wait",          "wait-until", "dump",   "tree",   "text",          "prefs",
        "scene",         "pause",      "resume", "quit",   "clipboard-set", "clipboard-get",
        "notifications", "screenshot", "where",  "glyphs"};
    return names;
}

std::optional<Command> parseCommand(std::string_view line) {
    std::string_view s = trim(line);
    // The line is already trimmed, so an indented '#' starts a comment too.
    if (s.empty() || s.front() == '#') return std::nullopt;
    size_t end = 0;
    while (end < s.size() && !isSpace(s[end])) ++end;
    Command c{std::string(s.substr(0, end)), {}};
    s.remove_prefix(end);
    const std::string& n = c.name;
    auto& a = c.args;
    if (n == "tap" || n == "submit" || n == "toggle" || n == "text" || n == "where") {
        a.push_back(takeRest(s, "PATH"));
    } else if (n == "type") {
        a.push_back(takeWord(s, "PATH"));
        // An absent TEXT is stored as an empty string, so args[1] exists for every parsed `type`.
        a.push_back(takeRest(s, "TEXT", /*optional=*/true));
    } else if (n == "scroll" || n == "drag") {
        a.push_back(takeWord(s, "PATH"));
        a.push_back(number(s, "X", false));
        a.push_back(number(s, "Y", false));
        requireEnd(s, n);
    } else if (n == "wait") {
        a.push_back(number(s, "MS", true));
        requireEnd(s, n);
    } else if (n == "wait-until") {
        a.push_back(takeWord(s, "PATH"));
        std::string state = takeWord(s, "shown or hidden");
        if (state != "shown" && state != "hidden")
            throw ParseError("wait-until wants 'shown' or 'hidden', got '" + state + "'");
        a.push_back(state);
        // The timeout is added only when written, so args holds two or three entries and the
        // reader of the command must test the size before using the third.
        if (!trim(s).empty()) a.push_back(number(s, "TIMEOUT_MS", true));
        requireEnd(s, n);
    } else if (n == "dump") {
        std::string path = takeRest(s, "PATH", /*optional=*/true);
        // `dump` and `dump ""` both leave args empty.
        if (!path.empty()) a.push_back(path);
    } else if (n == "clipboard-set") {
        a.push_back(takeRest(s, "TEXT", /*optional=*/true));
    } else if (n == "screenshot") {
        a.push_back(takeRest(s, "FILE"));
    } else if (n == "tree" || n == "prefs" || n == "scene" || n == "pause" || n == "resume" ||
               n == "quit" || n == "clipboard-get" || n == "notifications" || n == "glyphs") {
        requireEnd(s, n);
    } else {
        throw ParseError("unknown command '" + n + "'");
    }
    return c;
}

}  // namespace qv::driver
