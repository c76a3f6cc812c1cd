// Hostile argument vectors: whatever the words hold, try_parse_args answers
// with a Cli or a refusal, never a crash, a hang or a garbled message. Each
// row names its exact outcome; every outcome is also held to the invariants
// a caller relies on when it prints what came back (one-line renderings,
// non-empty valid UTF-8 refusal messages free of terminal control bytes).
//
// The rows are constant tables of words. Where "{}" appears in a word, the
// word under test is put in its place: one table serves many hostile words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "invariants.hpp"
#include "test_support.hpp"
#include "words.hpp"

namespace {

using namespace std::string_view_literals;
using vur::test::Outcome;
using vur::test::shown;
using vur::test::Words;
using Kind = vur::test::Kind;
using Args = std::vector<std::string>;

// ---- invariants ------------------------------------------------------------------------

using vur::invariants::has_terminal_controls;
using vur::invariants::valid_utf8;

// A Kind read from an Outcome could hold a number that matches no enumerator, so it is looked up
// in the parser's own table of kinds. A kind added to the enum but not to that table fails here as
// soon as a row produces it.
bool known_kind(Kind kind) {
    return std::ranges::find(vur::cmdline::all_parse_error_kinds, kind) != std::end(vur::cmdline::all_parse_error_kinds);
}

// What every outcome must satisfy, whatever the input was.
void expect_sane(const Outcome& r) {
    // The two outcomes have separate rules. An accepted line is held to one line and valid UTF-8
    // only. The check for terminal controls applies to refusal messages, which are meant to be
    // printed as they are.
    if (r.accepted) {
        // Without a command there is no rendering to check. This is let through here, so a test
        // that needs a command has to assert has_command itself, as check_rows does.
        if (!r.has_command) return;
        const std::string& line = r.rendering;
        // Failure output is cut to 200 bytes, because some tests parse words of a mebibyte and
        // would otherwise flood the log.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line.substr(0, 200);
        EXPECT_TRUE(valid_utf8(line)) << line.substr(0, 200);
        return;
    }
    // The number is printed because a kind that fails this check may have no name to print.
    EXPECT_TRUE(known_kind(r.kind)) << static_cast<int>(r.kind);
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(valid_utf8(r.message)) << r.message.substr(0, 200);
    EXPECT_FALSE(has_terminal_controls(r.message)) << r.message.substr(0, 200);
    EXPECT_EQ(r.line.find('\n'), std::string::npos);
}

// The vector is taken by value, so the caller's copy keeps its shape. check_rows relies on this:
// it shows the words without the program's name and then parses them with it.
Args with_vur(Args args) {
    args.insert(args.begin(), "vur");
    return args;
}

// Parses the whole vector, element 0 the program's name.
Outcome parse(const Args& args) {
    // The span type is spelled out to pick the overload for std::string elements.
    // EmptyArgumentVector also calls the overloads for std::string_view elements and for argc and
    // argv.
    Outcome r = vur::test::parse_args(std::span<const std::string>(args));
    // expect_sane uses non-fatal checks only, so a broken invariant is reported and the outcome
    // still reaches the caller for its own, more exact checks. Tests that call
    // vur::test::parse_args directly skip this step and must call expect_sane themselves where it
    // applies.
    expect_sane(r);
    return r;
}

// Used in failure messages only; the cut at 400 bytes keeps reports on huge inputs readable.
std::string describe(const Outcome& r) { return r.line.substr(0, 400); }

// ---- rows ------------------------------------------------------------------------------

// A row expects a refusal of a kind, or a success with this rendering.
struct Expected {
    // The constructors are implicit so that a row can give a bare Kind or a bare string. The const
    // char* one is needed as well: going from a literal to string_view and then to Expected would
    // take two user-defined conversions, and the language applies only one implicitly.
    constexpr Expected(Kind kind) : refused(true), kind(kind) {}
    constexpr Expected(std::string_view rendering) : rendering(rendering) {}
    constexpr Expected(const char* rendering) : rendering(rendering) {}

    // The two text constructors leave this at false, so the default is what marks a row as a
    // success.
    bool refused = false;
    // Meaningful only when refused is true, just as rendering is meaningful only when it is false.
    // The view does not own its text, so rows must point at literals or other storage that
    // outlives them.
    Kind kind{};
    std::string_view rendering;
};

// An aggregate of constant-expression types, which lets the tables be static constexpr. The third
// member may be left out, and an empty text means the message is not searched.
struct Row {
    Words words; // after element 0, which is "vur"
    Expected expected;
    std::string_view mentions = {}; // a text the refusal message must carry
};

// Checks every row, with `filler` in place of "{}".
void check_rows(std::span<const Row> rows, std::string_view filler = {}) {
    for (const Row& row : rows) {
        // The filler replaces "{}" before the program's name is added, so rows never deal with
        // element 0. Rows without "{}" do not depend on the filler and can share a table with rows
        // that have it.
        const Args args = vur::test::filled(row.words, filler);
        // Adds the words of the current row to each failure below, including those raised inside
        // expect_sane. Without it a failure would not say which row of the table it came from.
        SCOPED_TRACE(shown(args));
        const Outcome r = parse(with_vur(args));
        if (row.expected.refused) {
            // A fatal failure returns from check_rows only. The remaining rows of this table are
            // skipped, but the calling test goes on, for example with the next word of not_utf8.
            ASSERT_FALSE(r.accepted) << describe(r);
            EXPECT_EQ(r.kind, row.expected.kind) << describe(r);
            if (!row.mentions.empty()) {
                EXPECT_NE(r.message.find(row.mentions), std::string::npos) << describe(r);
            }
        } else {
            ASSERT_TRUE(r.accepted) << describe(r);
            // Needed because expect_sane accepts an outcome without a command. Without this line
            // such an outcome would show up only as a puzzling mismatch of renderings.
            ASSERT_TRUE(r.has_command);
            EXPECT_EQ(r.rendering, row.expected.rendering);
        }
    }
}

// The target is pasted in as it stands, so the caller must pass text that is already escaped or
// needs no escaping. Only for a send with nothing but a target: the other fields are fixed at
// their defaults.
std::string send_to(std::string_view rendered_target) {
    return "Send { target: \"" + std::string(rendered_target) + "\", from: None, reply_to: None, deferred: false }";
}

// `n` items, each rendered as `item`, in a rendered list.
std::string list_of(std::string_view item, std::size_t n) {
    std::string out = "[";
    // The separator goes before every item but the first, so n = 0 gives "[]", and n = 2 with the
    // item "w" in quotes gives ["w", "w"].
    for (std::size_t i = 0; i < n; ++i) out.append(i == 0 ? "" : ", ").append(item);
    return out + "]";
}

// Not UTF-8: a lone continuation byte, bytes that never occur, a truncated
// sequence, an overlong form, a surrogate, a code point past U+10FFFF, and
// a bad byte after good text.
constexpr std::string_view not_utf8[] = {
    "\x80", "\xff", "\xfe\xfe", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "caf\xc3",
};

TEST(Hostile, WordsThatAreNotUtf8InEveryPosition) {
    static constexpr Row rows[] = {
        {{"{}"}, Kind::UnrecognizedSubcommand},
        {{"live", "{}"}, Kind::UnrecognizedSubcommand},
        {{"help", "{}"}, Kind::UnrecognizedSubcommand},
        {{"send", "{}"}, Kind::ValueRejected, "invalid UTF-8"},
        {{"send", "t", "{}"}, Kind::ValueRejected},
        {{"send", "t", "--reply-to", "{}"}, Kind::ValueRejected},
        {{"send", "t", "--reply-to={}"}, Kind::ValueRejected},
        {{"live", "signoff", "me", "-m{}"}, Kind::ValueRejected},
        {{"live", "amend-signoff", "{}"}, Kind::ValueRejected},
        {{"live", "amend-signoff", "me", "w", "{}"}, Kind::ValueRejected},
        {{"live", "amend-signoff", "me", "w", "w", "{}", "w"}, Kind::ValueRejected},
        // A list's first value refused, more words after it: the value is
        // told, not a word the list would have taken (the fuzzers' oracle).
        {{"new-alarm", "--", "", "", "{}", "", "poll"}, Kind::ValueRejected},
        {{"new-alarm", "me", "10m", "{}", "more"}, Kind::ValueRejected},
        {{"live", "pulse-wait", "{}"}, Kind::ValueRejected, "invalid digit"},
        {{"live", "start", "me", "--period", "{}"}, Kind::ValueRejected},
        {{"list", "--all={}"}, Kind::ValueRejected},
        {{"--{}"}, Kind::UnexpectedArgument},
        {{"send", "t", "--{}"}, Kind::UnexpectedArgument},
        {{"-{}"}, Kind::UnexpectedArgument},
        {{"list", "-{}"}, Kind::UnexpectedArgument},
    };
    for (std::string_view bad : not_utf8) check_rows(rows, bad);
}

// The expected texts are raw literals. The input "\xff" is a single byte, while R"(\xff)" is the
// four characters of its escaped form; likewise the real newline in the second path must come back
// as a backslash and an n, or the rendering would not stay on one line.
TEST(Hostile, PathsTakeAnyBytesAndStillRenderOnOneLine) {
    static constexpr Row rows[] = {
        {{"new-alarm", "me", "10m", "--message-file", "\xff"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("\xff"), message: [] })"},
        {{"new-alarm", "me", "10m", "--message-file=notes/\xc0\xaf\n.txt"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("notes/\xc0\xaf\n.txt"), message: [] })"},
    };
    check_rows(rows);
}

TEST(Hostile, ProgramNameIsNeverMatchedAndFallsBackToVur) {
    // The literal "a\xc2\x9b" "31m" is split because a hex escape takes every hex digit that
    // follows and would swallow the 31. The last name needs the sv suffix: it holds a NUL, at
    // which a plain C string would end.
    static constexpr std::string_view names[] = {
        "\xff", "/usr/bin/\xc3", "", "/", "bin/", "a\x1b[2Jb",
        // Regression: C1 controls once passed into usage lines.
        "a\xc2\x9b" "31m",
        "\x01\x00U\x91\x9dX7\x15\xe6/:+\xc2\x8f"sv,
    };
    for (std::string_view name : names) {
        SCOPED_TRACE(vur::test::escaped(name));
        // The name is put in as element 0 directly, since with_vur would supply its own. An odd
        // name must not disturb the words after it, so the same send is accepted under each of
        // them.
        const Outcome ok = parse({std::string(name), "send", "t"});
        ASSERT_TRUE(ok.accepted) << describe(ok);
        EXPECT_EQ(ok.rendering, send_to("t"));

        // A send without its target is refused with a usage line, which is where the program's
        // name can be seen.
        const Outcome refused = parse({std::string(name), "send"});
        ASSERT_FALSE(refused.accepted);
        EXPECT_EQ(refused.kind, Kind::RequiredArgumentMissing);
        EXPECT_NE(refused.message.find("Usage: vur send"), std::string::npos) << refused.message;
    }
    // A readable name is shown as given, by its last path component.
    const Outcome named = parse({"/opt/tools/vur-dev", "send"});
    ASSERT_FALSE(named.accepted);
    EXPECT_NE(named.message.find("Usage: vur-dev send"), std::string::npos) << named.message;
}

// An empty word is still a word. It is a valid text value, so an empty second word gives from:
// Some("") and not None, and it counts as one argument too many after list. As a command name, a
// number or a path it is refused.
TEST(Hostile, EmptyWords) {
    static constexpr Row rows[] = {
        {{""}, Kind::UnrecognizedSubcommand},
        {{"live", ""}, Kind::UnrecognizedSubcommand},
        {{"help", ""}, Kind::UnrecognizedSubcommand},
        {{"send", ""}, R"(Send { target: "", from: None, reply_to: None, deferred: false })"},
        {{"send", "", ""}, R"(Send { target: "", from: Some(""), reply_to: None, deferred: false })"},
        {{"send", "t", "--reply-to", ""}, R"(Send { target: "t", from: None, reply_to: Some(""), deferred: false })"},
        {{"send", "t", "--reply-to="}, R"(Send { target: "t", from: None, reply_to: Some(""), deferred: false })"},
        {{"live", "signoff", "me", "-m="}, R"(Live { command: Signoff { id: "me", has_psyche: None, message: Some("") } })"},
        {{"live", "amend-signoff", "", "", ""}, R"(Live { command: AmendSignoff { self_id: "", message: ["", ""] } })"},
        {{"live", "pulse-wait", ""}, Kind::ValueRejected, "empty string"},
        {{"live", "start", "me", "--period="}, Kind::ValueRejected, "empty string"},
        {{"new-alarm", "me", "10m", "--message-file", ""}, Kind::ValueRejected},
        {{"new-alarm", "me", "10m", "--message-file="}, Kind::ValueRejected},
        {{"list", ""}, Kind::UnexpectedArgument},
        {{"gsd-setup", ""}, Kind::UnexpectedArgument},
    };
    check_rows(rows);
}

TEST(Hostile, DashWordsInSeveralPlaces) {
    static constexpr Row rows[] = {
        // Where a subcommand is expected.
        {{"-"}, Kind::UnrecognizedSubcommand},
        {{"---"}, Kind::UnexpectedArgument},
        {{"-="}, Kind::UnexpectedArgument},
        {{"--="}, Kind::UnexpectedArgument},
        {{"--=x"}, Kind::UnexpectedArgument},
        {{"--", "send", "t"}, Kind::UnexpectedArgument},
        {{"live", "-"}, Kind::UnrecognizedSubcommand},
        {{"live", "---"}, Kind::UnexpectedArgument},
        {{"live", "--=x"}, Kind::UnexpectedArgument},
        {{"help", "-"}, Kind::UnrecognizedSubcommand},
        {{"help", "--"}, Kind::UnrecognizedSubcommand},
        // Regression: "--" alone gives a command nothing, like no word at
        // all; it once yielded a Cli without a command.
        {{"--"}, Kind::HelpOnEmptyCommand, "Usage: vur [COMMAND]"},
        {{"--", "--"}, Kind::UnrecognizedSubcommand}, // a word after "--" where only a subcommand may stand
        {{"live", "--"}, Kind::HelpOnEmptyCommand, "Usage: vur live <COMMAND>"},
        // As a positional value.
        {{"send", "-"}, R"(Send { target: "-", from: None, reply_to: None, deferred: false })"},
        {{"send", "--"}, Kind::RequiredArgumentMissing},
        {{"send", "--", "--"}, R"(Send { target: "--", from: None, reply_to: None, deferred: false })"},
        {{"send", "--", "---"}, R"(Send { target: "---", from: None, reply_to: None, deferred: false })"},
        {{"send", "--", "--=x"}, R"(Send { target: "--=x", from: None, reply_to: None, deferred: false })"},
        {{"send", "---"}, Kind::UnexpectedArgument},
        {{"send", "-="}, Kind::UnexpectedArgument},
        {{"send", "--="}, Kind::UnexpectedArgument},
        {{"send", "--=x"}, Kind::UnexpectedArgument},
        // As an option's value: only "-" passes without '='.
        {{"send", "t", "--reply-to", "-"}, R"(Send { target: "t", from: None, reply_to: Some("-"), deferred: false })"},
        {{"send", "t", "--reply-to", "--"}, Kind::ValueRejected},
        // An unknown word after an option left without its value is what is reported.
        {{"send", "t", "--reply-to", "---"}, Kind::UnexpectedArgument},
        {{"send", "t", "--reply-to", "-="}, Kind::UnexpectedArgument},
        {{"send", "t", "--reply-to", "--=x"}, Kind::UnexpectedArgument},
        {{"send", "t", "--reply-to", "--deferred"}, Kind::ValueRejected},
        {{"send", "t", "--reply-to=--=x"}, R"(Send { target: "t", from: None, reply_to: Some("--=x"), deferred: false })"},
        {{"send", "t", "--reply-to==="}, R"(Send { target: "t", from: None, reply_to: Some("=="), deferred: false })"},
        {{"live", "signoff", "me", "-m", "--"}, Kind::ValueRejected},
        {{"live", "signoff", "me", "-m--"}, R"(Live { command: Signoff { id: "me", has_psyche: None, message: Some("--") } })"},
        // As a number.
        {{"live", "pulse-wait", "-"}, Kind::ValueRejected, "invalid digit"},
        {{"live", "start", "me", "--period=-1"}, Kind::ValueRejected, "invalid digit"},
        {{"live", "start", "me", "--period", "-1"}, Kind::ValueRejected},
        // A flag with something attached.
        {{"list", "--all="}, Kind::ValueRejected},
        {{"list", "--all=--"}, Kind::ValueRejected},
        // In a trailing list, once it has begun, every word is a value.
        {{"live", "amend-signoff", "me", "-"}, R"(Live { command: AmendSignoff { self_id: "me", message: ["-"] } })"},
        {{"live", "amend-signoff", "me", "--"}, R"(Live { command: AmendSignoff { self_id: "me", message: [] } })"},
        {{"live", "amend-signoff", "me", "---"}, Kind::UnexpectedArgument},
        {{"live", "amend-signoff", "me", "w", "-", "--", "---", "-=", "--=", "--=x", "--help", "-V"},
         R"(Live { command: AmendSignoff { self_id: "me", message: ["w", "-", "--", "---", "-=", "--=", "--=x", "--help", "-V"] } })"},
    };
    check_rows(rows);
}

TEST(Hostile, ControlBytesAreTextThatRendersEscaped) {
    static constexpr Row rows[] = {
        {{"send", "a\0b"sv}, R"(Send { target: "a\0b", from: None, reply_to: None, deferred: false })"},
        {{"send", "\x1b[31mred\x1b[0m"},
         R"(Send { target: "\u{1b}[31mred\u{1b}[0m", from: None, reply_to: None, deferred: false })"},
        {{"send", "line\nfeed\r\ttab"}, R"(Send { target: "line\nfeed\r\ttab", from: None, reply_to: None, deferred: false })"},
        {{"send", "\x07\x08\x7f"}, R"(Send { target: "\u{7}\u{8}\u{7f}", from: None, reply_to: None, deferred: false })"},
        {{"send", "\xc2\x9b" "2J"}, R"(Send { target: "\u{9b}2J", from: None, reply_to: None, deferred: false })"},
        {{"send", "q\"b\\"}, R"(Send { target: "q\"b\\", from: None, reply_to: None, deferred: false })"},
        {{"live", "amend-signoff", "me", "\n", "\0"sv},
         R"(Live { command: AmendSignoff { self_id: "me", message: ["\n", "\0"] } })"},
    };
    check_rows(rows);
}

TEST(Hostile, RefusalsNeverCarryTheWordsControlBytes) {
    // expect_sane checks every message for control bytes; these rows put an
    // escape sequence into each place a refusal quotes a word from.
    const std::string_view esc = "\x1b]0;owned\x07\x1b[2J\xc2\x9b\r\n";
    static constexpr Row rows[] = {
        {{"{}"}, Kind::UnrecognizedSubcommand},
        {{"help", "{}"}, Kind::UnrecognizedSubcommand},
        {{"live", "{}"}, Kind::UnrecognizedSubcommand},
        {{"--{}"}, Kind::UnexpectedArgument},
        {{"-{}"}, Kind::UnexpectedArgument},
        {{"--all={}"}, Kind::UnexpectedArgument},
        {{"list", "--all={}"}, Kind::ValueRejected},
        {{"list", "{}"}, Kind::UnexpectedArgument},
        {{"send", "t", "f", "{}"}, Kind::UnexpectedArgument},
        {{"send", "t", "--reply-to", "-{}"}, Kind::UnexpectedArgument},
        {{"live", "pulse-wait", "{}"}, Kind::ValueRejected},
        {{"live", "start", "me", "--period={}"}, Kind::ValueRejected},
        {{"send", "t", "-\x1b"}, Kind::UnexpectedArgument},
        // Regression: a NUL in a flag cluster once picked the first argument
        // without a short name (short name 0), here setting --all or filling
        // <TARGET> and <ID> through the option path.
        {{"live", "signoff", "me", "-\0"sv}, Kind::UnexpectedArgument},
        {{"live", "signoff", "me", "-\0"sv, "hi"}, Kind::UnexpectedArgument},
        {{"list", "-\0"sv}, Kind::UnexpectedArgument},
        {{"send", "-\0"sv, "x"}, Kind::UnexpectedArgument},
        {{"send", "t", "-\0\0"sv}, Kind::UnexpectedArgument},
    };
    check_rows(rows, esc);
    // With colour on, the only escape sequences are the styling's own.
    const Args coloured_args = with_vur({std::string(esc)});
    const Outcome coloured = vur::test::parse_args(std::span<const std::string>(coloured_args), 0, true);
    ASSERT_FALSE(coloured.accepted);
    EXPECT_TRUE(valid_utf8(coloured.message));
    EXPECT_EQ(coloured.message.find("\x1b]"), std::string::npos);
    EXPECT_EQ(coloured.message.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(coloured.message.find('\x07'), std::string::npos);
}

TEST(Hostile, NumbersWithThousandsOfDigits) {
    // "{}" stands for 5000 nines.
    static constexpr Row nines[] = {
        {{"live", "pulse-wait", "{}"}, Kind::ValueRejected, "number too large"},
        {{"live", "pulse-wait", "+{}"}, Kind::ValueRejected, "number too large"},
        {{"live", "start", "me", "--period={}"}, Kind::ValueRejected, "number too large"},
        {{"_psyche-wrapper", "me", "1", "{}", "name"}, Kind::ValueRejected, "number too large"},
        {{"poll", "me", "--timeout", "{}"}, Kind::ValueRejected, "number too large"},
        // A bad digit anywhere is reported as such, also past an overflow.
        {{"live", "pulse-wait", "{}x"}, Kind::ValueRejected, "invalid digit"},
        {{"live", "pulse-wait", "{}\xff"}, Kind::ValueRejected, "invalid digit"},
    };
    // "{}" stands for 5000 zeros.
    static constexpr Row zeros[] = {
        {{"live", "start", "me", "--period", "1{}"}, Kind::ValueRejected, "number too large"},
        // Leading zeros do not make a number large.
        {{"live", "pulse-wait", "{}120"}, R"(Live { command: PulseWait { seconds: 120 } })"},
        {{"live", "pulse-wait", "+{}"}, R"(Live { command: PulseWait { seconds: 0 } })"},
    };
    // The limits are those of 64-bit and 32-bit unsigned numbers: 18446744073709551615 is 2^64 - 1
    // and 4294967295 is 2^32 - 1, and one more is refused in each case. Twenty nines have as many
    // digits as the 64-bit limit, so counting digits would not be enough. One leading "+" is
    // dropped, so "+" alone leaves an empty string and "++1" has a bad digit.
    static constexpr Row edges[] = {
        // The edges of the ranges.
        {{"live", "pulse-wait", "18446744073709551615"}, R"(Live { command: PulseWait { seconds: 18446744073709551615 } })"},
        {{"live", "pulse-wait", "18446744073709551616"}, Kind::ValueRejected, "number too large"},
        {{"live", "pulse-wait", "99999999999999999999"}, Kind::ValueRejected, "number too large"},
        {{"_psyche-wrapper", "me", "1", "4294967295", "n"},
         R"(PsycheWrapper { self_id: "me", period: 1, gen: 4294967295, session_name: "n" })"},
        {{"_psyche-wrapper", "me", "1", "4294967296", "n"}, Kind::ValueRejected, "number too large"},
        {{"live", "pulse-wait", "+"}, Kind::ValueRejected, "empty string"},
        {{"live", "pulse-wait", "++1"}, Kind::ValueRejected, "invalid digit"},
        {{"live", "pulse-wait", " 1"}, Kind::ValueRejected, "invalid digit"},
        {{"live", "pulse-wait", "0x10"}, Kind::ValueRejected, "invalid digit"},
        {{"live", "pulse-wait", "\xd9\xa3"}, Kind::ValueRejected, "invalid digit"}, // ARABIC-INDIC DIGIT THREE
    };
    // The temporary string lives until the call ends, which is long enough for the string_view
    // parameter that refers to it.
    check_rows(nines, std::string(5000, '9'));
    // With 5000 zeros, "1{}" is far out of range, "{}120" is still 120 and "+{}" is 0. Only the
    // value may count, not the length of the word.
    check_rows(zeros, std::string(5000, '0'));
    check_rows(edges);
}

// ---- size ------------------------------------------------------------------------------

constexpr std::size_t mib = 1024 * 1024;

TEST(Hostile, AWordOfOneMebibyte) {
    const std::string word(mib, 'w');
    {
        const Outcome r = parse(with_vur({"send", word}));
        ASSERT_TRUE(r.accepted) << describe(r);
        // The letter w needs no escaping, so the word can be expected back unchanged. Comparing
        // the full text also shows that nothing was cut off.
        EXPECT_EQ(r.rendering, send_to(word));
    }
    {
        const Outcome r = parse(with_vur({"live", "amend-signoff", word, word}));
        ASSERT_TRUE(r.accepted) << describe(r);
        EXPECT_EQ(r.rendering,
                  "Live { command: AmendSignoff { self_id: \"" + word + "\", message: [\"" + word + "\"] } }");
    }
    // A refusal quotes the word, once or twice, but does not multiply it.
    static constexpr Words refused[] = {
        {"{}"},
        {"help", "{}"},
        {"live", "{}"},
        {"--{}"},
        {"-{}"},
        {"list", "{}"},
        {"send", "t", "--reply-to", "-{}"},
        {"live", "pulse-wait", "{}"},
    };
    for (const Words& words : refused) {
        const Args args = vur::test::filled(words, word);
        SCOPED_TRACE(shown(args));
        const Outcome r = parse(with_vur(args));
        ASSERT_FALSE(r.accepted);
        // Two quotations of the word take 2 MiB, which leaves nearly 1 MiB for the fixed text. A
        // third quotation would break the limit.
        EXPECT_LT(r.message.size(), 3 * mib);
    }
    // Escaped bytes take a few bytes each: still a constant factor.
    for (const std::string& hostile : {std::string(mib, '\x1b'), std::string(mib, '\xff')}) {
        const Outcome r = parse(with_vur({hostile}));
        ASSERT_FALSE(r.accepted);
        EXPECT_EQ(r.kind, Kind::UnrecognizedSubcommand);
        // The limit covers the whole message: less than eight bytes of output for each byte of
        // input, counting every time the word is quoted in its escaped form.
        EXPECT_LT(r.message.size(), 8 * mib);
    }
    // A digit string of a mebibyte is too large, not slow.
    const Outcome big = parse(with_vur({"live", "pulse-wait", std::string(mib, '7')}));
    ASSERT_FALSE(big.accepted);
    EXPECT_EQ(big.kind, Kind::ValueRejected);
    EXPECT_NE(big.message.find("number too large"), std::string::npos);
}

constexpr std::size_t many = 100'000;

// "vur", the words of `head`, then `n` times `word`.
Args repeated(const Words& head, std::string_view word, std::size_t n) {
    // The program's name is already included, so the result goes straight to parse() and not
    // through with_vur.
    Args args{"vur"};
    args.insert(args.end(), head.begin(), head.end());
    args.insert(args.end(), n, std::string(word));
    return args;
}

TEST(Hostile, OneHundredThousandWords) {
    {
        // All the words belong to one trailing list. The exact comparison below fails if even one
        // of the 100,000 is lost, added or reordered.
        const Outcome r = parse(repeated({"live", "amend-signoff", "me"}, "w", many));
        ASSERT_TRUE(r.accepted) << describe(r);
        EXPECT_EQ(r.rendering,
                  "Live { command: AmendSignoff { self_id: \"me\", message: " + list_of("\"w\"", many) + " } }");
    }
    {
        // The option has to come before the first list word, because once the list has begun every
        // later word is taken as a value.
        const Outcome r = parse(repeated({"new-alarm", "me", "10m", "--message-file", "f"}, "w", many));
        ASSERT_TRUE(r.accepted) << describe(r);
        EXPECT_EQ(r.rendering, R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("f"), message: )" +
                                   list_of("\"w\"", many) + " }");
    }
    {
        // A bad word at the very end still refuses the whole vector.
        Args words = repeated({"live", "context-save", "me"}, "w", many);
        // Overwrites the last repeated word, so 99,999 good words come before the bad one and none
        // of them may lead to an early acceptance.
        words.back() = "\xff";
        const Outcome r = parse(words);
        ASSERT_FALSE(r.accepted);
        EXPECT_EQ(r.kind, Kind::ValueRejected);
    }
    // Holds the kind only. The words differ from Row in that one of them is repeated many times,
    // which a constant table could not spell out.
    struct Refusal {
        Words head;
        std::string_view word;
        Kind kind;
    };
    // The kind depends on where the repetition first goes wrong. A repeated flag conflicts with
    // itself. After "send t --reply-to", the first x is the option's value, the second fills from,
    // and the third is unexpected. After "live", the first repeated word already fails as a
    // command name. Help and version requests also come back as refusals, so they belong in this
    // table.
    static constexpr Refusal refusals[] = {
        {{"list"}, "--all", Kind::ConflictingArguments},
        {{"list", "--all"}, "--offline", Kind::ConflictingArguments},
        {{"send", "t"}, "--deferred", Kind::ConflictingArguments},
        {{"live", "stop"}, "--all", Kind::ConflictingArguments},
        {{"send", "t", "--reply-to"}, "x", Kind::UnexpectedArgument},
        {{"send"}, "-", Kind::UnexpectedArgument},
        {{"send", "t", "--"}, "--", Kind::UnexpectedArgument},
        {{"live"}, "live", Kind::UnrecognizedSubcommand},
        {{"help"}, "live", Kind::UnrecognizedSubcommand},
        {{}, "--version", Kind::VersionRequested},
        {{"send"}, "--help", Kind::HelpRequested},
    };
    for (const Refusal& row : refusals) {
        SCOPED_TRACE(shown(row.head) + " " + std::string(row.word) + " ...");
        const Outcome r = parse(repeated(row.head, row.word, many));
        ASSERT_FALSE(r.accepted) << describe(r);
        EXPECT_EQ(r.kind, row.kind);
    }
    // One word that clusters a hundred thousand short flags.
    const Outcome cluster = parse(with_vur({"list", "-" + std::string(many, 'a')}));
    ASSERT_FALSE(cluster.accepted);
    EXPECT_EQ(cluster.kind, Kind::UnexpectedArgument);
    // The first m names the option and the rest of the word is its attached value, so the message
    // has many - 1 letters, here 99,999.
    const Outcome attached = parse(with_vur({"live", "signoff", "me", "-" + std::string(many, 'm')}));
    ASSERT_TRUE(attached.accepted) << describe(attached);
    EXPECT_EQ(attached.rendering, "Live { command: Signoff { id: \"me\", has_psyche: None, message: Some(\"" +
                                      std::string(many - 1, 'm') + "\") } }");
}

// ---- vectors without the usual shape ---------------------------------------------------

TEST(Hostile, EmptyArgumentVector) {
    // Covers the three ways to pass arguments, each with nothing in it, including a null argv with
    // a count of 0. With no element 0 to name the program, the usage line falls back to "vur".
    for (const Outcome& r : {vur::test::parse_args(std::span<const std::string>()),
                             vur::test::parse_args(std::span<const std::string_view>()),
                             vur::test::parse_args(0, nullptr)}) {
        expect_sane(r);
        ASSERT_FALSE(r.accepted);
        EXPECT_EQ(r.kind, Kind::HelpOnEmptyCommand);
        EXPECT_NE(r.message.find("Usage: vur [COMMAND]"), std::string::npos) << r.message;
    }
    const char* const argv[] = {"vur", "send", "t", nullptr};
    // A negative count must give the same refusal as an empty vector, even though argv holds a
    // complete and valid send.
    const Outcome negative = vur::test::parse_args(-1, argv);
    ASSERT_FALSE(negative.accepted);
    EXPECT_EQ(negative.kind, Kind::HelpOnEmptyCommand);
}

TEST(Hostile, NullElementOfArgvIsAnEmptyWord) {
    const char* const argv[] = {"vur", "send", nullptr, nullptr};
    // The count of 3 takes in the null at index 2 as a word. The null after it is the usual end
    // marker and lies outside the count.
    const Outcome r = vur::test::parse_args(3, argv);
    expect_sane(r);
    ASSERT_TRUE(r.accepted) << describe(r);
    EXPECT_EQ(r.rendering, send_to(""));
    const char* const no_name[] = {nullptr, "send", "t", nullptr};
    // The count of 2 leaves "t" out, so send lacks its target and is refused. That is intended:
    // the refusal prints the usage line, which shows that a null name falls back to "vur".
    const Outcome unnamed = vur::test::parse_args(2, no_name);
    ASSERT_FALSE(unnamed.accepted);
    EXPECT_NE(unnamed.message.find("Usage: vur send"), std::string::npos);
}

TEST(Hostile, ExtremeOutputStyles) {
    // Each vector begins with its own "vur", so with_vur is not used. They cover an empty command,
    // help at two levels, an unknown option and a bad command name, all of which are refused with
    // a usage line.
    static constexpr Words words[] = {{"vur"}, {"vur", "--help"}, {"vur", "live", "signoff", "--help"},
                                      {"vur", "poll", "--bogus"}, {"vur", "\xff"}};
    // A width of 1 is narrower than the words to be printed, and at SIZE_MAX any addition to the
    // width would wrap round to a small number. Both ends must still give a complete message.
    for (const std::size_t width : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{40}, std::size_t{100000},
                                    SIZE_MAX}) {
        for (const Words& w : words) {
            const Args args(w.begin(), w.end());
            // Colour stays off, so the messages must be free of control bytes and expect_sane can
            // be applied to them.
            const Outcome r = vur::test::parse_args(std::span<const std::string>(args), width, false);
            expect_sane(r);
            ASSERT_FALSE(r.accepted);
            // Only the single word "Usage:" is searched for, because a longer phrase could be
            // broken across lines at the small widths.
            EXPECT_NE(r.message.find("Usage:"), std::string::npos) << width;
        }
    }
}

} // namespace
