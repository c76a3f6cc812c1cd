// Matching words against the tool tree: the forms a word takes, what is refused,
// numbers, words that are not UTF-8, external subcommands.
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
#include "vur/cmdline/parsed.hpp"

namespace {

using namespace vur::test::tool;

TEST(EngineMatch, Forms) {
    constexpr Row rows[] = {
        // Positionals in declaration order; options before, between and after them.
        {{"send", "alice", "box"}, ok("[send] to=alice items=[box] count=500")},
        {{"-v", "send", "alice", "box", "crate"}, ok("verbose [send] to=alice items=[box,crate] count=500")},
        {{"send", "-a", "alice", "--reply-to", "bob", "box", "crate", "-n", "7", "--bulk"},
         ok("[send] to=alice items=[box,crate] reply-to=bob count=7 all bulk")},
        // A list of one occurrence ends at an option: more words would give it twice.
        {{"send", "alice", "box", "-n", "7", "crate"},
         refused(Kind::ConflictingArguments, "the argument '<items>...' cannot be used multiple times")},
        {{"-c", "/etc/tool.conf", "status"}, ok("config=/etc/tool.conf [status]")},
        // Every way of attaching a value to an option.
        {{"send", "alice", "box", "--name", "value"}, ok("[send] to=alice items=[box] name=value count=500")},
        {{"send", "alice", "box", "--name=value"}, ok("[send] to=alice items=[box] name=value count=500")},
        {{"send", "alice", "box", "-N", "value"}, ok("[send] to=alice items=[box] name=value count=500")},
        {{"send", "alice", "box", "-Nvalue"}, ok("[send] to=alice items=[box] name=value count=500")},
        {{"send", "alice", "box", "-N=value"}, ok("[send] to=alice items=[box] name=value count=500")},
        {{"send", "alice", "box", "--name=-x"}, ok("[send] to=alice items=[box] name=-x count=500")},
        {{"send", "alice", "box", "-aN=-x"}, ok("[send] to=alice items=[box] name=-x count=500 all")},
        {{"send", "alice", "box", "--name", "-"}, ok("[send] to=alice items=[box] name=- count=500")},
        {{"send", "alice", "box", "--name="}, ok("[send] to=alice items=[box] name= count=500")},
        // Clusters of short flags, a valued short option ending one.
        {{"send", "-ab", "alice", "box"}, ok("[send] to=alice items=[box] count=500 all bulk")},
        {{"send", "-ban7", "alice", "box"}, ok("[send] to=alice items=[box] count=7 all bulk")},
        {{"send", "-abn", "7", "alice", "box"}, ok("[send] to=alice items=[box] count=7 all bulk")},
        // An appending option collects every occurrence in order.
        {{"send", "alice", "box", "-t", "x", "--tag=y", "-tz"}, ok("[send] to=alice items=[box] count=500 tag=[x,y,z]")},
        // "--" ends options: what follows is positional, a later "--" included.
        {{"send", "--", "-x", "--y", "-a"}, ok("[send] to=-x items=[--y,-a] count=500")},
        {{"send", "alice", "--", "box", "--", "crate"}, ok("[send] to=alice items=[box,--,crate] count=500")},
        {{"send", "-a", "--", "alice", "box"}, ok("[send] to=alice items=[box] count=500 all")},
        // A trailing list takes every word after its first value.
        {{"exec", "run", "a", "-x", "--y", "--", "-h", "--version"}, ok("[exec] program=run args=[a,-x,--y,--,-h,--version]")},
        {{"exec", "run", "--", "-x", "--"}, ok("[exec] program=run args=[-x,--]")},
        {{"exec", "run"}, ok("[exec] program=run")},
        // ...but before its first value a dashed word is still an option.
        {{"exec", "run", "-x"}, refused(Kind::UnexpectedArgument, "unexpected argument '-x' found")},
        {{"exec", "run", "--yes"}, refused(Kind::UnexpectedArgument, "unexpected argument '--yes' found")},
        {{"exec", "run", "-h"}, refused(Kind::HelpRequested, "Usage: tool exec <program> [args]...")},
        // A one-or-more positional needs one value and takes more.
        {{"send", "alice"}, refused(Kind::RequiredArgumentMissing, "\n  <items>...", "\n  <to>")},
        // Subcommands by name, alias and hidden alias are reported by name.
        {{"transmit", "alice", "box"}, ok("[send] to=alice items=[box] count=500")},
        {{"xmit", "alice", "box"}, ok("[send] to=alice items=[box] count=500")},
        {{"queue", "-a", "flush", "--now"}, ok("[queue] all [flush] now")},
        {{"queue", "list"}, ok("[queue] [list]")},
        {{"zdebug"}, ok("[zdebug]")},
        {{"zdbg"}, ok("[zdebug]")},
        {{"send", "alice", "box", "--secret-knob", "k"}, ok("[send] to=alice items=[box] count=500 secret-knob=k")},
        // Defaults are filled in and converted like given values.
        {{"setup", "depot-7"}, ok("[setup] name=depot-7 mode=fast")},
        {{"setup", "--mode", "slow"}, ok("[setup] mode=slow")},
        {{"num", "5"}, ok("[num] big=5")},
    };
    check_all(rows);
}


TEST(EngineMatch, Refusals) {
    constexpr Row rows[] = {
        {{"send"}, refused(Kind::RequiredArgumentMissing,
                           "the following required arguments were not provided:\n  <to>\n  <items>...")},
        {{"exec"}, refused(Kind::RequiredArgumentMissing, "\n  <program>")},
        {{"-v"}, refused(Kind::SubcommandMissing,
                         "'tool' requires a subcommand but one was not provided\n"
                         "  [subcommands: send, transmit, xmit, exec, queue, status, setup, num, zdebug, zdbg, help]")},
        {{"-c", "x"}, refused(Kind::SubcommandMissing)},
        {{"queue"}, refused(Kind::SubcommandMissing, "'tool queue' requires a subcommand", "zdebug")},
        {{"queue", "-a"}, refused(Kind::SubcommandMissing, "[subcommands: list, flush, help]")},

        {{"bogus"}, refused(Kind::UnrecognizedSubcommand, "unrecognized subcommand 'bogus'", "tip:")},
        {{"sned", "alice", "box"}, refused(Kind::UnrecognizedSubcommand, "tip: a similar subcommand exists: 'send'")},
        {{"queue", "lsit"}, refused(Kind::UnrecognizedSubcommand, "tip: a similar subcommand exists: 'list'")},
        {{"help", "nope"}, refused(Kind::UnrecognizedSubcommand, "unrecognized subcommand 'nope'")},
        // Hidden subcommands and aliases are never suggested.
        {{"zdebgu"}, refused(Kind::UnrecognizedSubcommand, {}, "tip:")},
        {{"zdgb"}, refused(Kind::UnrecognizedSubcommand, {}, "tip:")},
        {{"xmti", "alice", "box"}, refused(Kind::UnrecognizedSubcommand, {}, "tip:")},

        {{"send", "alice", "box", "--bogus"}, refused(Kind::UnexpectedArgument, "unexpected argument '--bogus' found")},
        {{"send", "alice", "box", "--bogus=1"}, refused(Kind::UnexpectedArgument, "unexpected argument '--bogus' found")},
        {{"send", "alice", "box", "--=x"}, refused(Kind::UnexpectedArgument, "unexpected argument '--' found")},
        {{"send", "alice", "box", "--bogus=1"}, refused(Kind::UnexpectedArgument, "unexpected argument '--bogus' found")},
        {{"send", "alice", "box", "-y"}, refused(Kind::UnexpectedArgument, "unexpected argument '-y' found")},
        {{"send", "-ay", "alice", "box"}, refused(Kind::UnexpectedArgument, "unexpected argument '-y' found")},
        {{"send", "alice", "box", "--replyto", "bob"},
         refused(Kind::UnexpectedArgument, "tip: a similar argument exists: '--reply-to'")},
        {{"send", "alice", "box", "--secret-knbo", "k"}, refused(Kind::UnexpectedArgument, {}, "secret-knob")},
        {{"send", "-x", "alice"}, refused(Kind::UnexpectedArgument, "tip: to pass '-x' as a value, use '-- -x'")},
        {{"num", "1", "2", "3"}, refused(Kind::UnexpectedArgument, "unexpected argument '3' found")},
        {{"status", "now"}, refused(Kind::UnexpectedArgument, "unexpected argument 'now' found")},
        {{"status", "-V"}, refused(Kind::UnexpectedArgument, "'-V'")},
        {{"send", "alice", "box", "--version"}, refused(Kind::UnexpectedArgument, "'--version'")},
        {{"zdebug", "-V"}, refused(Kind::UnexpectedArgument)},

        {{"send", "alice", "box", "--reply-to"},
         refused(Kind::ValueRejected, "a value is required for '--reply-to <ADDRESS>' but none was supplied", "tip:")},
        {{"send", "alice", "box", "-N"}, refused(Kind::ValueRejected, "a value is required for '--name <name>'")},
        // An option left without its value: an unknown word after it is
        // what is reported, a known one leaves the missing value to tell.
        {{"send", "alice", "box", "--name", "-x"}, refused(Kind::UnexpectedArgument, "unexpected argument '-x' found")},
        {{"send", "alice", "box", "-N", "--all"},
         refused(Kind::ValueRejected, "a value is required for '--name <name>' but none was supplied", "tip:")},
        {{"send", "alice", "box", "-aN", "-x"}, refused(Kind::UnexpectedArgument, "unexpected argument '-x' found")},
        {{"send", "alice", "box", "--name", "--name", "-x"},
         refused(Kind::ValueRejected, "a value is required for '--name <name>' but none was supplied")},
        {{"send", "alice", "box", "--all=yes"},
         refused(Kind::ValueRejected, "unexpected value 'yes' for '--all' found; no more were expected")},
        {{"send", "alice", "box", "-a=yes"}, refused(Kind::ValueRejected, "unexpected value 'yes' for '--all'")},
        {{"--config=", "status"}, refused(Kind::ValueRejected, "a path must not be empty")},
        {{"-c", "", "status"}, refused(Kind::ValueRejected, "a path must not be empty")},
        {{"send", "alice", "box", "--count", "many"},
         refused(Kind::ValueRejected, "invalid value 'many' for '--count <count>': invalid digit found in string")},

        {{"send", "alice", "box", "--dry-run", "-f"},
         refused(Kind::ConflictingArguments, "the argument '--dry-run' cannot be used with '--force'")},
        {{"send", "alice", "box", "-f", "--dry-run"},
         refused(Kind::ConflictingArguments, "the argument '--force' cannot be used with '--dry-run'")},
        {{"send", "-a", "alice", "box", "--all"},
         refused(Kind::ConflictingArguments, "the argument '--all' cannot be used multiple times")},
        {{"send", "-aa", "alice", "box"}, refused(Kind::ConflictingArguments, "cannot be used multiple times")},
        {{"send", "alice", "box", "-n", "1", "--count=2"},
         refused(Kind::ConflictingArguments, "the argument '--count <count>' cannot be used multiple times")},

        {{"-h"}, refused(Kind::HelpRequested, "Usage: tool [OPTIONS] <COMMAND>")},
        {{"--help"}, refused(Kind::HelpRequested, "Usage: tool [OPTIONS] <COMMAND>")},
        {{"-vh"}, refused(Kind::HelpRequested, "Usage: tool [OPTIONS] <COMMAND>")},
        {{"help"}, refused(Kind::HelpRequested, "Usage: tool [OPTIONS] <COMMAND>")},
        {{"help", "send"}, refused(Kind::HelpRequested, "Usage: tool send [OPTIONS] <to> <items>...")},
        {{"help", "transmit"}, refused(Kind::HelpRequested, "Usage: tool send [OPTIONS] <to> <items>...")},
        {{"help", "queue", "list"}, refused(Kind::HelpRequested, "Usage: tool queue list")},
        {{"queue", "help", "flush"}, refused(Kind::HelpRequested, "Usage: tool queue flush [OPTIONS]")},
        {{"send", "-h"}, refused(Kind::HelpRequested, "Usage: tool send [OPTIONS] <to> <items>...")},
        {{"send", "alice", "--help", "--bogus"}, refused(Kind::HelpRequested, "Usage: tool send")},

        {{}, refused(Kind::HelpOnEmptyCommand, "Usage: tool [OPTIONS] <COMMAND>")},
        {{"setup"}, refused(Kind::HelpOnEmptyCommand, "Usage: tool setup [OPTIONS] [name]")},
        {{"setup", "--"}, refused(Kind::HelpOnEmptyCommand, "Usage: tool setup [OPTIONS] [name]")},

        {{"-V"}, refused(Kind::VersionRequested, "tool 1.2.3")},
        {{"--version"}, refused(Kind::VersionRequested, "tool 1.2.3")},
        {{"-v", "--version", "send"}, refused(Kind::VersionRequested, "tool 1.2.3")},
    };
    check_all(rows);
}


TEST(EngineMatch, NumberEdges) {
    // Long words outlive the table that views them.
    const std::string nines(3000, '9');
    const std::string nines_x = nines + "x";
    const std::string zeros_then_7 = std::string(3000, '0') + "7";
    const Row rows[] = {
        {{"num", "0", "0"}, ok("[num] big=0 small=0")},
        {{"num", "18446744073709551615", "4294967295"}, ok("[num] big=18446744073709551615 small=4294967295")},
        {{"num", "18446744073709551616"}, refused(Kind::ValueRejected, "number too large to fit in target type")},
        {{"num", "1", "4294967296"}, refused(Kind::ValueRejected, "for '[small]': number too large")},
        {{"num", "+7", "+7"}, ok("[num] big=7 small=7")},
        {{"num", "++7"}, refused(Kind::ValueRejected, "invalid digit found in string")},
        {{"num", "1", "++7"}, refused(Kind::ValueRejected, "invalid digit found in string")},
        {{"num", "0x10"}, refused(Kind::ValueRejected, "invalid digit found in string")},
        {{"num", ""}, refused(Kind::ValueRejected, "cannot parse integer from empty string")},
        {{"num", "1", "+"}, refused(Kind::ValueRejected, "cannot parse integer from empty string")},
        {{"num", " 1"}, refused(Kind::ValueRejected, "invalid digit found in string")},
        {{"num", "1 "}, refused(Kind::ValueRejected, "invalid digit found in string")},
        {{"num", "1_000"}, refused(Kind::ValueRejected, "invalid digit found in string")},
        {{"num", "--", "-1"}, refused(Kind::ValueRejected, "invalid value '-1' for '<big>': invalid digit")},
        {{"num", "--", "1", "-1"}, refused(Kind::ValueRejected, "invalid value '-1' for '[small]': invalid digit")},
        {{"num", nines}, refused(Kind::ValueRejected, "number too large to fit in target type")},
        {{"num", "1", nines}, refused(Kind::ValueRejected, "number too large to fit in target type")},
        {{"num", nines_x}, refused(Kind::ValueRejected, "invalid digit found in string")},
        {{"num", zeros_then_7, zeros_then_7}, ok("[num] big=7 small=7")},
        // Options convert the same way.
        {{"send", "alice", "box", "--count=18446744073709551615", "-l", "4294967295"},
         ok("[send] to=alice items=[box] count=18446744073709551615 limit=4294967295")},
        {{"send", "alice", "box", "-l4294967296"}, refused(Kind::ValueRejected, "number too large")},
        {{"send", "alice", "box", "--limit", ""}, refused(Kind::ValueRejected, "cannot parse integer from empty string")},
        // A signed kind takes a negative number in every spelling, within its bounds.
        {{"num", "1", "--offset", "-5"}, ok("[num] big=1 offset=-5")},
        {{"num", "1", "-o", "-5"}, ok("[num] big=1 offset=-5")},
        {{"num", "1", "-o-5"}, ok("[num] big=1 offset=-5")},
        {{"num", "1", "--offset=+5"}, ok("[num] big=1 offset=5")},
        {{"num", "1", "--offset", "-9223372036854775808"}, ok("[num] big=1 offset=-9223372036854775808")},
        {{"num", "1", "--offset", "9223372036854775807"}, ok("[num] big=1 offset=9223372036854775807")},
        {{"num", "1", "--offset", "-9223372036854775809"},
         refused(Kind::ValueRejected,
                 "invalid value '-9223372036854775809' for '--offset <offset>': number too small to fit in target type")},
        {{"num", "1", "--offset", "9223372036854775808"}, refused(Kind::ValueRejected, "number too large to fit")},
        {{"num", "1", "--offset", "-"}, refused(Kind::ValueRejected, "cannot parse integer from empty string")},
        {{"num", "1", "--offset", "-x"}, refused(Kind::UnexpectedArgument, "unexpected argument '-x' found")},
        {{"num", "1", "--offset", "--5"}, refused(Kind::UnexpectedArgument, "unexpected argument '--5' found")},
        // An unsigned kind given a negative number: one refusal naming the digit, no tip.
        {{"send", "alice", "box", "--count", "-5"},
         refused(Kind::ValueRejected, "invalid value '-5' for '--count <count>': invalid digit found in string", "tip:")},
        {{"num", "-5"}, refused(Kind::ValueRejected, "invalid value '-5' for '<big>': invalid digit found in string", "tip:")},
        {{"num", "1", "-5"}, refused(Kind::ValueRejected, "for '[small]': invalid digit", "tip:")},
    };
    check_all(rows);
}


TEST(EngineMatch, InvalidUtf8Words) {
    // The bad words: a lone byte, a cut sequence, an overlong form, a surrogate.
    using namespace std::string_view_literals;
    constexpr Row rows[] = {
        // Text refuses it wherever it stands; the message shows U+FFFD instead.
        {{"send", "\xff", "box"}, refused(Kind::ValueRejected, "invalid value '\xEF\xBF\xBD' for '<to>': invalid UTF-8")},
        {{"send", "alice", "ab\xc3(cd"}, refused(Kind::ValueRejected, "invalid UTF-8 was detected")},
        {{"send", "alice", "box", "--name=\xc0\xaf"}, refused(Kind::ValueRejected, "invalid UTF-8 was detected")},
        {{"send", "alice", "box", "-N", "\xed\xa0\x80"}, refused(Kind::ValueRejected, "invalid UTF-8 was detected")},
        {{"exec", "run", "ok", "\xff"}, refused(Kind::ValueRejected, "invalid UTF-8 was detected")},
        // A path is any non-empty word.
        {{"-c", "\xff", "status"}, ok("config=\xff [status]")},
        {{"--config=ab\xc3(cd", "status"}, ok("config=ab\xc3(cd [status]")},
        // Elsewhere the message still comes out as valid UTF-8.
        {{"\xff"}, refused(Kind::UnrecognizedSubcommand, "unrecognized subcommand '\xEF\xBF\xBD'")},
        {{"s\xe9nd"}, refused(Kind::UnrecognizedSubcommand, "unrecognized subcommand 's\xEF\xBF\xBDnd'")},
        {{"help", "\xff"}, refused(Kind::UnrecognizedSubcommand)},
        {{"--\xff"}, refused(Kind::UnexpectedArgument)},
        {{"-\xff"}, refused(Kind::UnexpectedArgument)},
        {{"send", "alice", "box", "--name", "-\xff"}, refused(Kind::UnexpectedArgument)},
        {{"status", "\xff"}, refused(Kind::UnexpectedArgument)},
        // A NUL never stands for "no short name".
        {{"send", "alice", "box", "-\0"sv}, refused(Kind::UnexpectedArgument, "'-\\u{0}'")},
        {{"send", "-a\0"sv, "alice", "box"}, refused(Kind::UnexpectedArgument)},
        // Control characters are spelled out instead of reaching the terminal.
        {{"bo\x1b[2Jgus"}, refused(Kind::UnrecognizedSubcommand, "'bo\\u{1b}[2Jgus'")},
    };
    check_all(rows);
}


// A command that takes external subcommands hands an unknown word and every
// later word over as one, for the caller to run: known subcommands and the
// command's own options still match first.
TEST(EngineExternal, UnknownWordBecomesExternalSubcommand) {
    auto make = [](vur::cmdline::Tree& t) {
        auto root = t.root("cargo");
        root.allow_external_subcommands();
        root.arg("verbose").short_name('v').flag();
        root.subcommand("build").arg("release").long_name("release").flag();
    };
    struct Case {
        std::vector<std::string_view> argv;
        std::string_view name;  // empty: no external subcommand
        std::string_view words; // its words, joined by '|'
    };
    const Case cases[] = {
        {{"cargo", "install", "foo", "--force", "-v"}, "install", "foo|--force|-v"},
        {{"cargo", "-v", "fmt"}, "fmt", ""},
        {{"cargo", "build", "--release"}, "", ""},
    };
    for (const Case& c : cases) {
        vur::cmdline::Tree t;
        make(t);
        auto m = match_shown(t, vur::cmdline::Words(std::span(c.argv)));
        ASSERT_TRUE(m.has_value()) << m.error().message;
        auto root = m->root();
        auto sub = root.remove_subcommand();
        ASSERT_TRUE(sub.has_value());
        if (c.name.empty()) {
            EXPECT_FALSE(sub->matches.has_external_values());
            EXPECT_TRUE(sub->matches.remove_external_values().empty());
            continue;
        }
        EXPECT_EQ(sub->name, c.name);
        ASSERT_TRUE(sub->matches.has_external_values());
        std::string joined;
        for (std::string_view w : sub->matches.remove_external_values()) joined += (joined.empty() ? "" : "|") + std::string(w);
        EXPECT_EQ(joined, c.words);
        EXPECT_FALSE(sub->matches.has_external_values()); // read once
    }
    // A word that is not UTF-8 is no subcommand name.
    vur::cmdline::Tree t;
    make(t);
    const std::vector<std::string_view> bad{"cargo", "\xff"};
    auto m = match_shown(t, vur::cmdline::Words(std::span(bad)));
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error().kind, Kind::UnrecognizedSubcommand);
}


// A kind over a function of the program's, which says why it refuses a word.
constexpr vur::cmdline::Expected<std::string_view, std::string_view> lower_word(std::string_view word) {
    for (const char c : word)
        if (c < 'a' || c > 'z') return vur::cmdline::Unexpected(std::string_view("lower-case letters only"));
    return word;
}
using Lower = vur::cmdline::Parsed<&lower_word>;

// The words of an external subcommand are taken as given (Raw) unless the
// command names their kind: then each is converted, and one its kind
// refuses is refused as a value is.
TEST(EngineExternal, WordsReadAsTheKindTheCommandNames) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto hub = [](vur::cmdline::Tree& t, int kind) {
        auto root = t.root("hub").allow_external_subcommands();
        if (kind == 1) root.external_subcommand_kind<Text>();
        if (kind == 2) root.external_subcommand_kind<U32>();
        if (kind == 3) root.external_subcommand_kind<Lower>();
    };
    const struct {
        int kind; // 0: none named, 1: Text, 2: U32, 3: Lower
        std::vector<std::string_view> argv;
        std::string_view words; // read back, or the refusal's text
        bool accepted;
    } cases[] = {
        {0, {"hub", "run", "\xff", ""}, "\xef\xbf\xbd|", true},
        {1, {"hub", "run", "caf\xc3\xa9"}, "caf\u00e9", true},
        {1, {"hub", "run", "ok", "\xff"}, "error: invalid UTF-8 was detected in one or more arguments", false},
        {2, {"hub", "run", "1", "42"}, "1|42", true},
        {2, {"hub", "run", "1", "x\x1b"}, "error: invalid value 'x\\u{1b}' for the words of 'run': invalid digit found in string", false},
        {3, {"hub", "run", "go", "on"}, "go|on", true},
        {3, {"hub", "run", "go", "Up"}, "error: invalid value 'Up' for the words of 'run': lower-case letters only", false},
    };
    for (const auto& c : cases) {
        vur::cmdline::Tree t;
        hub(t, c.kind);
        auto m = match_shown(t, vur::cmdline::Words(std::span(c.argv)));
        if (!c.accepted) {
            ASSERT_FALSE(m.has_value());
            EXPECT_EQ(m.error().kind, Kind::ValueRejected);
            EXPECT_TRUE(m.error().message.starts_with(c.words)) << m.error().message;
            expect_clean_text(m.error().message);
            continue;
        }
        ASSERT_TRUE(m.has_value()) << m.error().message;
        auto sub = m->root().remove_subcommand();
        ASSERT_TRUE(sub && sub->external);
        std::string joined;
        const auto put = [&](std::string_view w) { joined += (joined.empty() ? "" : "|") + printable(w); };
        if (c.kind == 0)
            for (std::string_view w : sub->matches.remove_external_values()) put(w);
        if (c.kind == 1)
            for (std::string_view w : sub->matches.remove_external_values<Text>()) put(w);
        if (c.kind == 2)
            for (std::uint32_t n : sub->matches.remove_external_values<U32>()) put(std::to_string(n));
        if (c.kind == 3)
            for (std::string_view w : sub->matches.remove_external_values<Lower>()) put(w);
        EXPECT_EQ(joined, c.words);
    }
    // Read as another kind than they are: the program's mistake.
    vur::cmdline::Tree t;
    hub(t, 0);
    const std::vector<std::string_view> line{"hub", "run", "x"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span(line)));
    ASSERT_TRUE(m.has_value());
    auto sub = m->root().remove_subcommand();
    EXPECT_DEATH((void)sub->matches.remove_external_values<Text>(),
                 "reading as text the words of an external subcommand, which are raw, the subcommand 'run'");
}

// A program that dispatches on the subcommand's name reads a built-in
// one's arguments only where the name is the built-in one's: no word the
// user types makes an external subcommand carry that name, and reading an
// external one as a command finds nothing and refuses it, never stops.
TEST(EngineExternal, UserInputNeverMakesAReadADefect) {
    auto make = [](vur::cmdline::Tree& t) {
        auto plugins = t.root("host").subcommand("plugins");
        plugins.allow_external_subcommands();
        plugins.subcommand("run").alias("r").arg("fast").long_name("fast").flag();
    };
    struct Case {
        std::vector<std::string_view> argv;
        std::optional<Kind> refused; // nothing: accepted
        std::string_view outcome;    // "fast" for the built-in run; else the external's name, or the refusal's text
    };
    const Case cases[] = {
        {{"host", "plugins", "run", "--fast"}, std::nullopt, "fast"},
        {{"host", "plugins", "r", "--fast"}, std::nullopt, "fast"},
        {{"host", "plugins", "--", "run", "--fast"}, Kind::UnexpectedArgument,
         "tip: subcommand 'run' exists; to use it, remove the '--' before it"},
        {{"host", "plugins", "--", "r"}, Kind::UnexpectedArgument, "unexpected argument 'r' found"}, // a hidden alias: no tip
        {{"host", "plugins", "--", "lint", "--fast"}, std::nullopt, "lint"},
        {{"host", "plugins", "lint", "--fast"}, std::nullopt, "lint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.argv));
        vur::cmdline::Tree t;
        make(t);
        auto m = match_shown(t, vur::cmdline::Words(std::span(c.argv)));
        if (c.refused) {
            ASSERT_FALSE(m.has_value());
            EXPECT_EQ(m.error().kind, *c.refused);
            EXPECT_NE(m.error().message.find(c.outcome), std::string::npos) << m.error().message;
            continue;
        }
        ASSERT_TRUE(m.has_value()) << m.error().message;
        auto plugins = m->root().remove_subcommand()->matches;
        auto sub = *plugins.remove_subcommand();
        if (sub.name == "run") { // the dispatch of a program that knows its subcommands
            EXPECT_FALSE(sub.external);
            EXPECT_EQ(c.outcome, "fast");
            EXPECT_TRUE(*sub.matches.remove_one<Flag>("fast"));
            continue;
        }
        EXPECT_TRUE(sub.external);
        EXPECT_EQ(sub.name, c.outcome);
        // Read as the built-in one: nothing there, and a refusal to report,
        // shown against the command the external one stands under.
        EXPECT_FALSE(sub.matches.remove_one<Flag>("fast").has_value());
        EXPECT_TRUE(sub.matches.remove_many<Text>("fast").empty());
        EXPECT_FALSE(sub.matches.given("fast"));
        EXPECT_FALSE(sub.matches.value_source("fast").has_value());
        const vur::cmdline::ParseError e = vur::cmdline::format(sub.matches.no_value("fast"), t);
        EXPECT_EQ(e.kind, Kind::UnrecognizedSubcommand);
        EXPECT_NE(e.message.find("the subcommand 'lint' wasn't recognized"), std::string::npos) << e.message;
        EXPECT_NE(e.message.find("Usage: host plugins"), std::string::npos) << e.message;
        // Its words are still all there.
        std::string words;
        for (std::string_view w : sub.matches.remove_external_values()) words += w;
        EXPECT_EQ(words, "--fast");
    }
}

} // namespace
