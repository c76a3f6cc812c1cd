// Refusals written out: the program's name in usage, the layout of reading
// refusals, colour and width.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool_tree.hpp"

namespace {

using namespace vur::test::tool;


// The usage line shows the last part of argv[0]'s path, so "/usr/local/bin/parcel" gives "parcel".
// When that part isn't valid UTF-8, or nothing follows the last slash, "tool" stands in. One bad
// byte gives up the whole name: "p\xfe" isn't cut down to "p".
TEST(EngineMessages, ProgramNameShownInUsage) {
    struct Case {
        std::string argv0;
        std::string usage;
    };
    const Case cases[] = {
        {"tool", "Usage: tool [OPTIONS] <COMMAND>"},
        {"/usr/local/bin/parcel", "Usage: parcel [OPTIONS] <COMMAND>"},
        {"\xff", "Usage: tool [OPTIONS] <COMMAND>"},
        {"/usr/bin/p\xfe", "Usage: tool [OPTIONS] <COMMAND>"},
        {"", "Usage: tool [OPTIONS] <COMMAND>"},
        {"/usr/bin/", "Usage: tool [OPTIONS] <COMMAND>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.argv0));
        // The usage is read out of a refusal, so the second word has to be one the tree doesn't
        // know; a command it accepted would leave no message to look into.
        std::vector<std::string> argv{c.argv0, "bogus"};
        vur::cmdline::Tree t;
        build(t);
        auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)));
        ASSERT_FALSE(m.has_value());
        EXPECT_NE(m.error().message.find(c.usage), std::string::npos) << m.error().message;
        expect_clean_text(m.error().message);
    }
    // The name also heads the list of missing subcommands.
    check({{"-v"}, refused(Kind::SubcommandMissing, "'parcel' requires a subcommand")}, "/opt/parcel");
}


// A caller's typed model may find a match wanting; its refusals, in the
// words of clap's derive, get the same layout, under the usage of the
// command read.
TEST(EngineMessages, ReadingRefusalsGetTheLayout) {
    // The refusals here come from a match that succeeded, so "status" has to be accepted first.
    // They are then asked of the root's matches and written out by format, without the parser
    // having refused anything.
    vur::cmdline::Tree t;
    build(t);
    const std::vector<std::string> argv{"/bin/tool", "status"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string>(argv)));
    ASSERT_TRUE(m.has_value());
    const vur::cmdline::ArgMatches root = m->root();
    struct Case {
        vur::cmdline::Refusal refusal;
        Kind kind;
        std::string_view text;
    };
    const Case cases[] = {
        {root.no_value("config"), Kind::RequiredArgumentMissing, "the following required argument was not provided: config"},
        {root.no_subcommand(), Kind::SubcommandMissing, "a subcommand is required but one was not provided"},
        {root.unknown_subcommand("st\x1b[1matus"), Kind::UnrecognizedSubcommand,
         "the subcommand 'st\\u{1b}[1matus' wasn't recognized"},
    };
    // Each case is copied, since the table is const and the refusal still has to be given the
    // program's name. That name is the full "/bin/tool", while the expected usage says just
    // "tool": the shortening is left to format.
    for (Case c : cases) {
        c.refusal.program = argv[0];
        const vur::cmdline::ParseError e = vur::cmdline::format(c.refusal, t);
        EXPECT_EQ(to_string(e.kind), to_string(c.kind));
        // The whole message is compared, so blank lines count too, and there is no newline after
        // the closing hint.
        EXPECT_EQ(e.message, "error: " + std::string(c.text) +
                                 "\n\nUsage: tool [OPTIONS] <COMMAND>\n\nFor more information, try '--help'.");
    }
}


// Drops each run from ESC [ up to the next 'm' and keeps the rest: "\x1b[1mab\x1b[0m" becomes
// "ab". An ESC without a '[' after it stays, and would then show up as a difference.
std::string strip_escapes(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
            i = s.find('m', i);
            // An escape with no 'm' ends the text here. Without the break, ++i would wrap npos
            // round to 0 and the loop would start over without end.
            if (i == std::string_view::npos) break;
            continue;
        }
        out += s[i];
    }
    return out;
}

TEST(EngineStyle, ColourOnlyAddsEscapes) {
    const std::vector<std::vector<std::string>> vectors = {
        {"tool", "sned"},
        {"tool", "send", "alice", "box", "--name", "-x"},
        {"tool", "send", "alice", "box", "--replyto"},
        {"tool", "send", "alice", "box", "--dry-run", "--force"},
        {"tool", "-v"},
        {"tool", "send"},
        {"tool", "-h"},
        {"tool", "help", "send"},
    };
    for (const auto& argv : vectors) {
        SCOPED_TRACE(shown(argv));
        vur::cmdline::Tree t;
        build(t);
        // The braces matter: with parentheses round argv this line would declare a function named
        // words, not a variable.
        const vur::cmdline::Words words(std::span<const std::string>{argv});
        auto plain = match_shown(t, words);
        auto coloured = match_shown(t, words, vur::cmdline::Style{.color = true});
        ASSERT_FALSE(plain.has_value());
        ASSERT_FALSE(coloured.has_value());
        EXPECT_EQ(plain.error().kind, coloured.error().kind);
        EXPECT_EQ(plain.error().message.find('\x1b'), std::string::npos) << plain.error().message;
        // Without this check the next comparison would also pass if the colour setting did nothing
        // at all.
        EXPECT_NE(coloured.error().message.find("\x1b["), std::string::npos) << coloured.error().message;
        EXPECT_EQ(strip_escapes(coloured.error().message), plain.error().message);
    }
}


std::size_t columns(std::string_view s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and aren't counted, so "ü" (two bytes) and
    // "—" (three) count as one each. That equals the columns for the text used here, though not
    // for wide or combining characters.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Undoes the wrapping for a search: a line break with its indentation becomes one space, so "a\n
// b" gives "a b". Leading spaces go; a single trailing one may stay.
std::string squeeze_spaces(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    return out;
}

TEST(EngineStyle, HelpWrapsAtWidth) {
    constexpr std::string_view about =
        "Wraps long lines of help so that a narrow terminal shows them without breaking a word in the middle.";
    constexpr std::string_view depot_help =
        "The depot that receives every parcel sent from here, unless a parcel names another one itself.";
    constexpr std::string_view target_help = "Where the parcels end up after all of the sorting is done — über alles.";
    constexpr std::string_view sort_about = "Sort the waiting parcels by weight, size and the distance still to go.";
    // Even the shortest of the four texts has 70 columns, so each has to be broken at both widths.
    for (std::size_t width : {40u, 60u}) {
        SCOPED_TRACE(width);
        vur::cmdline::Tree t;
        auto root = t.root("wrap");
        root.about(about);
        root.arg("depot").long_name("depot").short_name('d').value_name("NAME").default_value("central").help(depot_help);
        root.arg("target").help(target_help);
        root.subcommand("sort").about(sort_about);
        // The usage line is never broken, so this one fits the narrower width.
        const std::vector<std::string> argv{"wrap", "--help"};
        auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)), vur::cmdline::Style{.width = width});
        ASSERT_FALSE(m.has_value());
        const std::string& help = m.error().message;
        std::size_t start = 0;
        while (start <= help.size()) {
            std::size_t end = help.find('\n', start);
            // The last line may have no newline. Setting end to the size puts start one past it,
            // which ends the loop.
            if (end == std::string::npos) end = help.size();
            const std::string_view line = std::string_view(help).substr(start, end - start);
            EXPECT_LE(columns(line), width) << "'" << line << "' in:\n" << help;
            EXPECT_FALSE(line.ends_with(' ')) << "'" << line << "'";
            start = end + 1;
        }
        // Wrapping moves words, it never drops or splits one.
        const std::string flat = squeeze_spaces(help);
        for (std::string_view text : {about, target_help, sort_about})
            EXPECT_NE(flat.find(text), std::string::npos) << text << " in:\n" << help;
        // The default is written after the help text and may wrap onto a line of its own, so the
        // two are looked for together in the squeezed text.
        EXPECT_NE(flat.find(std::string(depot_help) + " [default: central]"), std::string::npos) << help;
    }
}

} // namespace
