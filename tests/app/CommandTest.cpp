// Parsing of the headless driver's script lines: quoting, rest-of-line paths,
// numbers, and the errors a script writer sees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/driver/Command.h"

namespace qv::driver {
namespace {

using Args = std::vector<std::string>;

// A path that is the last argument runs to the end of the line, so tap needs no quotes around
// spaces. Where more follows, as in type or wait-until, an unquoted path ends at the first space
// and one with spaces must be quoted.
TEST(CommandTest, ParsesEveryCommandWithItsQuotingRules) {
    struct Case {
        const char* line;
        const char* name;
        Args args;
    };
    // Some rows mark edges. A trailing carriage return is dropped, as in scripts with Windows line
    // ends. Quoted text keeps its outer spaces and resolves backslash escapes. A missing text for
    // type or clipboard-set becomes one empty argument, whereas dump without a path has no
    // arguments at all. Numbers stay strings in args.
    for (const Case& c : std::vector<Case>{
             {"tap MainCanvas/Contact/Add Btn", "tap", {"MainCanvas/Contact/Add Btn"}},
             {"  tap   \"Main Canvas/Ok\"  ", "tap", {"Main Canvas/Ok"}},
             {"tap MainCanvas/Ok\r", "tap", {"MainCanvas/Ok"}},
             {"type Canvas/Name Alice Smith", "type", {"Canvas/Name", "Alice Smith"}},
             {"type \"Canvas/Nick Name\" Bob", "type", {"Canvas/Nick Name", "Bob"}},
             {"type Canvas/Name \"  two spaces \"", "type", {"Canvas/Name", "  two spaces "}},
             {"type Canvas/Name \"say \\\"hi\\\" \\\\o/\"",
              "type",
              {"Canvas/Name", "say \"hi\" \\o/"}},
             {"type Canvas/Name", "type", {"Canvas/Name", ""}},
             {"type Canvas/Name \"\"", "type", {"Canvas/Name", ""}},
             {"type Canvas/Name 日本語 ☺", "type", {"Canvas/Name", "日本語 ☺"}},
             {"submit Canvas/Msg Input", "submit", {"Canvas/Msg Input"}},
             {"toggle Settings/Vibration", "toggle", {"Settings/Vibration"}},
             {"scroll \"Canvas/Message Scroll View\" 0 0.25",
              "scroll",
              {"Canvas/Message Scroll View", "0", "0.25"}},
             {"drag Canvas/Pages 0.5 1", "drag", {"Canvas/Pages", "0.5", "1"}},
             {"wait 1500", "wait", {"1500"}},
             {"wait-until \"Main Canvas/Pop up\" shown 16000",
              "wait-until",
              {"Main Canvas/Pop up", "shown", "16000"}},
             {"wait-until Canvas/Spinner hidden", "wait-until", {"Canvas/Spinner", "hidden"}},
             {"dump", "dump", {}},
             {"dump MainCanvas/Wallet Page", "dump", {"MainCanvas/Wallet Page"}},
             {"tree", "tree", {}},
             {"text MainCanvas/Title Text", "text", {"MainCanvas/Title Text"}},
             {"prefs", "prefs", {}},
             {"scene", "scene", {}},
             {"pause", "pause", {}},
             {"resume", "resume", {}},
             {"quit", "quit", {}},
             {"clipboard-set 0x1k00+ab cd", "clipboard-set", {"0x1k00+ab cd"}},
             {"clipboard-set", "clipboard-set", {""}},
             {"clipboard-get", "clipboard-get", {}},
             {"screenshot /tmp/shot one.png", "screenshot", {"/tmp/shot one.png"}},
         }) {
        auto parsed = parseCommand(c.line);
        // The assertion stops the test here, because the next lines dereference the result.
        ASSERT_TRUE(parsed) << c.line;
        EXPECT_EQ(parsed->name, c.name) << c.line;
        EXPECT_EQ(parsed->args, c.args) << c.line;
    }
}

// A skipped line gives an empty result and no exception, which lets a caller tell it from a
// malformed one.
TEST(CommandTest, BlankAndCommentLinesAreSkipped) {
    for (const char* line : {"", "   ", "\t\r", "# a comment", "   # indented comment"})
        EXPECT_FALSE(parseCommand(line)) << line;
}

TEST(CommandTest, MalformedLinesAreParseErrorsThatSayWhy) {
    struct Case {
        const char* line;
        // Only a part of the message, so the rest of the wording may change freely.
        const char* says;
    };
    // The three quote rows differ: one is never closed, one is closed but runs straight into more
    // text, and one is closed properly but followed by an argument that tap does not take. "wait
    // -5" passes as a number and is then refused for its sign.
    for (const Case& c : std::vector<Case>{
             {"jump Canvas", "unknown command 'jump'"},
             {"tap", "missing PATH"},
             {"tap \"Canvas/Ok", "quote is not closed"},
             {"tap \"Canvas\"/Ok", "closing quote must be followed by a space"},
             {"tap \"Canvas/Ok\" extra", "unexpected text after PATH"},
             {"wait", "missing MS"},
             {"wait soon", "MS must be a number"},
             {"wait -5", "must not be negative"},
             {"wait 10 20", "takes no more arguments"},
             {"scroll Canvas/List 0", "missing Y"},
             {"scroll Canvas/List 0 down", "Y must be a number"},
             {"wait-until Canvas/X visible", "'shown' or 'hidden'"},
             {"wait-until Canvas/X shown 1s", "TIMEOUT_MS must be a number"},
             {"prefs all", "takes no more arguments"},
             {"screenshot", "missing FILE"},
         }) {
        try {
            parseCommand(c.line);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // rows run; an exception of another type would leave the loop and end the test.
            ADD_FAILURE() << "no error for: " << c.line;
        } catch (const ParseError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.says)) << c.line;
        }
    }
}

TEST(CommandTest, TheCommandListIsTheReadmes) {
    // ElementsAre checks the order as well as the names, so a new command must be added here at
    // its place in the list.
    EXPECT_THAT(commandNames(),
                ::testing::ElementsAre("tap", "type", "submit", "toggle", "scroll", "drag", "wait",
                                       "wait-until", "dump", "tree", "text", "prefs", "scene",
                                       "pause", "resume", "quit", "clipboard-set", "clipboard-get",
                                       "notifications", "screenshot", "where", "glyphs"));
    for (const auto& n : commandNames()) {
        // Every listed command is known to the parser (with a plausible argument).
        std::string line = n + " A/B 0 0";
        // The made-up arguments do not suit every command: "prefs A/B 0 0" is refused for having
        // arguments. Such errors are fine here, since they show that the name itself was
        // recognised.
        try {
            parseCommand(line);
        } catch (const ParseError& e) {
            EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("unknown command"))) << n;
        }
    }
}

}  // namespace
}  // namespace qv::driver
