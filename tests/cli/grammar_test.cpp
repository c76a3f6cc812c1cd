// Tests of the vur grammar through its public entry: what each command line
// yields (shown as its one-line rendering), what is refused and with which
// kind, the help and version texts, and which names are subcommands. The
// model's side (rendering, extraction) is tested in model_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check_vectors.hpp"
#include "test_support.hpp"
#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/error.hpp"

namespace {

using namespace std::string_view_literals;
using vur::test::parse;
using vur::test::shown;
using vur::test::Words;
using Kind = vur::cli::ParseErrorKind;

// ---- helpers -------------------------------------------------------------------------

// A test name from the row number and the words, as gtest wants it.
std::string case_name(std::size_t index, const Words& words) {
    // The row number keeps names unique when two rows have the same words or words that become the
    // same identifier. It comes first, so a row with no words, such as the first refused one,
    // still gets a name: "0". Inserting a row renumbers those after it, which matters to anyone
    // who filters tests by name.
    std::string name = std::to_string(index);
    for (std::string_view w : words) name += '_' + vur::test::identifier(w);
    return name;
}

// The help or version text that `words` ask for; empty (with a failure) when
// the parse does not answer with one.
std::string message_of(const Words& words) {
    // The words given to parse leave out the program name, while parse_args takes the whole line
    // with the program name in element 0.
    const vur::test::Outcome outcome = parse(words);
    if (outcome.accepted) {
        // ADD_FAILURE records the failure without returning. gtest's ASSERT macros return void, so
        // they cannot be used in a function that returns a string. The caller goes on with an
        // empty text.
        ADD_FAILURE() << shown(words) << " was accepted: " << outcome.line;
        return {};
    }
    // The message comes back for whatever kind of refusal the parse gave. It is the callers'
    // comparison with an expected text that tells a help text from, say, a missing argument.
    return outcome.message;
}

// The command names of the "Commands:" section of a help text, in order,
// leaving out the parser's own `help`.
std::vector<std::string> listed_commands(std::string_view help) {
    std::vector<std::string> names;
    // The line feeds on both sides make the heading match only as a whole line, so a description
    // that happens to contain "Commands:" is not taken for it. A help text without the section
    // gives an empty list.
    const std::size_t start = help.find("\nCommands:\n");
    if (start == std::string_view::npos) return names;
    std::string_view rest = help.substr(start + "\nCommands:\n"sv.size());
    // The section ends at the first line that is not indented by two spaces, such as a blank line
    // or the next heading.
    while (!rest.empty() && rest.starts_with("  ")) {
        const std::size_t eol = rest.find('\n');
        // When the last line has no line feed, eol is npos and substr takes all that remains.
        std::string_view line = rest.substr(0, eol);
        line.remove_prefix(2);
        // The name runs up to the first space, or to the end of the line when no description
        // follows. For "  live  Live agent subcommands" the prefix is dropped and "live" is left.
        // A line indented by more than two spaces would give an empty name, so a wrapped
        // description shows up as a mismatch in the callers.
        std::string name(line.substr(0, line.find(' ')));
        if (name != "help") names.push_back(std::move(name));
        // This must come before the next step: npos + 1 wraps round to 0, so nothing would be
        // removed and the loop would never end.
        if (eol == std::string_view::npos) break;
        rest.remove_prefix(eol + 1);
    }
    return names;
}

// The subcommands of vur and of vur live, in declaration order.
constexpr std::string_view top_level_names[] = {
    "setup", "poll", "send", "ring", "list", "whoami", "stop", "cleanup-session", "gsd-setup", "reboot",
    "signoff", "stash", "reply", "session-resume", "plugin-session-start", "live", "new-alarm", "version-remind",
    "hook-subagent-start", "hook-subagent-stop", "list-working", "_psyche-wrapper", "_spine-wrapper",
    "_touch-wrapper", "hook-check", "hook-idle", "hook-prompt", "doctor", "_echo-commune",
};
// The order counts, because LiveListsItsFifteenInOrder expects exactly this list from the help
// text; no live subcommand is hidden. The list above also holds hidden subcommands, so the test of
// the top-level help keeps its own shorter list. Aliases such as `deliver` and `ask` belong in
// neither.
constexpr std::string_view live_names[] = {
    "start", "stop", "list", "commune", "pulse-wait", "list-psyches", "context-save", "psyche-download",
    "clear-psyche", "revive", "boot-spine", "signoff", "amend-signoff", "fork", "pick-spec",
};
// ---- accepted command lines ------------------------------------------------------------

struct Accepted {
    // Without the program name: element 0 is the subcommand.
    Words words;
    // Compared as a whole, so field order, spacing and defaults count too.
    std::string_view rendering;
};

// Each subcommand in the two name lists needs a row here, or EverySubcommandHasARow fails. Raw
// string literals spare the quotes in the renderings from being escaped. Two rows show how the
// place of "--" matters: in `setup -- --x` it ends the options and is dropped, so the id is "--x";
// in `new-alarm self 10m note -- -x` the message has already begun with "note", so "--" is kept as
// one of its words.
constexpr Accepted accepted[] = {
    // The reference renderings, exactly.
    {{"ring", "target", "from"}, R"(Ring { target: "target", from: Some("from") })"},
    {{"poll", "myid"},
     R"(Poll { id: "myid", mode: "listen", setup: false, live: false, psyche: false, timeout: 500, session_id: None, pulse_interval: None, once: false })"},
    {{"gsd-setup"}, "GsdSetup"},
    {{"live", "stop", "--all"}, "Live { command: Stop { id: None, all: true } }"},
    {{"live", "start", "waffle", "--period", "600"}, R"(Live { command: Start { id: "waffle", period: Some(600) } })"},
    {{"live", "amend-signoff", "zorvo", "extra", "work", "done"},
     R"(Live { command: AmendSignoff { self_id: "zorvo", message: ["extra", "work", "done"] } })"},
    {{"live", "list-psyches"}, "Live { command: ListPsyches }"},

    // setup: mode defaults to "listen" and accepts any text.
    {{"setup", "testid"}, R"(Setup { id: "testid", mode: "listen" })"},
    {{"setup", "testid", "wait"}, R"(Setup { id: "testid", mode: "wait" })"},
    {{"setup", "--", "--x"}, R"(Setup { id: "--x", mode: "listen" })"},

    // poll: options before, between and after the positionals; u64 bounds.
    {{"poll", "myid", "listen", "--setup", "--live", "--psyche"},
     R"(Poll { id: "myid", mode: "listen", setup: true, live: true, psyche: true, timeout: 500, session_id: None, pulse_interval: None, once: false })"},
    {{"poll", "myid", "--session-id", "abc-123-uuid"},
     R"(Poll { id: "myid", mode: "listen", setup: false, live: false, psyche: false, timeout: 500, session_id: Some("abc-123-uuid"), pulse_interval: None, once: false })"},
    {{"poll", "--timeout", "0", "myid", "--once", "wait", "--pulse-interval", "30"},
     R"(Poll { id: "myid", mode: "wait", setup: false, live: false, psyche: false, timeout: 0, session_id: None, pulse_interval: Some(30), once: true })"},
    {{"poll", "myid", "--timeout=18446744073709551615"},
     R"(Poll { id: "myid", mode: "listen", setup: false, live: false, psyche: false, timeout: 18446744073709551615, session_id: None, pulse_interval: None, once: false })"},
    {{"poll", "myid", "--timeout", "+5"},
     R"(Poll { id: "myid", mode: "listen", setup: false, live: false, psyche: false, timeout: 5, session_id: None, pulse_interval: None, once: false })"},
    {{"poll", "myid", "--timeout", "007"},
     R"(Poll { id: "myid", mode: "listen", setup: false, live: false, psyche: false, timeout: 7, session_id: None, pulse_interval: None, once: false })"},

    // send and its hidden alias; an empty sender is present, not absent.
    {{"send", "target", "from"}, R"(Send { target: "target", from: Some("from"), reply_to: None, deferred: false })"},
    {{"send", "target"}, R"(Send { target: "target", from: None, reply_to: None, deferred: false })"},
    {{"send", "target", ""}, R"(Send { target: "target", from: Some(""), reply_to: None, deferred: false })"},
    {{"send", "target", "--reply-to", "myid"},
     R"(Send { target: "target", from: None, reply_to: Some("myid"), deferred: false })"},
    {{"send", "target", "from", "--deferred"},
     R"(Send { target: "target", from: Some("from"), reply_to: None, deferred: true })"},
    {{"deliver", "target", "from"}, R"(Send { target: "target", from: Some("from"), reply_to: None, deferred: false })"},
    {{"deliver", "waffle"}, R"(Send { target: "waffle", from: None, reply_to: None, deferred: false })"},

    {{"ring", "target"}, R"(Ring { target: "target", from: None })"},
    {{"ask", "target", "from"}, R"(Ring { target: "target", from: Some("from") })"},

    // list: --offline conflicts with --all only.
    {{"list"}, "List { all: false, offline: false, here: false }"},
    {{"list", "--all"}, "List { all: true, offline: false, here: false }"},
    {{"list", "--offline", "--here"}, "List { all: false, offline: true, here: true }"},
    {{"list", "--here", "--all"}, "List { all: true, offline: false, here: true }"},

    {{"whoami"}, "Whoami"},

    // stop: id and --all do not conflict.
    {{"stop"}, "Stop { id: None, all: false }"},
    {{"stop", "myid"}, R"(Stop { id: Some("myid"), all: false })"},
    {{"stop", "--all"}, "Stop { id: None, all: true }"},
    {{"stop", "myid", "--all"}, R"(Stop { id: Some("myid"), all: true })"},

    {{"cleanup-session"}, "CleanupSession { session_id: None }"},
    {{"cleanup-session", "sess123"}, R"(CleanupSession { session_id: Some("sess123") })"},

    {{"reboot"}, "Reboot { id: None }"},
    {{"reboot", "myid"}, R"(Reboot { id: Some("myid") })"},

    // Hidden subcommands parse like any other; has_psyche is free text.
    {{"signoff", "myid"}, R"(Signoff { id: "myid", has_psyche: None })"},
    {{"signoff", "myid", "yes"}, R"(Signoff { id: "myid", has_psyche: Some("yes") })"},
    {{"stash", "myid"}, R"(Stash { id: "myid", has_psyche: None })"},
    {{"stash", "myid", "has_psyche"}, R"(Stash { id: "myid", has_psyche: Some("has_psyche") })"},
    {{"reply", "sender", "myid"}, R"(Reply { sender: "sender", my_id: Some("myid") })"},
    {{"reply", "sender"}, R"(Reply { sender: "sender", my_id: None })"},

    {{"session-resume"}, "SessionResume"},
    {{"plugin-session-start"}, "PluginSessionStart"},

    // new-alarm: --message-file counts only before the first message word.
    {{"new-alarm", "self", "10m"}, R"(NewAlarm { self_id: "self", time_spec: "10m", message_file: None, message: [] })"},
    {{"new-alarm", "self", "10m", "take", "a", "break"},
     R"(NewAlarm { self_id: "self", time_spec: "10m", message_file: None, message: ["take", "a", "break"] })"},
    {{"new-alarm", "self", "10m", "--message-file", "body.txt"},
     R"(NewAlarm { self_id: "self", time_spec: "10m", message_file: Some("body.txt"), message: [] })"},
    {{"new-alarm", "self", "10m", "--message-file=body.txt"},
     R"(NewAlarm { self_id: "self", time_spec: "10m", message_file: Some("body.txt"), message: [] })"},
    {{"new-alarm", "self", "10m", "--message-file", "body.txt", "wake", "up"},
     R"(NewAlarm { self_id: "self", time_spec: "10m", message_file: Some("body.txt"), message: ["wake", "up"] })"},
    {{"new-alarm", "--message-file", "body.txt", "self", "10m", "wake"},
     R"(NewAlarm { self_id: "self", time_spec: "10m", message_file: Some("body.txt"), message: ["wake"] })"},
    {{"new-alarm", "self", "10m", "wake", "--message-file", "body.txt"},
     R"(NewAlarm { self_id: "self", time_spec: "10m", message_file: None, message: ["wake", "--message-file", "body.txt"] })"},
    {{"new-alarm", "self", "10m", "note", "--", "-x"},
     R"(NewAlarm { self_id: "self", time_spec: "10m", message_file: None, message: ["note", "--", "-x"] })"},

    {{"version-remind", "1.10.9"}, R"(VersionRemind { old: "1.10.9" })"},
    {{"hook-subagent-start"}, "HookSubagentStart"},
    {{"hook-subagent-stop"}, "HookSubagentStop"},
    {{"list-working"}, "ListWorking { self_id: None }"},
    {{"list-working", "me"}, R"(ListWorking { self_id: Some("me") })"},

    // _psyche-wrapper: period is u64, gen is u32, both to their limits.
    {{"_psyche-wrapper", "self", "300", "2", "sess"},
     R"(PsycheWrapper { self_id: "self", period: 300, gen: 2, session_name: "sess" })"},
    {{"_psyche-wrapper", "self", "0", "0", "sess"},
     R"(PsycheWrapper { self_id: "self", period: 0, gen: 0, session_name: "sess" })"},
    {{"_psyche-wrapper", "self", "18446744073709551615", "4294967295", "sess"},
     R"(PsycheWrapper { self_id: "self", period: 18446744073709551615, gen: 4294967295, session_name: "sess" })"},
    {{"_spine-wrapper", "s1", "t1"}, R"(SpineWrapper { spine_id: "s1", touch_id: "t1" })"},
    {{"_touch-wrapper", "s1", "t1"}, R"(TouchWrapper { spine_id: "s1", touch_id: "t1" })"},

    {{"hook-check"}, "HookCheck"},
    {{"hook-idle"}, "HookIdle"},
    {{"hook-prompt"}, "HookPrompt"},

    {{"doctor"}, "Doctor { fix: false }"},
    {{"doctor", "--fix"}, "Doctor { fix: true }"},

    // _echo-commune: flags anywhere among the three positionals.
    {{"_echo-commune", "u1", "me", "p1"},
     R"(EchoCommune { force: false, forward_to_self: false, session_uuid: "u1", self_id: "me", psyche_id: "p1" })"},
    {{"_echo-commune", "--force", "u1", "me", "p1", "--forward-to-self"},
     R"(EchoCommune { force: true, forward_to_self: true, session_uuid: "u1", self_id: "me", psyche_id: "p1" })"},
    {{"_echo-commune", "u1", "--forward-to-self", "me", "p1"},
     R"(EchoCommune { force: false, forward_to_self: true, session_uuid: "u1", self_id: "me", psyche_id: "p1" })"},

    // live: `live stop` is the live Stop, not the top-level one.
    {{"live", "start", "waffle"}, R"(Live { command: Start { id: "waffle", period: None } })"},
    {{"live", "start", "--period", "1", "--", "-x"}, R"(Live { command: Start { id: "-x", period: Some(1) } })"},
    {{"live", "stop"}, "Live { command: Stop { id: None, all: false } }"},
    {{"live", "stop", "myid"}, R"(Live { command: Stop { id: Some("myid"), all: false } })"},
    {{"live", "list"}, "Live { command: List { all: false, offline: false, here: false } }"},
    {{"live", "list", "--all", "--here"}, "Live { command: List { all: true, offline: false, here: true } }"},
    {{"live", "commune"}, "Live { command: Commune { self_id: None } }"},
    {{"live", "commune", "selfid"}, R"(Live { command: Commune { self_id: Some("selfid") } })"},
    {{"live", "pulse-wait", "120"}, "Live { command: PulseWait { seconds: 120 } }"},
    {{"live", "pulse-wait", "18446744073709551615"},
     "Live { command: PulseWait { seconds: 18446744073709551615 } }"},
    {{"live", "context-save", "selfid"}, R"(Live { command: ContextSave { self_id: "selfid", summary: [] } })"},
    {{"live", "context-save", "selfid", "summary", "text"},
     R"(Live { command: ContextSave { self_id: "selfid", summary: ["summary", "text"] } })"},
    {{"live", "context-save", "selfid", "note", "--all", "--", "-m"},
     R"(Live { command: ContextSave { self_id: "selfid", summary: ["note", "--all", "--", "-m"] } })"},
    {{"live", "psyche-download"}, "Live { command: PsycheDownload { self_id: None } }"},
    {{"live", "psyche-download", "me"}, R"(Live { command: PsycheDownload { self_id: Some("me") } })"},
    {{"live", "clear-psyche"}, "Live { command: ClearPsyche { self_id: None } }"},
    {{"live", "clear-psyche", "me"}, R"(Live { command: ClearPsyche { self_id: Some("me") } })"},
    {{"live", "revive", "myid"}, R"(Live { command: Revive { id: "myid", period: None } })"},
    {{"live", "revive", "myid", "--period", "300"}, R"(Live { command: Revive { id: "myid", period: Some(300) } })"},
    {{"live", "boot-spine", "sp"}, R"(Live { command: BootSpine { id: "sp" } })"},
    {{"live", "signoff", "myid"}, R"(Live { command: Signoff { id: "myid", has_psyche: None, message: None } })"},
    {{"live", "signoff", "myid", "has_psyche", "-m", "done"},
     R"(Live { command: Signoff { id: "myid", has_psyche: Some("has_psyche"), message: Some("done") } })"},
    {{"live", "signoff", "myid", "--message=done"},
     R"(Live { command: Signoff { id: "myid", has_psyche: None, message: Some("done") } })"},
    {{"live", "signoff", "myid", "-mdone"},
     R"(Live { command: Signoff { id: "myid", has_psyche: None, message: Some("done") } })"},
    {{"live", "signoff", "-m", "done", "myid", "yes"},
     R"(Live { command: Signoff { id: "myid", has_psyche: Some("yes"), message: Some("done") } })"},
    {{"live", "signoff", "myid", "--message", ""},
     R"(Live { command: Signoff { id: "myid", has_psyche: None, message: Some("") } })"},
    {{"live", "amend-signoff", "zorvo"}, R"(Live { command: AmendSignoff { self_id: "zorvo", message: [] } })"},
    {{"live", "amend-signoff", "zorvo", "note", "-m", "x"},
     R"(Live { command: AmendSignoff { self_id: "zorvo", message: ["note", "-m", "x"] } })"},
    {{"live", "fork", "waffle", "myid"}, R"(Live { command: Fork { src: "waffle", new_id: "myid", period: None } })"},
    {{"live", "fork", "waffle", "myid", "--period", "7"},
     R"(Live { command: Fork { src: "waffle", new_id: "myid", period: Some(7) } })"},
    {{"live", "pick-spec"}, "Live { command: PickSpec { resolve: None } }"},
    {{"live", "pick-spec", "--resolve", "waffle"}, R"(Live { command: PickSpec { resolve: Some("waffle") } })"},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the row type.
// Without it gtest would print the row's bytes, which hold pointers that can differ from build to
// build.
void PrintTo(const Accepted& row, std::ostream* os) { *os << shown(row.words); }

// Has no state of its own; the fixture only ties the rows to the test body.
class Accepts : public testing::TestWithParam<Accepted> {};

// The whole vector, "vur" first.
std::vector<std::string_view> with_vur(const Words& words) {
    std::vector<std::string_view> args{"vur"};
    args.insert(args.end(), words.begin(), words.end());
    return args;
}

TEST_P(Accepts, Renders) {
    const Accepted& row = GetParam();
    const vur::test::Outcome outcome = parse(row.words);
    ASSERT_TRUE(outcome.has_command) << shown(row.words) << " gave " << outcome.line;
    EXPECT_EQ(outcome.rendering, row.rendering) << shown(row.words);
    EXPECT_TRUE(vur::test::common_path_agrees(with_vur(row.words))) << shown(row.words);
}

// The Refuses suite below uses the same prefix, Grammar. The full names still differ, because
// gtest adds the fixture's name to the prefix.
INSTANTIATE_TEST_SUITE_P(Grammar, Accepts, testing::ValuesIn(accepted),
                         [](const testing::TestParamInfo<Accepted>& info) {
                             return case_name(info.index, info.param.words);
                         });

// The common path serves what the checks parse: each accepted vector is
// taken by it (and agrees with the full match), the refused one is not.
TEST(GrammarCommonPath, TakesEveryCheckVector) {
    for (const vur::test::CheckVector& check : vur::test::check_vectors) {
        bool taken = false;
        EXPECT_TRUE(vur::test::common_path_agrees(std::span(check.args.data(), check.args.size()), &taken)) << check.name;
        EXPECT_EQ(taken, !check.refusal) << check.name;
    }
}

// Every subcommand, top-level and live, is reached by some accepted row.
TEST(GrammarAcceptsCoverage, EverySubcommandHasARow) {
    // Looks for a row whose first word is `first` and, unless `second` is empty, whose second word
    // is `second`. The size is tested before words[1] is read, since a row may have one word.
    // {"live", "stop"} does not cover the top-level `stop`, because its first word is "live". An
    // alias does not count for its target either: a row for `deliver` leaves `send` uncovered.
    auto covered = [](std::string_view first, std::string_view second) {
        for (const Accepted& row : accepted)
            if (!row.words.empty() && row.words[0] == first &&
                (second.empty() || (row.words.size() > 1 && row.words[1] == second)))
                return true;
        return false;
    };
    // EXPECT rather than ASSERT, so one run reports each name that lacks a row.
    for (std::string_view name : top_level_names) EXPECT_TRUE(covered(name, {})) << name;
    for (std::string_view name : live_names) EXPECT_TRUE(covered("live", name)) << "live " << name;
}

// ---- refused command lines -------------------------------------------------------------

struct Refused {
    // May be empty, as in the first row: that is a command line with the program name alone.
    Words words;
    Kind kind;
    // The kind alone does not tell which argument was at fault, so the message must name it. For
    // an offending word the text includes the single quotes around it: a bare x could be found
    // inside some other word, 'x' is much less likely to be.
    std::string_view mentions; // a text the message must carry
};

// Many rows are the near neighbours of accepted ones, so the two tables together mark a boundary.
// 18446744073709551615 (2^64 - 1) is accepted as a period and 18446744073709551616 is refused; for
// gen the step is from 4294967295 (2^32 - 1) to 4294967296. Likewise `live context-save selfid
// note --all` keeps "--all" as text, while the same option directly after the id is refused,
// because no summary word has come before it.
constexpr Refused refused[] = {
    // Nothing after a command that wants something: its help.
    {{}, Kind::HelpOnEmptyCommand, "Carrier vur messaging for Claude Code"},
    {{"live"}, Kind::HelpOnEmptyCommand, "Live agent subcommands"},

    // Unknown subcommand words; names are exact and case-sensitive.
    {{"foobar"}, Kind::UnrecognizedSubcommand, "'foobar'"},
    {{"live", "foobar"}, Kind::UnrecognizedSubcommand, "'foobar'"},
    {{"Send", "x"}, Kind::UnrecognizedSubcommand, "'Send'"},
    {{"DELIVER", "x"}, Kind::UnrecognizedSubcommand, "'DELIVER'"},
    {{"list-psyches"}, Kind::UnrecognizedSubcommand, "'list-psyches'"},
    {{"help", "foobar"}, Kind::UnrecognizedSubcommand, "'foobar'"},

    {{"--version"}, Kind::VersionRequested, "1.10.13"},
    {{"-V"}, Kind::VersionRequested, "1.10.13"},

    {{"-h"}, Kind::HelpRequested, "Carrier vur messaging for Claude Code"},
    {{"--help"}, Kind::HelpRequested, "Carrier vur messaging for Claude Code"},
    {{"help"}, Kind::HelpRequested, "Carrier vur messaging for Claude Code"},
    {{"help", "live", "start"}, Kind::HelpRequested, "Start a live agent"},
    {{"live", "help"}, Kind::HelpRequested, "Live agent subcommands"},
    {{"live", "start", "-h"}, Kind::HelpRequested, "Start a live agent"},
    {{"send", "-h", "x"}, Kind::HelpRequested, "Send a message to a target perch (fire-and-forget)"},
    {{"signoff", "--help"}, Kind::HelpRequested, "Deprecated: use `live signoff` instead"},

    // Required positionals missing.
    {{"setup"}, Kind::RequiredArgumentMissing, "<ID>"},
    {{"poll", "--setup"}, Kind::RequiredArgumentMissing, "<ID>"},
    {{"send"}, Kind::RequiredArgumentMissing, "<TARGET>"},
    {{"ring"}, Kind::RequiredArgumentMissing, "<TARGET>"},
    {{"signoff"}, Kind::RequiredArgumentMissing, "<ID>"},
    {{"stash"}, Kind::RequiredArgumentMissing, "<ID>"},
    {{"reply"}, Kind::RequiredArgumentMissing, "<SENDER>"},
    {{"new-alarm", "self"}, Kind::RequiredArgumentMissing, "<TIME_SPEC>"},
    {{"version-remind"}, Kind::RequiredArgumentMissing, "<OLD>"},
    {{"_psyche-wrapper", "self", "300", "2"}, Kind::RequiredArgumentMissing, "<SESSION_NAME>"},
    {{"_spine-wrapper", "s1"}, Kind::RequiredArgumentMissing, "<TOUCH_ID>"},
    {{"_touch-wrapper"}, Kind::RequiredArgumentMissing, "<SPINE_ID>"},
    {{"_echo-commune", "--force", "u1", "me"}, Kind::RequiredArgumentMissing, "<PSYCHE_ID>"},
    {{"live", "start"}, Kind::RequiredArgumentMissing, "<ID>"},
    {{"live", "pulse-wait"}, Kind::RequiredArgumentMissing, "<SECONDS>"},
    {{"live", "context-save"}, Kind::RequiredArgumentMissing, "<SELF_ID>"},
    {{"live", "revive", "--period", "3"}, Kind::RequiredArgumentMissing, "<ID>"},
    {{"live", "boot-spine"}, Kind::RequiredArgumentMissing, "<ID>"},
    {{"live", "signoff", "-m", "done"}, Kind::RequiredArgumentMissing, "<ID>"},
    {{"live", "amend-signoff"}, Kind::RequiredArgumentMissing, "<SELF_ID>"},
    {{"live", "fork", "waffle"}, Kind::RequiredArgumentMissing, "<NEW_ID>"},

    // A word after a unit subcommand, an extra positional, an undeclared option.
    {{"whoami", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"gsd-setup", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"session-resume", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"plugin-session-start", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"hook-subagent-start", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"hook-subagent-stop", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"hook-check", "now"}, Kind::UnexpectedArgument, "'now'"},
    {{"hook-idle", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"hook-prompt", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"send", "a", "b", "c"}, Kind::UnexpectedArgument, "'c'"},
    {{"list-working", "me", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"version-remind", "a", "b"}, Kind::UnexpectedArgument, "'b'"},
    {{"_psyche-wrapper", "s", "1", "2", "n", "extra"}, Kind::UnexpectedArgument, "'extra'"},
    {{"_spine-wrapper", "s1", "t1", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"send", "a", "--bogus"}, Kind::UnexpectedArgument, "'--bogus'"},
    {{"list", "-a"}, Kind::UnexpectedArgument, "'-a'"},
    {{"--bogus"}, Kind::UnexpectedArgument, "'--bogus'"},
    {{"setup", "x", "-V"}, Kind::UnexpectedArgument, "'-V'"},
    {{"live", "-V"}, Kind::UnexpectedArgument, "'-V'"},
    {{"live", "stop", "a", "b"}, Kind::UnexpectedArgument, "'b'"},
    {{"live", "list-psyches", "x"}, Kind::UnexpectedArgument, "'x'"},
    {{"live", "context-save", "selfid", "--all"}, Kind::UnexpectedArgument, "'--all'"},
    {{"live", "amend-signoff", "zorvo", "-m", "x"}, Kind::UnexpectedArgument, "'-m'"},

    // Values the value kind refuses, and options without their value.
    {{"poll", "myid", "--timeout", "soon"}, Kind::ValueRejected, "'soon'"},
    {{"poll", "myid", "--timeout", ""}, Kind::ValueRejected, "--timeout"},
    {{"poll", "myid", "--timeout"}, Kind::ValueRejected, "--timeout"},
    {{"poll", "myid", "--timeout=-5"}, Kind::ValueRejected, "'-5'"},
    {{"poll", "myid", "--timeout", "++5"}, Kind::ValueRejected, "'++5'"},
    {{"poll", "myid", "--timeout", " 5"}, Kind::ValueRejected, "' 5'"},
    {{"poll", "myid", "--timeout", "0x10"}, Kind::ValueRejected, "'0x10'"},
    {{"poll", "myid", "--pulse-interval", "18446744073709551616"}, Kind::ValueRejected, "'18446744073709551616'"},
    {{"_psyche-wrapper", "self", "600", "4294967296", "name"}, Kind::ValueRejected, "'4294967296'"},
    {{"_psyche-wrapper", "self", "18446744073709551616", "1", "name"}, Kind::ValueRejected,
     "'18446744073709551616'"},
    {{"_psyche-wrapper", "self", "5m", "1", "name"}, Kind::ValueRejected, "'5m'"},
    {{"new-alarm", "self", "10m", "--message-file", ""}, Kind::ValueRejected, "--message-file"},
    {{"new-alarm", "self", "10m", "--message-file"}, Kind::ValueRejected, "--message-file"},
    {{"send", "\xff"}, Kind::ValueRejected, "<TARGET>"},
    {{"live", "pulse-wait", "18446744073709551616"}, Kind::ValueRejected, "'18446744073709551616'"},
    {{"live", "start", "waffle", "--period"}, Kind::ValueRejected, "--period"},
    {{"live", "start", "waffle", "--period", "10m"}, Kind::ValueRejected, "'10m'"},
    {{"live", "signoff", "myid", "-m"}, Kind::ValueRejected, "--message"},
    {{"live", "pick-spec", "--resolve"}, Kind::ValueRejected, "--resolve"},

    // Conflicts, in both orders, and an argument given twice.
    {{"list", "--all", "--offline"}, Kind::ConflictingArguments, "--offline"},
    {{"list", "--offline", "--all"}, Kind::ConflictingArguments, "--all"},
    {{"list", "--all", "--all"}, Kind::ConflictingArguments, "--all"},
    {{"live", "list", "--offline", "--all"}, Kind::ConflictingArguments, "--all"},
    {{"live", "list", "--all", "--offline"}, Kind::ConflictingArguments, "--offline"},
    {{"doctor", "--fix", "--fix"}, Kind::ConflictingArguments, "--fix"},
    {{"_echo-commune", "--force", "--force", "u1", "me", "p1"}, Kind::ConflictingArguments, "--force"},
    {{"new-alarm", "self", "10m", "--message-file", "a", "--message-file", "b"}, Kind::ConflictingArguments,
     "--message-file"},
    {{"poll", "myid", "--session-id", "a", "--session-id", "b"}, Kind::ConflictingArguments, "--session-id"},
    {{"live", "start", "x", "--period", "1", "--period", "2"}, Kind::ConflictingArguments, "--period"},
    {{"live", "signoff", "x", "-m", "a", "--message", "b"}, Kind::ConflictingArguments, "--message"},
};

// Kept beside its type for the same lookup as the PrintTo of Accepted.
void PrintTo(const Refused& row, std::ostream* os) { *os << shown(row.words); }

class Refuses : public testing::TestWithParam<Refused> {};

TEST_P(Refuses, WithKind) {
    const Refused& row = GetParam();
    bool taken = true;
    EXPECT_TRUE(vur::test::common_path_agrees(with_vur(row.words), &taken));
    EXPECT_FALSE(taken) << shown(row.words) << ": a refused line is the full match's";
    const vur::test::Outcome outcome = parse(row.words);
    ASSERT_FALSE(outcome.accepted) << shown(row.words) << " was accepted: " << outcome.line;
    EXPECT_EQ(outcome.kind, row.kind) << shown(row.words) << ": " << outcome.line;
    EXPECT_NE(outcome.message.find(row.mentions), std::string::npos)
        << shown(row.words) << " should mention " << row.mentions << ": " << outcome.line;
}

INSTANTIATE_TEST_SUITE_P(Grammar, Refuses, testing::ValuesIn(refused),
                         [](const testing::TestParamInfo<Refused>& info) {
                             // The row's number makes the name unique, which matters here because
                             // many refused rows differ by a single character that an identifier
                             // may not be able to show, such as "++5" and " 5".
                             return case_name(info.index, info.param.words);
                         });

// Which kind a malformed flag gets is the parser's choice; that it is refused is not.
TEST(GrammarRefusesAnyKind, ValueAttachedToFlag) {
    // Each element is spelled Words{...} because the loop needs one element type to deduce the
    // list from. "--all=" has an attached value that is empty, and it must be refused like
    // "--all=yes" rather than be read as the plain flag.
    for (const Words& words : {Words{"list", "--all=yes"}, Words{"list", "--all="}, Words{"doctor", "--fix=1"}})
        EXPECT_FALSE(parse(words).accepted) << shown(words);
}

// ---- the entry itself ---------------------------------------------------------------------

TEST(GrammarEntry, OverloadsAgree) {
    // One line that is accepted and one that is refused, so the overloads are compared on both
    // kinds of outcome.
    for (const Words& words : {Words{"live", "signoff", "myid", "-m", "done"}, Words{"list", "--all", "--offline"}}) {
        // parse_args expects the program name in element 0, so it is put before the words here.
        std::vector<std::string> argv{"vur"};
        argv.insert(argv.end(), words.begin(), words.end());
        // The views, and the pointers below, borrow the characters of argv. They are taken once
        // argv is complete, since adding a string later could move the others and leave them
        // dangling.
        std::vector<std::string_view> views(argv.begin(), argv.end());
        std::vector<const char*> pointers;
        // By reference: a copy of the string would die at the end of each step and its c_str
        // pointer with it.
        for (const std::string& w : argv) pointers.push_back(w.c_str());

        const auto from_strings = vur::test::parse_args(std::span<const std::string>(argv));
        const auto from_views = vur::test::parse_args(std::span<const std::string_view>(views));
        // The array has no null pointer at its end, unlike the argv of main, so the count is the
        // only bound this call gives.
        const auto from_argv = vur::test::parse_args(static_cast<int>(pointers.size()), pointers.data());
        // Outcomes are compared as whole values. Comparing the strings with each of the other two
        // is enough, as equality of those two then follows.
        EXPECT_EQ(from_strings, from_views) << shown(words);
        EXPECT_EQ(from_strings, from_argv) << shown(words);
    }
}

// Two lines are tried: one where element 0 looks like a subcommand, and one where it is a path.
TEST(GrammarEntry, ElementZeroIsOnlyTheProgramName) {
    // A subcommand name in element 0 is not matched (no multicall).
    const std::vector<std::string> only_name{"setup"};
    // If "setup" were taken as the subcommand, the answer would be RequiredArgumentMissing for its
    // <ID>. As a program name it leaves no arguments at all, which gives the help for an empty
    // command.
    const auto alone = vur::test::parse_args(std::span<const std::string>(only_name));
    ASSERT_FALSE(alone.accepted);
    EXPECT_EQ(alone.kind, Kind::HelpOnEmptyCommand);

    // Its last path component names the program in usage lines.
    const std::vector<std::string> with_path{"/usr/local/bin/vur-dev", "foobar"};
    // "foobar" is there to provoke an error whose message carries a usage line.
    const auto refused_word = vur::test::parse_args(std::span<const std::string>(with_path));
    ASSERT_FALSE(refused_word.accepted);
    // The space after the name makes sure that the name ends there. The check after it makes sure
    // that the directory is not shown anywhere in the message, not just left out of the usage
    // line.
    EXPECT_NE(refused_word.message.find("Usage: vur-dev "), std::string::npos) << refused_word.message;
    EXPECT_EQ(refused_word.message.find("/usr/local/bin"), std::string::npos) << refused_word.message;
}

// A path is held to a looser rule than text: the byte 0xFF is not valid UTF-8, so `send` refuses
// it as a target with ValueRejected, yet --message-file takes it. An empty path is still refused;
// the refused table has a row for each of these two refusals.
TEST(GrammarEntry, PathTakesAnyNonEmptyBytes) {
    // The rendering shows the path's bytes exactly: the one byte 0xFF as \xff,
    // where a converted byte or the text "\xff" would read otherwise.
    const auto outcome = parse({"new-alarm", "self", "10m", "--message-file", "\xff"});
    ASSERT_TRUE(outcome.has_command) << outcome.line;
    // In this raw string \xff is four characters, whereas in the words above it is an escape for
    // one byte.
    EXPECT_EQ(outcome.rendering,
              R"(NewAlarm { self_id: "self", time_spec: "10m", message_file: Some("\xff"), message: [] })");
}

// ---- help and version ----------------------------------------------------------------------

TEST(GrammarHelp, VersionShowsNameAndNumber) {
    // Looks for the name and the number without fixing the layout around them. The number also
    // stands in the refused table, in the rows for --version and -V, so a new version has to be
    // entered in both places.
    for (const Words& words : {Words{"--version"}, Words{"-V"}}) {
        const std::string message = message_of(words);
        EXPECT_NE(message.find("vur"), std::string::npos) << message;
        EXPECT_NE(message.find("1.10.13"), std::string::npos) << message;
    }
}

// Sixteen of the 29 names in top_level_names are visible. Hiding, showing or moving a subcommand
// changes this list, while top_level_names keeps hidden names as well.
TEST(GrammarHelp, TopLevelListsVisibleSubcommandsInOrder) {
    const std::vector<std::string> expected = {
        "setup", "poll", "send", "ring", "list", "whoami", "stop", "cleanup-session", "gsd-setup", "reboot",
        "session-resume", "plugin-session-start", "live", "new-alarm", "list-working", "doctor",
    };
    const std::string help = message_of({"--help"});
    // Two separate checks follow from one help text. This one covers the names in the Commands
    // section; the loop below searches the entire text, so a hidden subcommand's description is
    // caught wherever it appears.
    EXPECT_EQ(listed_commands(help), expected) << help;
    // Hidden subcommands are described by texts that must not leak in.
    for (std::string_view hidden_about : {"Deprecated:"sv, "DEPRECATED"sv, "Hidden:"sv, "_psyche-wrapper"sv})
        EXPECT_EQ(help.find(hidden_about), std::string::npos) << hidden_about;
}

TEST(GrammarHelp, LiveListsItsFifteenInOrder) {
    // Built from live_names itself, so a new live subcommand is added in one list and must be
    // declared at the same place in the grammar.
    const std::vector<std::string> expected(std::begin(live_names), std::end(live_names));
    const std::string help = message_of({"live", "--help"});
    EXPECT_EQ(listed_commands(help), expected) << help;
}

// Aliases are part of this: `deliver --help` must give the text of `send`, with no sign of the
// name that was typed.
TEST(GrammarHelp, SameTextWhicheverWayAsked) {
    // Each group lists the ways to ask for one text. `{}` and {"live"} are refused as
    // HelpOnEmptyCommand and the others as HelpRequested; message_of leaves the kind out, so the
    // texts can still be compared.
    const std::vector<std::vector<Words>> ways = {
        {{}, {"-h"}, {"--help"}, {"help"}},
        {{"live"}, {"live", "-h"}, {"live", "--help"}, {"live", "help"}, {"help", "live"}},
        {{"live", "start", "-h"}, {"live", "start", "--help"}, {"help", "live", "start"}},
        {{"send", "--help"}, {"deliver", "--help"}, {"help", "send"}},
    };
    for (const auto& group : ways) {
        // The first way is the reference and is also compared with itself, which does no harm. If
        // the parser accepted all the ways of a group, the texts would be equal because they were
        // all empty, but message_of would have recorded a failure for each.
        const std::string first = message_of(group.front());
        for (const Words& words : group) EXPECT_EQ(message_of(words), first) << shown(words);
    }
}

// Texts with characters that a C++ literal easily gets wrong: arrows and
// dashes outside ASCII, inner double quotes, a vertical bar, angle brackets.
TEST(GrammarHelp, TrickyTextsVerbatim) {
    struct Row {
        // What to type to get the help that holds the text. Two rows may ask for the same help, as
        // the first two do: one looks for the description of the subcommand, the other for that of
        // its argument.
        Words words;
        // A passage of the help, not the whole of it.
        std::string_view text;
    };
    constexpr Row rows[] = {
        {{"version-remind", "-h"},
         "DEPRECATED (hotfix-260517-6om): 'Remind me later' AUQ option removed in v1.10.12 due to infinite-loop risk "
         "(sentinel rollback \u2192 next Stop fires immediately \u2192 loop). Subcommand retained for any in-flight "
         "invocations from older block payloads; do NOT advertise. Future cleanup: full removal in a later milestone"},
        {{"version-remind", "-h"},
         "The previous version to roll the sentinel back to (e.g. `1.10.9`). MUST match the `old` value from the "
         "<qmx-version-changelog> block Claude received \u2014 the subcommand has no way to infer it otherwise"},
        {{"hook-idle", "-h"}, "Hidden: Notification|idle_prompt hook handler (reads stdin JSON)"},
        {{"_echo-commune", "-h"},
         "Phase 29 D8: when true, the subprocess dual-dispatches the `<EVENT type=\"echo_commune\" ...>` envelope to "
         "Self's inbox in addition to the existing Psyche-bundle delivery. Defaults to false so cadence + Stop-hook "
         "fires stay Psyche-only"},
        {{"live", "fork", "-h"}, "Source agent ID \u2014 must have an existing context file in psyches/tracked/"},
        {{"live", "fork", "-h"}, "New agent ID \u2014 must not already have an vurery perch"},
        {{"live", "pick-spec", "-h"},
         "Resolve a user-typed agent name against project + vurery state. When set, output kind is \"resolve\" "
         "instead of auto/pick/prompt-new"},
        {{"poll", "-h"},
         "Exit after delivering one event (legacy one-shot mode for Bash fallback callers). Default behavior is "
         "stream mode (long-running, one <EVENT> line per delivery)"},
        {{"new-alarm", "-h"},
         "Schedule a one-shot timed reminder (formerly the live-scoped timed-pulse subcommand; relocated under $VUR "
         "because the Self listener owns firing. See Phase 18.7)"},
    };
    for (const Row& row : rows) {
        const std::string help = message_of(row.words);
        // The passage must be found in one piece. Help wrapped to a width would have line breaks
        // inside it and would not match, so this also relies on parse asking for unwrapped text.
        EXPECT_NE(help.find(row.text), std::string::npos) << shown(row.words) << "\n" << help;
    }
}

// ---- names -------------------------------------------------------------------------------------

TEST(ExtractKnownCommand, ExactNamesOnly) {
    // Hidden subcommands count as known too, since top_level_names includes them.
    for (std::string_view name : top_level_names) EXPECT_TRUE(vur::cli::is_known_command(name)) << name;
    // Being known is narrower than being parsed: `deliver`, `ask` and `help` work on a command
    // line but are not in the set. `start` and `list-psyches` exist only under `live`. "setup\0"sv
    // is six characters long, because the suffix keeps the NUL; a comparison that stopped at the
    // NUL would wrongly take it for "setup".
    for (std::string_view name : {"deliver"sv, "ask"sv, "help"sv, "Setup"sv, "SEND"sv, "setup "sv, " setup"sv, ""sv,
                                  "psyche-wrapper"sv, "list-psyches"sv, "start"sv, "setup\0"sv, "cleanup_session"sv})
        EXPECT_FALSE(vur::cli::is_known_command(name)) << name;
}

} // namespace
