// Words from the argument vector, and argv[0], are shown in refusals, tips,
// usage and help. What could steer the terminal or hide or reorder the text
// around it is shown escaped in every such place; letters and marks of any
// script, and the joiners, variation selectors and tags that are part of a
// word or an emoji, are shown as typed.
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
    {"zero width non-joiner", "\u200C", "\\u{200c}"},
    {"two joiners", "\u200D\u200D", "\\u{200d}\\u{200d}"},
    {"combining grapheme joiner", "\u034F", "\\u{34f}"},
    {"hangul choseong filler", "\u115F", "\\u{115f}"},
    {"hangul jungseong filler", "\u1160", "\\u{1160}"},
    {"khmer inherent vowels", "\u17B4\u17B5", "\\u{17b4}\\u{17b5}"},
    {"mongolian free variation selectors", "\u180B\u180C\u180D\u180F", "\\u{180b}\\u{180c}\\u{180d}\\u{180f}"},
    {"hangul filler", "\u3164", "\\u{3164}"},
    {"variation selectors 1 and 16", "\uFE00\uFE0F", "\\u{fe00}\\u{fe0f}"},
    {"halfwidth hangul filler", "\uFFA0", "\\u{ffa0}"},
    {"ideographic variation selectors", "\U000E0100\U000E01EF", "\\u{e0100}\\u{e01ef}"},
    {"cancel tag", "\U000E007F", "\\u{e007f}"},
    {"escape typed as text", "\\u{202e}", "\\u{5c}u{202e}"},
    {"escape typed after a backslash", "\\\\u{202e}", "\\\\u{5c}u{202e}"},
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
    {"backslash", "\\", "\\"},
    {"backslash before an escape", "\\\u202E", "\\\\u{202e}"},
    {"backslash u without brace", "\\u202e", "\\u202e"},
};

// Whole words, where the start and the end of the word are context too.
constexpr Payload words[] = {
    {"joiner at the start", "\u200Dsend", "\\u{200d}send"},
    {"joiner at the end", "send\u200D", "send\\u{200d}"},
    {"emoji presentation after a letter", "send\uFE0F", "send\\u{fe0f}"},
    {"emoji selector after a digit, no keycap", "send1\uFE0F", "send1\\u{fe0f}"},
    {"text selector in a keycap", "#\uFE0E\u20E3", "#\\u{fe0e}\u20E3"},
    {"selector after a selector", "\u2764\uFE0F\uFE0F", "\u2764\uFE0F\\u{fe0f}"},
    {"mongolian selector not listed for its letter", "\u1820\u180D", "\u1820\\u{180d}"},
    {"ideographic selector after a compatibility ideograph", "\uF900\U000E0100", "\uF900\\u{e0100}"},
    {"joiner after a virama, nothing after it", "\u0915\u094D\u200D", "\u0915\u094D\\u{200d}"},
    {"non-joiner where nothing joins", "\u0648\u200C\u0627", "\u0648\\u{200c}\u0627"},
    {"non-joiner beside an escape", "\u06CC\u202E\u200C\u062E", "\u06CC\\u{202e}\\u{200c}\u062E"},
    {"joiner from an emoji to a letter", "\U0001F600\u200Da", "\U0001F600\\u{200d}a"},
    {"joiner after an unassigned pictograph", "\U0001FC00\u200D\U0001F600", "\\u{1fc00}\\u{200d}\U0001F600"},
    {"joiner from an emoji past an escape", "\U0001F600\u200B\u200D\U0001F600", "\U0001F600\\u{200b}\\u{200d}\U0001F600"},
    {"flag tags in capitals",
     "\U0001F3F4\U000E0047\U000E0042\U000E0053\U000E0043\U000E0054\U000E007F",
     "\U0001F3F4\\u{e0047}\\u{e0042}\\u{e0053}\\u{e0043}\\u{e0054}\\u{e007f}"},
    {"flag tags without the cancel tag", "\U0001F3F4\U000E0067\U000E0062\U000E0073",
     "\U0001F3F4\\u{e0067}\\u{e0062}\\u{e0073}"},
    {"flag tags without the flag", "a\U000E0067\U000E0062\U000E0073\U000E007F",
     "a\\u{e0067}\\u{e0062}\\u{e0073}\\u{e007f}"},
    {"flag tags too many", "\U0001F3F4\U000E0061\U000E0061\U000E0061\U000E0061\U000E0061\U000E0061\U000E0061\U000E0061\U000E007F",
     "\U0001F3F4\\u{e0061}\\u{e0061}\\u{e0061}\\u{e0061}\\u{e0061}\\u{e0061}\\u{e0061}\\u{e0061}\\u{e007f}"},
    {"tag after a whole flag", "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F\U000E0041",
     "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F\\u{e0041}"},
    // Shown as typed: the joiners, selectors and tags are part of the word.
    {"sinhala sri (joiner after al-lakuna)", "\u0DC1\u0DCA\u200D\u0DBB\u0DD3", "\u0DC1\u0DCA\u200D\u0DBB\u0DD3"},
    {"persian mikhaham (non-joiner)", "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",
     "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"},
    {"hindi half form (joiner after virama)", "\u0915\u094D\u200D\u0937", "\u0915\u094D\u200D\u0937"},
    {"hindi explicit virama (non-joiner)", "\u0915\u094D\u200C\u0937", "\u0915\u094D\u200C\u0937"},
    {"bengali ra before ya-phala", "\u09B0\u200D\u09CD\u09AF", "\u09B0\u200D\u09CD\u09AF"},
    {"family emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    {"emoji with skin tone, joined", "\U0001F469\U0001F3FD\u200D\U0001F4BB", "\U0001F469\U0001F3FD\u200D\U0001F4BB"},
    {"rainbow flag (selector, then joiner)", "\U0001F3F3\uFE0F\u200D\U0001F308", "\U0001F3F3\uFE0F\u200D\U0001F308"},
    {"red heart", "\u2764\uFE0F", "\u2764\uFE0F"},
    {"keycap", "#\uFE0F\u20E3", "#\uFE0F\u20E3"},
    {"intersection with serifs", "\u2229\uFE00", "\u2229\uFE00"},
    {"mongolian second form", "\u1820\u180B", "\u1820\u180B"},
    {"flag of scotland", "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",
     "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"},
    {"ideographic variation sequence", "\u845B\U000E0100", "\u845B\U000E0100"},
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
    {"after an option left without its value", {"vur", "send", "a", "b", "--reply-to", "--W"}, "unexpected argument '--",
     "' found"},
    {"tip: value after '--'", {"vur", "live", "fork", "--W"}, "use '-- --", "'"},
};

std::string with(std::string_view text, std::string_view word) {
    std::string out;
    for (char c : text) {
        if (c == 'W') out += word;
        else out += c;
    }
    return out;
}

void expect_shown_in_every_position(const Payload& p, const std::string& word, const std::string& shown) {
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

TEST(Payloads, ShownEscapedInEveryEchoPosition) {
    for (const Payload& p : payloads)
        expect_shown_in_every_position(p, "a" + std::string(p.bytes) + "b", "a" + std::string(p.shown) + "b");
}

TEST(Payloads, InvisiblesShownAsTypedOnlyInsideRealWords) {
    for (const Payload& p : words) expect_shown_in_every_position(p, std::string(p.bytes), std::string(p.shown));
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
