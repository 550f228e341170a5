#pragma once
// One line of a headless script, parsed. Pure: no process involved.
//
// PATH arguments are slash-separated view names from the scene root. A PATH
// that ends the line is the rest of the line (names may hold spaces); a PATH
// followed by another argument is written in double quotes when it holds
// spaces; any PATH may be quoted. TEXT arguments are the rest of the line, or
// one double-quoted text (for leading or trailing spaces, or an empty text).
// In quotes, \" is a quote and \\ a backslash. Blank lines and lines starting
// with '#' are skipped.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::driver {

struct ParseError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

struct Command {
    std::string name;               // "tap", "wait-until", ...
    std::vector<std::string> args;  // PATH, TEXT, numbers as written
    bool operator==(const Command&) const = default;
};

// The parsed command, nullopt for a blank or comment line; throws ParseError
// for an unknown command or missing or malformed arguments.
std::optional<Command> parseCommand(std::string_view line);

// Every command name the driver knows, in the README's order.
const std::vector<std::string>& commandNames();

}  // namespace qv::driver
