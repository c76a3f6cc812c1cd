// Words from the argument vector, and argv[0], are shown in refusals, tips,
// usage and help. What could steer the terminal or hide or reorder the text
// around it is shown escaped in every such place; letters and marks of any
// script are shown as typed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "vur/cli/cli.hpp"

namespace {

struct Payload {
    const char* name;
    std::string_view bytes;
    std::string_view shown; // how a message shows it
};

// Each is put between "a" and "b" so that it has text on both sides to hide or reorder.
constexpr Payload payloads[] = {
    {"right-to-left override", "\u202E", "\\u{202e}"},
    {"left-to-right isolate", "\u2066", "\\u{2066}"},
    {"first strong isolate", "\u2068", "\\u{2068}"},
    {"pop directional isolate", "\u2069", "\\u{2069}"},
    {"arabic letter mark", "\u061C", "\\u{61c}"},
    {"zero width space", "\u200B", "\\u{200b}"},
    {"zero width joiner", "\u200D", "\\u{200d}"},
    {"byte order mark", "\uFEFF", "\\u{feff}"},
    {"soft hyphen", "\u00AD", "\\u{ad}"},
    {"line separator", "\u2028", "\\u{2028}"},
    {"paragraph separator", "\u2029", "\\u{2029}"},
    {"interlinear annotation anchor", "\uFFF9", "\\u{fff9}"},
    {"tag letter", "\U000E0041", "\\u{e0041}"},
    {"private use", "\uE000", "\\u{e000}"},
    {"unassigned", "\xCD\xB8", "\\u{378}"},
    {"escape", "\x1B[31m", "\\u{1b}[31m"},
    {"C1 control sequence introducer", "\xC2\x9B", "\\u{9b}"},
    {"invalid UTF-8", "\xFF", "\xEF\xBF\xBD"},
    // Shown as typed: real words of any script.
    {"latin with accent", "\u00E9t\u00E9", "\u00E9t\u00E9"},
    {"combining acute", "e\u0301", "e\u0301"},
    {"arabic", "\u0645\u0631\u062D\u0628\u0627", "\u0645\u0631\u062D\u0628\u0627"},
    {"hebrew", "\u05E9\u05DC\u05D5\u05DD", "\u05E9\u05DC\u05D5\u05DD"},
    {"japanese", "\u65E5\u672C", "\u65E5\u672C"},
    {"devanagari with marks", "\u0928\u092E\u0938\u094D\u0924\u0947", "\u0928\u092E\u0938\u094D\u0924\u0947"},
    {"emoji", "\U0001F44D", "\U0001F44D"},
    {"ideographic space", "\u3000", "\u3000"},
};

// Where a word is echoed: the argument vector with the word in it (W stands
// for the word), and the text around the word in the message.
struct Position {
    const char* name;
    std::vector<std::string_view> argv;
    std::string_view before, after;
};

const Position positions[] = {
    {"unknown subcommand", {"vur", "W"}, "unrecognized subcommand '", "'"},
    {"unknown subcommand after help", {"vur", "help", "W"}, "unrecognized subcommand '", "'"},
    {"unknown long option", {"vur", "list", "--W"}, "unexpected argument '--", "' found"},
    {"positional too many", {"vur", "setup", "id", "mode", "W"}, "unexpected argument '", "' found"},
    {"rejected value", {"vur", "poll", "me", "--timeout", "W"}, "invalid value '", "' for '--timeout"},
    {"value given to a flag", {"vur", "list", "--all=W"}, "unexpected value '", "' for '--all'"},
    {"tip: value with '='", {"vur", "send", "a", "b", "--reply-to", "-W"}, "use '--reply-to=-", "'"},
    {"tip: value after '--'", {"vur", "live", "fork", "-xW"}, "use '-- -x", "'"},
};

std::string with(std::string_view text, std::string_view word) {
    std::string out;
    for (char c : text) {
        if (c == 'W') out += word;
        else out += c;
    }
    return out;
}

TEST(Payloads, ShownEscapedInEveryEchoPosition) {
    for (const Payload& p : payloads) {
        const std::string word = "a" + std::string(p.bytes) + "b";
        const std::string shown = "a" + std::string(p.shown) + "b";
        const bool escaped = p.bytes != p.shown;
        for (const Position& pos : positions) {
            SCOPED_TRACE(std::string(p.name) + " in " + pos.name);
            std::vector<std::string> argv;
            for (std::string_view w : pos.argv) argv.push_back(w == "vur" ? std::string(w) : with(w, word));
            const auto r = vur::cli::try_parse_args(std::span<const std::string>(argv), {80, true});
            ASSERT_FALSE(r.has_value());
            const std::string& m = r.error().message;
            // Coloured: the word may sit inside its own colour, so look for it alone.
            EXPECT_NE(m.find(shown), std::string::npos) << m;
            if (escaped) {
                EXPECT_EQ(m.find(p.bytes), std::string::npos) << m;
            }
            const auto plain = vur::cli::try_parse_args(std::span<const std::string>(argv));
            EXPECT_NE(plain.error().message.find(std::string(pos.before) + shown + std::string(pos.after)),
                      std::string::npos)
                << plain.error().message;
        }
    }
}

// argv[0] names the program in usage lines, in refusals and in help. A name
// that would need escaping is not shown at all: the program's own name is.
TEST(Payloads, ProgramNameThatHidesTextIsNotShown) {
    for (const Payload& p : payloads) {
        SCOPED_TRACE(p.name);
        const std::string argv0 = "/usr/bin/v" + std::string(p.bytes) + "r";
        const bool escaped = p.bytes != p.shown;
        for (std::vector<std::string> argv : {std::vector<std::string>{argv0, "sned"}, {argv0, "--help"}, {argv0, "live", "-h"}}) {
            const auto r = vur::cli::try_parse_args(std::span<const std::string>(argv));
            ASSERT_FALSE(r.has_value());
            const std::string& m = r.error().message;
            const std::string name = escaped ? "vur" : "v" + std::string(p.bytes) + "r";
            EXPECT_NE(m.find("Usage: " + name + " "), std::string::npos) << m;
            if (escaped) {
                EXPECT_EQ(m.find(p.bytes), std::string::npos) << m;
            }
        }
    }
}

} // namespace
