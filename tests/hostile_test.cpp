// Hostile argument vectors: whatever the words hold, try_parse_args answers
// with a Cli or a refusal, never a crash, a hang or a garbled message. Each
// row names its exact outcome; every outcome is also held to the invariants
// a caller relies on when it prints what came back (one-line renderings,
// non-empty valid UTF-8 refusal messages free of terminal control bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vur/cli/cli.hpp"
#include "invariants.hpp"

namespace {

using vur::cli::Cli;
using vur::cli::ParseError;
using vur::cli::render_command;
using vur::cli::render_parse_error;
using Kind = vur::cli::ParseErrorKind;
using Words = std::vector<std::string>;
using Result = std::expected<Cli, ParseError>;

// ---- invariants ------------------------------------------------------------------------

using vur::invariants::has_terminal_controls;
using vur::invariants::valid_utf8;

// True when the kind appears in vur's own list of kinds. A value outside the enumerators, such as
// one left uninitialised, is reached by no entry and gives false, so expect_sane reports it.
bool known_kind(Kind kind) {
    return std::ranges::find(vur::cmdline::all_parse_error_kinds, kind) != std::end(vur::cmdline::all_parse_error_kinds);
}

// What every outcome must satisfy, whatever the input was.
void expect_sane(const Result& r) {
    // The success branch returns before the code below, since error() may be called only on a
    // result that holds no Cli.
    if (r) {
        // A Cli without a command passes here because there is nothing to render, and
        // dereferencing the empty optional would be undefined. Tests that need a command assert it
        // themselves, as check_rows does.
        if (!r->command) return;
        const std::string line = render_command(*r->command);
        // Failure output is cut to 200 bytes because some tests pass words of a mebibyte. The cut
        // may split a UTF-8 sequence, which affects the printed text but not the check, made on
        // the whole line.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line.substr(0, 200);
        EXPECT_TRUE(valid_utf8(line)) << line.substr(0, 200);
        return;
    }
    const ParseError& e = r.error();
    // The number is printed because a kind that fails this check has no known name to show.
    EXPECT_TRUE(known_kind(e.kind)) << static_cast<int>(e.kind);
    EXPECT_FALSE(e.message.empty());
    EXPECT_TRUE(valid_utf8(e.message)) << e.message.substr(0, 200);
    EXPECT_FALSE(has_terminal_controls(e.message)) << e.message.substr(0, 200);
    // The newline search is on the rendering, where a message that spans several lines has to come
    // out escaped on one.
    EXPECT_EQ(render_parse_error(e).find('\n'), std::string::npos);
}

// Takes the words by value, so the row it was called with stays as it was and can still be shown
// in a trace. {"send", "t"} becomes {"vur", "send", "t"}.
Words with_vur(Words args) {
    args.insert(args.begin(), "vur");
    return args;
}

// The usual way into the parser for these tests: going through here is what holds an outcome to
// expect_sane. Tests that need another overload or an output style call try_parse_args directly
// and have to call expect_sane themselves where it applies.
Result parse(const Words& words) {
    Result r = vur::cli::try_parse_args(std::span<const std::string>(words));
    expect_sane(r);
    return r;
}

// Text for failure messages, covering the three states a result can be in: refusal, command, and
// Cli with no command. The cap of 400 bytes keeps a failure with a huge word readable.
std::string describe(const Result& r) {
    if (!r) return render_parse_error(r.error()).substr(0, 400);
    return r->command ? render_command(*r->command).substr(0, 400) : "Cli without a command";
}

// ---- rows ------------------------------------------------------------------------------

// A row expects a refusal of a kind, or a success with this rendering.
using Expected = std::variant<Kind, std::string>;

// The alternative held by expected selects the check: a Kind asks for a refusal, a string for a
// success. mentions is looked at for refusals alone, and empty means the message text is not
// compared. It is a view, so a row must give it text that outlives the row, such as a literal.
struct Row {
    Words args; // after element 0, which is "vur"
    Expected expected;
    std::string_view mentions = {}; // a text the refusal message must carry
};

// Builds a printable label for a trace out of words that may hold control bytes or invalid UTF-8.
// It borrows the escaping of render_parse_error by passing each word as the message of a made-up
// error, then cuts the quoted word back out.
std::string shown(const Words& args) {
    std::string s = "vur";
    for (const std::string& a : args) {
        s += ' ';
        std::string w = render_parse_error({Kind::ValueRejected, a});
        // The 9 is the length of "message: ", so what remains starts at the opening quote. For the
        // word t that is "t" with its quotes, a space and a closing brace, 5 bytes; taking off 2
        // below leaves the 3 bytes of the quoted word. Both numbers depend on the layout of that
        // rendering and must change with it.
        w = w.substr(w.find("message: ") + 9);
        s += w.substr(0, std::min<std::size_t>(w.size() - 2, 200));
    }
    return s;
}

// Runs each row through parse and compares the outcome. An ASSERT that fails returns from this
// function, so the rows after it are not run, but the calling test goes on with its next
// statement. ASSERT needs a function returning void, which is why this returns nothing.
void check_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        // Names the row in whatever fails below, including the checks made inside parse, which
        // know nothing of the row.
        SCOPED_TRACE(shown(row.args));
        const Result r = parse(with_vur(row.args));
        if (const Kind* kind = std::get_if<Kind>(&row.expected)) {
            ASSERT_FALSE(r.has_value()) << describe(r);
            EXPECT_EQ(r.error().kind, *kind) << describe(r);
            if (!row.mentions.empty()) {
                EXPECT_NE(r.error().message.find(row.mentions), std::string::npos) << describe(r);
            }
        } else {
            // Both assertions guard the dereferences in the comparison: first that there is a Cli,
            // then that it has a command.
            ASSERT_TRUE(r.has_value()) << describe(r);
            ASSERT_TRUE(r->command.has_value());
            EXPECT_EQ(render_command(*r->command), std::get<std::string>(row.expected));
        }
    }
}

// The rendering of a Send with nothing but a target. The argument goes in unescaped, so a caller
// has to pass the text as it will be rendered: the word q"b is given with a backslash before its
// quote. Rows that also set from or reply_to spell out the full text.
std::string send_to(std::string_view rendered_target) {
    return "Send { target: \"" + std::string(rendered_target) + "\", from: None, reply_to: None, deferred: false }";
}

// Not UTF-8: a lone continuation byte, bytes that never occur, a truncated
// sequence, an overlong form, a surrogate, a code point past U+10FFFF, and
// a bad byte after good text.
const std::vector<std::string> not_utf8 = {
    "\x80", "\xff", "\xfe\xfe", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "caf\xc3",
};

// The position of the bad word decides the kind: a subcommand's place gives
// UnrecognizedSubcommand, a value's place ValueRejected, and an option's name UnexpectedArgument.
// Numbers complain of an invalid digit, not of the encoding. With 8 bad words and 18 rows this
// makes 144 parses.
TEST(Hostile, WordsThatAreNotUtf8InEveryPosition) {
    for (const std::string& bad : not_utf8) {
        check_rows({
            {{bad}, Kind::UnrecognizedSubcommand},
            {{"live", bad}, Kind::UnrecognizedSubcommand},
            {{"help", bad}, Kind::UnrecognizedSubcommand},
            {{"send", bad}, Kind::ValueRejected, "invalid UTF-8"},
            {{"send", "t", bad}, Kind::ValueRejected},
            {{"send", "t", "--reply-to", bad}, Kind::ValueRejected},
            {{"send", "t", "--reply-to=" + bad}, Kind::ValueRejected},
            {{"live", "signoff", "me", "-m" + bad}, Kind::ValueRejected},
            {{"live", "amend-signoff", bad}, Kind::ValueRejected},
            {{"live", "amend-signoff", "me", "w", bad}, Kind::ValueRejected},
            {{"live", "amend-signoff", "me", "w", "w", bad, "w"}, Kind::ValueRejected},
            {{"live", "pulse-wait", bad}, Kind::ValueRejected, "invalid digit"},
            {{"live", "start", "me", "--period", bad}, Kind::ValueRejected},
            {{"list", "--all=" + bad}, Kind::ValueRejected},
            {{"--" + bad}, Kind::UnexpectedArgument},
            {{"send", "t", "--" + bad}, Kind::UnexpectedArgument},
            {{"-" + bad}, Kind::UnexpectedArgument},
            {{"list", "-" + bad}, Kind::UnexpectedArgument},
        });
    }
}

// --message-file keeps bytes that other values refuse, so the rendering has to escape them. The
// expected texts are raw strings: \xff in them is four characters, and \n is a backslash and an n,
// which keeps the rendering on one line.
TEST(Hostile, PathsTakeAnyBytesAndStillRenderOnOneLine) {
    check_rows({
        {{"new-alarm", "me", "10m", "--message-file", "\xff"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("\xff"), message: [] })"},
        {{"new-alarm", "me", "10m", "--message-file=notes/\xc0\xaf\n.txt"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("notes/\xc0\xaf\n.txt"), message: [] })"},
    });
}

// Each name is tried twice. The accepted vector shows that element 0 plays no part in matching,
// and the refused one shows what the usage line calls the program.
TEST(Hostile, ProgramNameIsNeverMatchedAndFallsBackToVur) {
    // The names differ in why they cannot be shown: bad UTF-8, nothing after the last slash, or
    // control characters. The last one needs its length of 14 because it contains a NUL, which
    // would otherwise end it after one byte; its final component holds the control character
    // U+008F. "31m" is a separate literal, or its digits would be read as part of the hex escape
    // before it.
    for (const std::string& name : {std::string("\xff"), std::string("/usr/bin/\xc3"), std::string(""),
                                    std::string("/"), std::string("bin/"), std::string("a\x1b[2Jb"),
                                    // Regression: C1 controls once passed into usage lines.
                                    std::string("a\xc2\x9b" "31m"),
                                    std::string("\x01\x00U\x91\x9dX7\x15\xe6/:+\xc2\x8f", 14)}) {
        SCOPED_TRACE(render_parse_error({Kind::ValueRejected, name}));
        const Result ok = parse({name, "send", "t"});
        ASSERT_TRUE(ok.has_value()) << describe(ok);
        EXPECT_EQ(render_command(*ok->command), send_to("t"));

        // Leaving out the target forces a refusal that carries a usage line, the place where the
        // name appears.
        const Result refused = parse({name, "send"});
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().kind, Kind::RequiredArgumentMissing);
        EXPECT_NE(refused.error().message.find("Usage: vur send"), std::string::npos) << refused.error().message;
    }
    // A readable name is shown as given, by its last path component.
    const Result named = parse({"/opt/tools/vur-dev", "send"});
    ASSERT_FALSE(named.has_value());
    EXPECT_NE(named.error().message.find("Usage: vur-dev send"), std::string::npos) << named.error().message;
}

// An empty word counts as a word. Text values accept it, so three empty words after amend-signoff
// fill self_id and two message entries, while numbers and paths refuse it, and a command that
// takes no positional reports it as surplus. An option ending in '=' has been given an empty
// value, not left without one.
TEST(Hostile, EmptyWords) {
    check_rows({
        {{""}, Kind::UnrecognizedSubcommand},
        {{"live", ""}, Kind::UnrecognizedSubcommand},
        {{"help", ""}, Kind::UnrecognizedSubcommand},
        {{"send", ""}, send_to("")},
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
    });
}

// A lone "-" is an ordinary word. The first "--" ends the options and is dropped, so "send -- --"
// has the target "--". An attached value starts after the first '=', so "--reply-to===" yields
// "==". After help, "--" is looked up as a subcommand name instead.
TEST(Hostile, DashWordsInSeveralPlaces) {
    check_rows({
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
        {{"--", "--"}, Kind::UnexpectedArgument},
        {{"live", "--"}, Kind::HelpOnEmptyCommand, "Usage: vur live <COMMAND>"},
        // As a positional value.
        {{"send", "-"}, send_to("-")},
        {{"send", "--"}, Kind::RequiredArgumentMissing},
        {{"send", "--", "--"}, send_to("--")},
        {{"send", "--", "---"}, send_to("---")},
        {{"send", "--", "--=x"}, send_to("--=x")},
        {{"send", "---"}, Kind::UnexpectedArgument},
        {{"send", "-="}, Kind::UnexpectedArgument},
        {{"send", "--="}, Kind::UnexpectedArgument},
        {{"send", "--=x"}, Kind::UnexpectedArgument},
        // As an option's value: only "-" passes without '='.
        {{"send", "t", "--reply-to", "-"}, R"(Send { target: "t", from: None, reply_to: Some("-"), deferred: false })"},
        {{"send", "t", "--reply-to", "--"}, Kind::ValueRejected},
        {{"send", "t", "--reply-to", "---"}, Kind::ValueRejected},
        {{"send", "t", "--reply-to", "-="}, Kind::ValueRejected},
        {{"send", "t", "--reply-to", "--=x"}, Kind::ValueRejected},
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
    });
}

// Text values accept control bytes, and the rendering makes them visible: short forms for NUL,
// newline, carriage return and tab, and the code point in braces for the others. U+009B arrives as
// the two bytes C2 9B and comes out as one escape.
TEST(Hostile, ControlBytesAreTextThatRendersEscaped) {
    using namespace std::string_literals;
    // The s suffix keeps the length of a literal with a NUL inside: "a\0b"s is three bytes, where
    // conversion from a plain pointer would stop after the a.
    check_rows({
        {{"send", "a\0b"s}, send_to(R"(a\0b)")},
        {{"send", "\x1b[31mred\x1b[0m"}, send_to(R"(\u{1b}[31mred\u{1b}[0m)")},
        {{"send", "line\nfeed\r\ttab"}, send_to(R"(line\nfeed\r\ttab)")},
        {{"send", "\x07\x08\x7f"}, send_to(R"(\u{7}\u{8}\u{7f})")},
        {{"send", "\xc2\x9b" "2J"}, send_to(R"(\u{9b}2J)")},
        {{"send", "q\"b\\"}, send_to(R"(q\"b\\)")},
        {{"live", "amend-signoff", "me", "\n", "\0"s},
         R"(Live { command: AmendSignoff { self_id: "me", message: ["\n", "\0"] } })"},
    });
}

TEST(Hostile, RefusalsNeverCarryTheWordsControlBytes) {
    using namespace std::string_literals;
    // expect_sane checks every message for control bytes; these rows put an
    // escape sequence into each place a refusal quotes a word from.
    const std::string esc = "\x1b]0;owned\x07\x1b[2J\xc2\x9b\r\n";
    // The word strings together a title-setting sequence ended by BEL, a clear-screen sequence, a
    // C1 control and a line break. The same "--all=" word gives two kinds: at the top level the
    // option is unknown, while under list it is a flag that takes no value.
    check_rows({
        {{esc}, Kind::UnrecognizedSubcommand},
        {{"help", esc}, Kind::UnrecognizedSubcommand},
        {{"live", esc}, Kind::UnrecognizedSubcommand},
        {{"--" + esc}, Kind::UnexpectedArgument},
        {{"-" + esc}, Kind::UnexpectedArgument},
        {{"--all=" + esc}, Kind::UnexpectedArgument},
        {{"list", "--all=" + esc}, Kind::ValueRejected},
        {{"list", esc}, Kind::UnexpectedArgument},
        {{"send", "t", "f", esc}, Kind::UnexpectedArgument},
        {{"send", "t", "--reply-to", "-" + esc}, Kind::ValueRejected},
        {{"live", "pulse-wait", esc}, Kind::ValueRejected},
        {{"live", "start", "me", "--period=" + esc}, Kind::ValueRejected},
        {{"send", "t", "-\x1b"}, Kind::UnexpectedArgument},
        // Regression: a NUL in a flag cluster once picked the first argument
        // without a short name (short name 0), here setting --all or filling
        // <TARGET> and <ID> through the option path.
        {{"live", "signoff", "me", "-\0"s}, Kind::UnexpectedArgument},
        {{"live", "signoff", "me", "-\0"s, "hi"}, Kind::UnexpectedArgument},
        {{"list", "-\0"s}, Kind::UnexpectedArgument},
        {{"send", "-\0"s, "x"}, Kind::UnexpectedArgument},
        {{"send", "t", "-\0\0"s}, Kind::UnexpectedArgument},
    });
    // With colour on, the only escape sequences are the styling's own.
    const Result coloured = vur::cli::try_parse_args(std::span<const std::string>(with_vur({esc})), {0, true});
    // This result does not go through parse, whose check for control bytes would object to the
    // colour sequences. The searches below therefore look for pieces of the word itself, the title
    // opener, the clear-screen sequence and BEL, and not for any escape byte.
    ASSERT_FALSE(coloured.has_value());
    EXPECT_TRUE(valid_utf8(coloured.error().message));
    EXPECT_EQ(coloured.error().message.find("\x1b]"), std::string::npos);
    EXPECT_EQ(coloured.error().message.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(coloured.error().message.find('\x07'), std::string::npos);
}

// Fixes the order of the number checks. The digits are examined to the end even after the value
// has overflowed, so 5000 nines followed by x is an invalid digit, not too large. One leading plus
// is allowed and does not count as a digit, so "+" alone is an empty string; spaces and a 0x
// prefix are refused.
TEST(Hostile, NumbersWithThousandsOfDigits) {
    const std::string nines(5000, '9');
    const std::string zeros(5000, '0');
    // Size is judged by value and not by length: 5000 zeros and 120 make 120. seconds goes up to
    // 18446744073709551615, the largest 64-bit unsigned value, and gen up to 4294967295, the
    // largest 32-bit one. Twenty nines have as many digits as the 64-bit limit and are still
    // refused.
    check_rows({
        {{"live", "pulse-wait", nines}, Kind::ValueRejected, "number too large"},
        {{"live", "pulse-wait", "+" + nines}, Kind::ValueRejected, "number too large"},
        {{"live", "start", "me", "--period", "1" + zeros}, Kind::ValueRejected, "number too large"},
        {{"live", "start", "me", "--period=" + nines}, Kind::ValueRejected, "number too large"},
        {{"_psyche-wrapper", "me", "1", nines, "name"}, Kind::ValueRejected, "number too large"},
        {{"poll", "me", "--timeout", nines}, Kind::ValueRejected, "number too large"},
        // A bad digit anywhere is reported as such, also past an overflow.
        {{"live", "pulse-wait", nines + "x"}, Kind::ValueRejected, "invalid digit"},
        {{"live", "pulse-wait", nines + "\xff"}, Kind::ValueRejected, "invalid digit"},
        // Leading zeros do not make a number large.
        {{"live", "pulse-wait", zeros + "120"}, R"(Live { command: PulseWait { seconds: 120 } })"},
        {{"live", "pulse-wait", "+" + zeros}, R"(Live { command: PulseWait { seconds: 0 } })"},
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
    });
}

// ---- size ------------------------------------------------------------------------------

constexpr std::size_t mib = 1024 * 1024;

// Size must not change the outcome, and a message may grow only in proportion to the word it
// quotes.
TEST(Hostile, AWordOfOneMebibyte) {
    const std::string word(mib, 'w');
    {
        const Result r = parse(with_vur({"send", word}));
        ASSERT_TRUE(r.has_value()) << describe(r);
        EXPECT_EQ(render_command(*r->command), send_to(word));
    }
    {
        const Result r = parse(with_vur({"live", "amend-signoff", word, word}));
        ASSERT_TRUE(r.has_value()) << describe(r);
        // Compares the structures directly instead of their renderings. The first word becomes
        // self_id and the second the single message entry.
        EXPECT_EQ(*r, (Cli{vur::cli::Live{vur::cli::live::AmendSignoff{word, {word}}}}));
    }
    // A refusal quotes the word, once or twice, but does not multiply it.
    const std::vector<Words> refused = {
        {word},
        {"help", word},
        {"live", word},
        {"--" + word},
        {"-" + word},
        {"list", word},
        {"send", "t", "--reply-to", "-" + word},
        {"live", "pulse-wait", word},
    };
    for (const Words& args : refused) {
        SCOPED_TRACE(args.back().substr(0, 20));
        const Result r = parse(with_vur(args));
        ASSERT_FALSE(r.has_value());
        // Two quotes of the word take 2 MiB, which leaves 1 MiB for the fixed text; a third quote
        // would break the bound.
        EXPECT_LT(r.error().message.size(), 3 * mib);
    }
    // Escaped bytes take a few bytes each: still a constant factor.
    for (const std::string& hostile : {std::string(mib, '\x1b'), std::string(mib, '\xff')}) {
        const Result r = parse(with_vur({hostile}));
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, Kind::UnrecognizedSubcommand);
        EXPECT_LT(r.error().message.size(), 8 * mib);
    }
    // A digit string of a mebibyte is too large, not slow.
    const Result big = parse(with_vur({"live", "pulse-wait", std::string(mib, '7')}));
    ASSERT_FALSE(big.has_value());
    EXPECT_EQ(big.error().kind, Kind::ValueRejected);
    EXPECT_NE(big.error().message.find("number too large"), std::string::npos);
}

// Repeat count for the long vectors and for the long flag clusters. Expected sizes are written in
// terms of it, so it can be changed in this one place.
constexpr std::size_t many = 100'000;

// Gives "vur", then the head, then n copies of the word: repeated({"send"}, "-", 3) is vur send -
// - -. The head must not include the program name.
Words repeated(Words head, std::string_view word, std::size_t n) {
    head.insert(head.begin(), "vur");
    head.insert(head.end(), n, std::string(word));
    return head;
}

// Checks that long vectors are kept whole when accepted and refused for the same reasons as short
// ones. Fields are read directly, which avoids building a rendering of the whole list for the
// comparison.
TEST(Hostile, OneHundredThousandWords) {
    {
        const Result r = parse(repeated({"live", "amend-signoff", "me"}, "w", many));
        ASSERT_TRUE(r.has_value()) << describe(r);
        // std::get throws if the variant holds another command, which the test framework reports
        // as a failure of this test.
        const auto& alarm = std::get<vur::cli::Live>(*r->command);
        const auto& amend = std::get<vur::cli::live::AmendSignoff>(alarm.command);
        EXPECT_EQ(amend.self_id, "me");
        EXPECT_EQ(amend.message, Words(many, "w"));
    }
    {
        const Result r = parse(repeated({"new-alarm", "me", "10m", "--message-file", "f"}, "w", many));
        ASSERT_TRUE(r.has_value()) << describe(r);
        // The option and its value come before the list has begun, so they are taken out of it:
        // the message has exactly 100,000 entries, not 100,002.
        EXPECT_EQ(std::get<vur::cli::NewAlarm>(*r->command).message.size(), many);
    }
    {
        // A bad word at the very end still refuses the whole vector.
        Words words = repeated({"live", "context-save", "me"}, "w", many);
        // Replaces the last of the repeated words, so 99,999 good ones come first. The parser may
        // not answer with the part it had already accepted.
        words.back() = "\xff";
        const Result r = parse(words);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, Kind::ValueRejected);
    }
    // The vector is the head followed by the word repeated many times; kind is the refusal the
    // repetition must end in.
    struct Refusal {
        Words head;
        std::string_view word;
        Kind kind;
    };
    // Where words are surplus, the first few still find a place. With "send" and "-", the first
    // two fill target and from and the third is refused. After "--reply-to", the first x is its
    // value and the second is from. Help and version requests are answered as such although they
    // are repeated.
    for (const Refusal& row : std::vector<Refusal>{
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
         }) {
        SCOPED_TRACE(shown(row.head) + " " + std::string(row.word) + " ...");
        const Result r = parse(repeated(row.head, row.word, many));
        ASSERT_FALSE(r.has_value()) << describe(r);
        EXPECT_EQ(r.error().kind, row.kind);
    }
    // One word that clusters a hundred thousand short flags.
    const Result cluster = parse(with_vur({"list", "-" + std::string(many, 'a')}));
    // The kind differs from the ConflictingArguments that repeating --all gives, so the letters
    // are not read as a hundred thousand uses of that flag.
    ASSERT_FALSE(cluster.has_value());
    EXPECT_EQ(cluster.error().kind, Kind::UnexpectedArgument);
    // -m takes a value, so the first m names the option and the rest of the word is its text,
    // which is why the expected message is one character shorter than the cluster.
    const Result attached = parse(with_vur({"live", "signoff", "me", "-" + std::string(many, 'm')}));
    ASSERT_TRUE(attached.has_value()) << describe(attached);
    EXPECT_EQ(std::get<vur::cli::live::Signoff>(std::get<vur::cli::Live>(*attached->command).command).message,
              std::string(many - 1, 'm'));
}

// ---- vectors without the usual shape ---------------------------------------------------

TEST(Hostile, EmptyArgumentVector) {
    // The three calls cover the overloads for strings, for views and for argc with argv. With no
    // element 0 to take a name from, the usage line falls back to vur.
    for (const Result& r : {vur::cli::try_parse_args(std::span<const std::string>()),
                            vur::cli::try_parse_args(std::span<const std::string_view>()),
                            vur::cli::try_parse_args(0, nullptr)}) {
        expect_sane(r);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, Kind::HelpOnEmptyCommand);
        EXPECT_NE(r.error().message.find("Usage: vur [COMMAND]"), std::string::npos) << r.error().message;
    }
    // The array holds a valid command, so a parser that ignored the negative count and read up to
    // the null pointer would succeed here. The count has to be treated as zero.
    const char* const argv[] = {"vur", "send", "t", nullptr};
    const Result negative = vur::cli::try_parse_args(-1, argv);
    ASSERT_FALSE(negative.has_value());
    EXPECT_EQ(negative.error().kind, Kind::HelpOnEmptyCommand);
}

// With argc 3 the first null pointer is an element and the second is the terminator. Building a
// string from a null pointer is undefined, so the element has to be turned into an empty word
// first, which then becomes the target.
TEST(Hostile, NullElementOfArgvIsAnEmptyWord) {
    const char* const argv[] = {"vur", "send", nullptr, nullptr};
    const Result r = vur::cli::try_parse_args(3, argv);
    expect_sane(r);
    ASSERT_TRUE(r.has_value()) << describe(r);
    EXPECT_EQ(render_command(*r->command), send_to(""));
    const char* const no_name[] = {nullptr, "send", "t", nullptr};
    // The count of 2 leaves "t" out, so send lacks its target and is refused with a usage line.
    // Its name is vur because element 0 is null.
    const Result unnamed = vur::cli::try_parse_args(2, no_name);
    ASSERT_FALSE(unnamed.has_value());
    EXPECT_NE(unnamed.error().message.find("Usage: vur send"), std::string::npos);
}

// Lays out help and error messages at widths from a single column up to the largest size_t, where
// adding anything to the width would wrap around. The words are chosen so that each vector is
// refused and its message has a usage line.
TEST(Hostile, ExtremeOutputStyles) {
    const Words words[] = {with_vur({}), with_vur({"--help"}), with_vur({"live", "signoff", "--help"}),
                           with_vur({"poll", "--bogus"}), with_vur({"\xff"})};
    for (const std::size_t width : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{40}, std::size_t{100000},
                                    SIZE_MAX}) {
        // Five vectors at six widths make 30 layouts. "Usage:" has to stay in one piece even where
        // the width is smaller than the word.
        for (const Words& w : words) {
            const Result r = vur::cli::try_parse_args(std::span<const std::string>(w), {width, false});
            expect_sane(r);
            ASSERT_FALSE(r.has_value());
            EXPECT_NE(r.error().message.find("Usage:"), std::string::npos) << width;
        }
    }
}

} // namespace
