// Tests of the command-line parser engine, driven by a small parcel-moving
// grammar of their own.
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

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/text.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"
#include "words.hpp"

namespace {

using vur::cmdline::Action;
using vur::cmdline::Flag;
using vur::cmdline::I64;
using vur::cmdline::ParseErrorKind;
using vur::cmdline::Path;
using vur::cmdline::Text;
using vur::cmdline::U32;
using vur::cmdline::U64;
using vur::cmdline::kind_of;
using Kind = ParseErrorKind;

// Declares a valueless option on `cmd` and returns its handle, so that callers go on chaining help
// or conflicts onto the same argument. A `short_name` of 0 declares an option with a long spelling
// alone, as build does for dry-run and now.
vur::cmdline::ArgRef flag(vur::cmdline::CommandRef& cmd, std::string_view id, char short_name, std::string_view long_name) {
    vur::cmdline::ArgRef a = cmd.arg(id);
    a.flag().short_name(short_name).long_name(long_name);
    return a;
}

// Matches, with a refusal written out in `style` against the same tree.
std::expected<vur::cmdline::Matches, vur::cmdline::ParseError> match_shown(const vur::cmdline::Tree& t,
                                                                            vur::cmdline::Words words,
                                                                            const vur::cmdline::Style& style = {}) {
    // The engine's own refusal carries no finished text. It is turned into a ParseError, with a
    // kind and a message, by format, which needs the tree again to write usage lines and argument
    // names. Tests that look at the bare refusal call match directly instead.
    auto m = vur::cmdline::match(t, words);
    if (!m) return std::unexpected(vur::cmdline::format(m.error(), t, style));
    // The error types of the two expected values differ, so `m` cannot be returned as it is; its
    // Matches is moved into a new one. The result still refers to the tree and views the words, so
    // both must outlive it in the calling test.
    return std::move(*m);
}

// Static storage keeps this list valid however long the builders view it. The conflict is declared
// on dry-run's side alone, and the refusal rows check that it also holds when force comes first on
// the command line.
constexpr std::string_view dry_run_conflicts[] = {"force"};

// The builders keep views of texts and lists: a temporary that would dangle
// does not compile, a view or a named value does.
template <class Builder, class List>
concept takes_conflicts = requires(Builder b, List l) { b.conflicts_with_all(static_cast<List&&>(l)); };
// The cast to `List&&` restores the value category of the type given: with Ids& it collapses to an
// lvalue, with plain Ids it yields an rvalue. Passing `l` itself would make it an lvalue in both
// cases, and the checks for temporaries below would test nothing.
template <class Builder, class List>
concept takes_members = requires(Builder b, List l) { b.members(static_cast<List&&>(l)); };
// The parameter named Text is a template parameter and hides the value kind of the same name
// inside this concept. Here it stands for a string type with its reference, such as const
// std::string&.
template <class Builder, class Text>
concept takes_help = requires(Builder b, Text t) { b.help(static_cast<Text&&>(t)); };
using Ids = std::vector<std::string_view>;
// A named vector is an lvalue and outlives the call. A span is accepted even as an rvalue, because
// it owns nothing: destroying the span leaves the strings it points at alone.
static_assert(takes_conflicts<vur::cmdline::Arg&, const Ids&> && takes_conflicts<vur::cmdline::Arg&, std::span<const std::string_view>>);
// A temporary vector or array takes its elements with it at the end of the full expression, so a
// kept view would dangle. The array case matters because std::array converts to a span as readily
// as a vector does.
static_assert(!takes_conflicts<vur::cmdline::Arg&, Ids> && !takes_conflicts<vur::cmdline::Arg&, std::array<std::string_view, 1>>);
// Groups keep their member list under the same rule as conflicts, checked here with a non-const
// lvalue where the line for conflicts uses a const one.
static_assert(takes_members<vur::cmdline::Group&, Ids&> && !takes_members<vur::cmdline::Group&, Ids>);
// The rule for single texts matches the one for lists: a named string may be viewed, a temporary
// one is refused at compile time.
static_assert(takes_help<vur::cmdline::Arg&, const std::string&> && !takes_help<vur::cmdline::Arg&, std::string>);

// tool [-v] [-c FILE] <COMMAND>
//   send|transmit (hidden: xmit) <to> <items>... [options]
//   exec <program> [args]...            (args take everything after the first)
//   queue [-a] <list|flush [--now]>
//   status                              (takes nothing)
//   setup [name] [--mode M]             (help when given nothing)
//   num <big:u64> [small:u32] [-o OFFSET:i64]
//   zdebug (hidden; hidden alias zdbg)
void build(vur::cmdline::Tree& t) {
    auto root = t.root("tool");
    // The two settings answer different command lines. With no words at all the result is the help
    // page under HelpOnEmptyCommand; with `-v` alone something was given, so the missing
    // subcommand is reported as SubcommandMissing.
    root.about("Moves parcels between depots.").version("1.2.3").subcommand_required().arg_required_else_help();
    flag(root, "verbose", 'v', "verbose").help("Say more about what happens");
    // Path differs from the default Text kind in two ways the tests rely on: it accepts bytes that
    // are not UTF-8, and it refuses an empty word.
    root.arg("config").short_name('c').long_name("config").kind<Path>().value_name("FILE").help(
        "Read settings from FILE");

    auto send = root.subcommand("send");
    // Both aliases lead to the name send, which is what matches report. The visible one is listed
    // in help; the hidden one is left out of help and of the suggestions for a misspelt name,
    // though the list printed for a missing subcommand still names it.
    send.about("Send parcels to someone").visible_alias("transmit").hidden_alias("xmit");
    send.arg("to").required().help("Who receives them");
    // A list positional has to be the last one declared, since a positional after it is a defect
    // that stops matching. With `to` before it, `send alice box crate` gives alice to `to` and the
    // remaining two words to `items`.
    send.arg("items").required().one_or_more().help("What to send");
    // The id and the long name identify the option; the value name changes the display alone,
    // giving `--reply-to <ADDRESS>` where the default would repeat the id, as in `--name <name>`.
    send.arg("reply-to").long_name("reply-to").value_name("ADDRESS").help("Where answers go");
    send.arg("name").short_name('N').long_name("name").help("Label on the parcel");
    // The default is written as text and goes through the U64 conversion like a typed value, so it
    // reads back as the number 500. A default that its kind refuses counts as a defect of the
    // tree, not as a user error.
    send.arg("count").short_name('n').long_name("count").kind<U64>().default_value("500").help(
        "Copies to send");
    send.arg("limit").short_name('l').long_name("limit").kind<U32>().help("Stop after this many");
    flag(send, "all", 'a', "all");
    flag(send, "bulk", 'b', "bulk");
    // No short name is given here, so dry-run can be reached by its long spelling alone. The
    // conflict list names ids, not option spellings, and an id that no argument of the command
    // declares is a defect.
    flag(send, "dry-run", 0, "dry-run").conflicts_with_all(dry_run_conflicts);
    flag(send, "force", 'f', "force");
    // Append is what permits repetition: each occurrence adds one value to the list. An option
    // without it is refused the second time, as the rows for `-n 1 --count=2` show.
    send.arg("tag").short_name('t').long_name("tag").action(Action::Append).help("Tag to attach; repeatable");
    // Hiding changes what is shown and not what is accepted. `--secret-knob k` still sets the
    // value, while help leaves the option out and a near miss such as `--secret-knbo` is refused
    // without naming it.
    send.arg("secret-knob").long_name("secret-knob").hide();

    auto exec = root.subcommand("exec");
    exec.about("Run a program at the depot");
    exec.arg("program").required();
    // Once the list has its first value, dashed words, `--` and even `-h` are taken as values.
    // Before that they are still read as options, so `exec run -h` asks for help while `exec run a
    // -h` passes the word on.
    exec.arg("args").trailing();

    auto queue = root.subcommand("queue");
    queue.about("Look after the queue").subcommand_required();
    // The id, short name and long name are the same as those of a flag in send. That is no
    // duplicate, because names are checked per command and these two are siblings.
    flag(queue, "all", 'a', "all");
    queue.subcommand("list").about("List waiting parcels");
    auto flush = queue.subcommand("flush");
    flush.about("Send everything waiting");
    flag(flush, "now", 0, "now");

    root.subcommand("status").about("Show the depot status");

    auto setup = root.subcommand("setup");
    // The default of `mode` does not count as something given, so a bare `setup` still shows help.
    // `setup --mode slow` goes through although `name` is missing, because `name` is optional.
    setup.about("Set up a depot").arg_required_else_help();
    setup.arg("name");
    setup.arg("mode").long_name("mode").default_value("fast");

    auto num = root.subcommand("num");
    num.about("Take two numbers");
    num.arg("big").required().kind<U64>();
    num.arg("small").kind<U32>();
    // The signed kind is what lets `-5` stand as a separate word after the option. With an
    // unsigned kind such as that of `count`, the word is still taken as the value but then refused
    // for its minus sign.
    num.arg("offset").short_name('o').long_name("offset").kind<I64>().help("Signed shift");

    // Declared without about or arguments, this command exists to show that hidden names are
    // accepted, are absent from help and are not offered as a tip for a misspelling such as
    // `zdebgu`.
    root.subcommand("zdebug").hide().hidden_alias("zdbg");
}

// Used for trace and failure output, where test words may hold control characters or broken UTF-8.
// append_printable adds to its first argument, so the result starts from an empty string.
std::string printable(std::string_view s) {
    std::string out;
    vur::cmdline::append_printable(out, s);
    return out;
}

// The brackets make empty words and inner spaces visible: the vector {"tool", ""} comes out as
// `[tool] [] `.
std::string shown(std::span<const std::string> argv) {
    std::string out;
    for (const std::string& w : argv) out += "[" + printable(w) + "] ";
    return out;
}

// Everything a match holds, read back through ArgMatches in declaration
// order: "id=value" for values, "id" for a flag that is set, "id=[a,b]" for
// lists and "[name]" for the subcommand, followed by its own values. Absent
// values and unset flags leave no token.
std::string dump(vur::cmdline::Matches& m) {
    // Reading a match consumes its values, so a second dump of the same Matches would come out
    // nearly empty. A caller dumps once, as its last use of the match.
    const vur::cmdline::Tree& t = m.tree();
    std::string out;
    // The separator is added before a token and not after it, so the result has neither a leading
    // nor a trailing space and compares exactly with the expected text of a row.
    auto put = [&](const std::string& token) {
        if (!out.empty()) out += ' ';
        out += token;
    };
    // Two cursors walk down together: `level` holds the values read so far, `cmd` the tree index
    // of the command that declares them. They have to name the same command, because asking
    // `level` for an id its command does not declare stops the program.
    vur::cmdline::ArgMatches level = m.root();
    vur::cmdline::Index cmd = 0;
    for (;;) {
        // The declarations drive the walk, not the words, so the order of options on the command
        // line does not show. For `-v send alice box crate` the result is `verbose [send] to=alice
        // items=[box,crate] count=500`.
        t.for_each_arg(cmd, [&](vur::cmdline::Index, const vur::cmdline::ArgNode& a) {
            const std::string id(a.id);
            // A kind is identified by the address of its kind_of object, which makes pointer
            // comparison enough. The branch must match the declared kind exactly, since reading an
            // argument as another kind stops the program.
            if (a.kind == &kind_of<Flag>) {
                // A flag that was not set reads as false, not as absent, so both false and no
                // value have to end up without a token.
                if (level.remove_one<Flag>(id).value_or(false)) put(id);
            } else if (a.kind == &kind_of<Text>) {
                // Single and repeated text arguments share the kind Text and differ in how many
                // values they may hold. The tree is asked first, because the two need different
                // read calls.
                if (t.many(a)) {
                    // An empty list converts to false, so a list argument that got no values
                    // leaves no `id=[]` behind.
                    if (auto list = level.remove_many<Text>(id)) {
                        std::string s = id + "=[";
                        bool first = true;
                        for (std::string_view v : list) {
                            if (!first) s += ',';
                            first = false;
                            s += v;
                        }
                        put(s + "]");
                    }
                } else if (auto v = level.remove_one<Text>(id)) {
                    put(id + "=" + std::string(*v));
                }
            } else if (a.kind == &kind_of<Path>) {
                // The bytes of a path are copied as they are, which is why the expected text in
                // the UTF-8 rows holds raw bytes such as \xff.
                if (auto v = level.remove_one<Path>(id)) put(id + "=" + std::string(*v));
            } else if (a.kind == &kind_of<U64>) {
                if (auto v = level.remove_one<U64>(id)) put(id + "=" + std::to_string(*v));
            } else if (a.kind == &kind_of<U32>) {
                if (auto v = level.remove_one<U32>(id)) put(id + "=" + std::to_string(*v));
            } else if (a.kind == &kind_of<I64>) {
                if (auto v = level.remove_one<I64>(id)) put(id + "=" + std::to_string(*v));
            }
        });
        auto sub = level.remove_subcommand();
        // A command without a subcommand ends the walk. This is the loop's sole exit, and it is
        // reached because every turn goes one level deeper into a finite match.
        if (!sub) break;
        put("[" + std::string(sub->name) + "]");
        // The index is looked up under the command just finished, before `level` moves on. The
        // reported name is the declared one even when an alias was typed, so `xmit` gives `[send]`
        // here.
        cmd = t.find_subcommand(cmd, sub->name);
        level = sub->matches;
    }
    return out;
}

// Rows are constant data: views of literals, so that a table costs the
// compiler a layout rather than code that builds strings and vectors.
struct Outcome {
    // This field decides how the other three are read: without a kind only `values` is compared,
    // with a kind only `present` and `absent` are searched for.
    std::optional<Kind> kind;    // none: accepted
    std::string_view values{};   // the dump of an accepted vector
    std::string_view present{};  // in the refusal's message
    std::string_view absent{};   // nowhere in the refusal's message
};

// Leaves `present` and `absent` empty, as an accepted vector has no message to search.
constexpr Outcome ok(std::string_view values) { return {std::nullopt, values}; }
// An empty `present` or `absent` means that the text is not checked, so a row may name the kind
// alone when the wording is covered elsewhere.
constexpr Outcome refused(Kind kind, std::string_view present = {}, std::string_view absent = {}) {
    return {kind, {}, present, absent};
}

// The program name is left out because check puts it in front, which lets the same row shape be
// tried under another name, such as `/opt/parcel`.
struct Row {
    vur::test::Words args; // after the program name
    Outcome want;
};

// Holds the frame shared by refusals, so rows need to name just the part that is their own. It is
// not meant for help and version output, which check keeps away from it.
void expect_error_layout(const std::string& m) {
    EXPECT_TRUE(m.starts_with("error: ")) << m;
    // A refused value shows no usage, as clap shows none; the rest do.
    const bool value = m.starts_with("error: invalid value") || m.starts_with("error: a value is required");
    // Compares two truths, so it fails both when a usage line is missing and when one appears
    // where it should not. The prefix decides, not the kind: `unexpected value 'yes' for '--all'`
    // is also a ValueRejected, yet it must show usage.
    EXPECT_EQ(m.find("\n\nUsage: ") != std::string::npos, !value) << m;
    EXPECT_TRUE(m.ends_with("\n\nFor more information, try '--help'.")) << m;
}

// No word, however malformed, reaches the message raw: it stays valid UTF-8
// without control characters other than line breaks.
void expect_clean_text(const std::string& m) {
    EXPECT_TRUE(vur::cmdline::is_valid_utf8(m)) << printable(m);
    // The cast to unsigned char is needed where char is signed: a byte such as 0xEF would be
    // negative there and compare below 0x20, so the replacement character itself would be taken
    // for a control character.
    for (char c : m)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) {
            ADD_FAILURE() << "control character in: " << printable(m);
            // One failure per message is enough; going on would repeat the whole text for each
            // further control character.
            break;
        }
}

// Runs one row from start to end with a tree of its own, so that nothing a row does can influence
// the next. The assertions in here return from this function alone, and check_all carries on with
// the rows that follow.
void check(const Row& row, std::string_view program = "tool") {
    // The strings are owned here because Words and the matches view them; declared first, they
    // outlive both. The program name takes place 0, as in a real argv.
    std::vector<std::string> argv{std::string(program)};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    // Adds the printable command line to any failure below, which is what tells the rows of a
    // table apart.
    SCOPED_TRACE(shown(argv));
    vur::cmdline::Tree t;
    build(t);
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)));
    const Outcome& want = row.want;
    if (!want.kind) {
        // The streamed error is evaluated when the assertion fails and not otherwise, which is
        // needed because an accepted match holds no error to read.
        ASSERT_TRUE(m.has_value()) << to_string(m.error().kind) << "\n" << m.error().message;
        EXPECT_EQ(dump(*m), want.values);
        return;
    }
    // Dumping here is possible because the text is built on failure alone, when `m` does hold a
    // match. It shows what the parser made of words it should have refused.
    ASSERT_FALSE(m.has_value()) << "accepted as: " << dump(*m);
    const std::string& msg = m.error().message;
    // The names are compared instead of the enum values, so a failure prints readable kinds and
    // not numbers.
    EXPECT_EQ(to_string(m.error().kind), to_string(*want.kind)) << msg;
    // Help and version requests arrive through the same error channel but are plain output: they
    // carry no `error: ` prefix and no closing hint, so the layout rule is skipped for them.
    if (!vur::cmdline::is_informational(*want.kind)) expect_error_layout(msg);
    expect_clean_text(msg);
    if (!want.present.empty()) {
        EXPECT_NE(msg.find(want.present), std::string::npos) << msg;
    }
    // The guard is needed, because an empty string is found in every message and the check would
    // fail for rows that leave `absent` out.
    if (!want.absent.empty()) {
        EXPECT_EQ(msg.find(want.absent), std::string::npos) << msg;
    }
}

void check_all(std::span<const Row> rows) {
    for (const Row& row : rows) check(row);
}

// Rows with the same meaning in different spellings expect the same dump, which shows that the
// spelling does not leak into the result. In `-ban7`, b and a are flags and n takes a value, so
// the rest of the word, 7, becomes the count.
TEST(EngineMatch, Forms) {
    // An attached value loses one `=`: `-N=value` and `-Nvalue` both give value. Attaching also
    // admits values that begin with a dash, as in `--name=-x`, while `--name -x` as two words is
    // refused in the table of refusals. A lone `-` is an ordinary value.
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

// Most rows hold one mistake; where there are two, the row fixes which is reported. `send alice
// --help --bogus` shows help because the request is met before the unknown option, and `-N --all`
// blames the missing value because `--all` is a known option and not a value.
TEST(EngineMatch, Refusals) {
    // The order in a conflict message follows the command line: `--dry-run -f` names dry-run first
    // and `-f --dry-run` names force first. Help reached through an alias, as in `help transmit`,
    // prints the declared name send.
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

// Covers the bounds of the three number kinds: 18446744073709551615 is the largest U64, 4294967295
// the largest U32, and one more in either case is too large. I64 is tried at both ends, each
// followed by the first number beyond it.
TEST(EngineMatch, NumberEdges) {
    // Long words outlive the table that views them.
    const std::string nines(3000, '9');
    // The digits overflow long before the final x is reached, yet the expected refusal names the
    // invalid digit. A conversion that stopped at the overflow would report the wrong cause, so it
    // has to look at the rest of the word first.
    const std::string nines_x = nines + "x";
    // The number is 7 despite 3001 digits, so a limit on the word's length in place of one on the
    // value would fail here.
    const std::string zeros_then_7 = std::string(3000, '0') + "7";
    // This table is const and not constexpr, unlike the others, because some rows view strings
    // built at run time. A word that looks like a negative number is tried as a value, so `num -5`
    // is refused for its digit, whereas `--offset -x` is refused as an unknown option.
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

// Whether malformed bytes are refused depends on what the word is used for: a text value refuses
// them, a path keeps them unchanged, and a word in option or subcommand position is simply
// unknown. Rows that refuse also pass through the check for clean output.
TEST(EngineMatch, InvalidUtf8Words) {
    // The bad words: a lone byte, a cut sequence, an overlong form, a surrogate.
    using namespace std::string_view_literals;
    // The sv suffix keeps the NUL inside the word: from a plain literal the view would end before
    // it, leaving just `-`. In `ab\xc3(cd` the parenthesis also ends the hex escape, which would
    // otherwise swallow the letters c and d.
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

TEST(EngineMessages, ProgramNameShownInUsage) {
    // Owns its strings, as the words of a case are assembled in the loop from `argv0`.
    struct Case {
        std::string argv0;
        std::string usage;
    };
    // The name shown is the part after the last slash. When that part is empty or not valid UTF-8,
    // the usage falls back to the root command's declared name, so `/usr/bin/` and
    // `/usr/bin/p\xfe` both show tool.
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
        // The unknown word is there to provoke a refusal that carries a usage line; an accepted
        // command line would produce no message to inspect.
        std::vector<std::string> argv{c.argv0, "bogus"};
        vur::cmdline::Tree t;
        build(t);
        auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)));
        ASSERT_FALSE(m.has_value());
        EXPECT_NE(m.error().message.find(c.usage), std::string::npos) << m.error().message;
        // The malformed program names pass through here as well, so a raw byte from argv[0] would
        // be caught even outside the usage line.
        expect_clean_text(m.error().message);
    }
    // The name also heads the list of missing subcommands.
    check({{"-v"}, refused(Kind::SubcommandMissing, "'parcel' requires a subcommand")}, "/opt/parcel");
}

// A caller's typed model may find a match wanting; its refusals, in the
// words of clap's derive, get the same layout, under the usage of the
// command read.
TEST(EngineMessages, ReadingRefusalsGetTheLayout) {
    vur::cmdline::Tree t;
    build(t);
    // Has to be accepted, because the refusals under test are made afterwards from a finished
    // match and not by the matching itself.
    const std::vector<std::string> argv{"/bin/tool", "status"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string>(argv)));
    ASSERT_TRUE(m.has_value());
    // The refusals are made from the root's values, which is why the expected usage is the root's
    // and not that of `status`, although `status` was matched.
    const vur::cmdline::ArgMatches root = m->root();
    struct Case {
        vur::cmdline::Refusal refusal;
        Kind kind;
        std::string_view text;
    };
    // These texts differ from those of the matcher for the same kinds, for example `a subcommand
    // is required` against `'tool' requires a subcommand`. The third case also checks that an
    // escape character in the name is spelled out.
    const Case cases[] = {
        {root.no_value("config"), Kind::RequiredArgumentMissing, "the following required argument was not provided: config"},
        {root.no_subcommand(), Kind::SubcommandMissing, "a subcommand is required but one was not provided"},
        {root.unknown_subcommand("st\x1b[1matus"), Kind::UnrecognizedSubcommand,
         "the subcommand 'st\\u{1b}[1matus' wasn't recognized"},
    };
    // The case is copied because the loop sets the program on its refusal, and the table is const.
    for (Case c : cases) {
        // Without this the refusal would not carry the name the program was started under. The
        // path `/bin/tool` comes out as `tool` in the usage line.
        c.refusal.program = argv[0];
        const vur::cmdline::ParseError e = vur::cmdline::format(c.refusal, t);
        EXPECT_EQ(to_string(e.kind), to_string(c.kind));
        // Compares the entire message and not a part of it, so extra text, a missing blank line or
        // a repeated usage would show.
        EXPECT_EQ(e.message, "error: " + std::string(c.text) +
                                 "\n\nUsage: tool [OPTIONS] <COMMAND>\n\nFor more information, try '--help'.");
    }
}

// Takes the words by value, since it puts the program name in front of them. The text returned is
// owned by the caller and does not depend on the tree, which is gone by then.
std::string help_of(std::vector<std::string> args, vur::cmdline::Style style = {}) {
    args.insert(args.begin(), "tool");
    vur::cmdline::Tree t;
    build(t);
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(args)), style);
    // Fatal assertions need a function that returns void, so the failure is recorded here and the
    // next line leaves by hand. Going on would read an error that is not there.
    EXPECT_FALSE(m.has_value());
    if (m.has_value()) return {};
    EXPECT_EQ(to_string(m.error().kind), to_string(Kind::HelpRequested));
    return m.error().message;
}

// Searches for each part from where the previous one ended, so the parts must follow one another
// without overlapping. Text between them is ignored.
void expect_in_order(const std::string& text, std::initializer_list<std::string_view> parts) {
    std::size_t at = 0;
    for (std::string_view p : parts) {
        const std::size_t found = text.find(p, at);
        ASSERT_NE(found, std::string::npos) << "'" << p << "' missing or out of order in:\n" << text;
        // Moving past the match, and not just to it, makes a part listed twice need two
        // occurrences in the text.
        at = found + p.size();
    }
}

TEST(EngineHelp, DeclarationOrderAndNothingHidden) {
    const std::string root = help_of({"--help"});
    EXPECT_TRUE(root.starts_with("Moves parcels between depots.\n\nUsage: tool [OPTIONS] <COMMAND>")) << root;
    // The leading newline and two spaces tie a command name to the start of its own line, so the
    // word `send` inside a description cannot satisfy the search. The generated entries for help
    // and version come after the declared ones.
    expect_in_order(root, {"Commands:", "\n  send ", "\n  exec ", "\n  queue ", "\n  status ", "\n  setup ", "\n  num ",
                           "\n  help ", "Options:", "-v, --verbose", "-c, --config <FILE>", "-h, --help",
                           "-V, --version"});
    for (std::string_view hidden : {"zdebug", "zdbg", "xmit"})
        EXPECT_EQ(root.find(hidden), std::string::npos) << hidden << " in:\n" << root;

    // Asks through the help subcommand where the root page used `--help`, so both ways to a page
    // are covered.
    const std::string send = help_of({"help", "send"});
    expect_in_order(send, {"Send parcels to someone", "Usage: tool send [OPTIONS] <to> <items>...", "Arguments:",
                           "<to>", "<items>...", "Options:", "--reply-to <ADDRESS>", "-N, --name <name>",
                           "-n, --count <count>", "[default: 500]", "-l, --limit <limit>", "-a, --all", "-b, --bulk",
                           "--dry-run", "-f, --force", "-t, --tag <tag>", "-h, --help"});
    EXPECT_EQ(send.find("secret-knob"), std::string::npos) << send;
    EXPECT_EQ(send.find("xmit"), std::string::npos) << send;
    // Version belongs to the root only.
    EXPECT_EQ(send.find("--version"), std::string::npos) << send;
}

// Follows one match through its reads: the first read of a value hands it over, a later one finds
// nothing. Both outcomes are checked for flags, single values, lists and the subcommand.
TEST(EngineReading, EachValueIsReadOnce) {
    std::vector<std::string> argv{"tool", "-v", "send", "alice", "box", "crate", "-t", "x", "--tag", "y"};
    vur::cmdline::Tree t;
    build(t);
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)));
    ASSERT_TRUE(m.has_value()) << m.error().message;
    auto root = m->root();
    // The root's own flag is read from the root level. Values given after `send` belong to the
    // subcommand and have to be read from its matches.
    EXPECT_EQ(root.remove_one<Flag>("verbose"), true);
    EXPECT_EQ(root.remove_one<Flag>("verbose"), std::nullopt);
    // A value that was not given reads as absent at the first attempt, which looks the same as one
    // already taken. Code that must tell them apart has to keep the result of its first read.
    EXPECT_EQ(root.remove_one<Path>("config"), std::nullopt);
    // Asking for the name does not consume the subcommand, so a program may look first and take it
    // later. After remove_subcommand the name is gone too.
    EXPECT_EQ(root.subcommand_name(), "send");
    auto sub = root.remove_subcommand();
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(sub->name, "send");
    EXPECT_EQ(root.subcommand_name(), std::nullopt);
    EXPECT_FALSE(root.remove_subcommand().has_value());
    EXPECT_FALSE(root.has_external_values());

    // The subcommand's values are reached through an object of their own, and reading from it
    // leaves the root's values as they were.
    auto send = sub->matches;
    EXPECT_EQ(send.remove_one<Text>("to"), "alice");
    EXPECT_EQ(send.remove_one<Text>("to"), std::nullopt);
    auto items = send.remove_many<Text>("items");
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(std::vector<std::string_view>(items.begin(), items.end()),
              (std::vector<std::string_view>{"box", "crate"}));
    EXPECT_TRUE(send.remove_many<Text>("items").empty());
    // Read straight from the call: the list is a value, nothing dangles.
    std::vector<std::string_view> tags;
    for (std::string_view tag : send.remove_many<Text>("tag")) tags.push_back(tag);
    // The two occurrences were spelled `-t x` and `--tag y`. Both feed the same argument, and the
    // order is that of the command line.
    EXPECT_EQ(tags, (std::vector<std::string_view>{"x", "y"}));
    // No count was given, so the value read is the default, already converted to a number.
    EXPECT_EQ(send.remove_one<U64>("count"), 500u);
    EXPECT_EQ(send.remove_one<U64>("count"), std::nullopt);
    // An unset flag holds the value false, so its first read succeeds and the second finds
    // nothing. That differs from an optional value such as `reply-to`, which is absent from the
    // start.
    EXPECT_EQ(send.remove_one<Flag>("all"), false);
    EXPECT_EQ(send.remove_one<Flag>("all"), std::nullopt);
    EXPECT_EQ(send.remove_one<Text>("reply-to"), std::nullopt);
    EXPECT_EQ(send.remove_one<U32>("limit"), std::nullopt);
    EXPECT_EQ(send.subcommand_name(), std::nullopt);
}

TEST(EngineReading, GivenTellsExplicitFromDefault) {
    struct Case {
        std::vector<std::string> argv;
        bool count_given;
        std::uint64_t count;
    };
    // The second case types exactly the default. The value alone cannot tell it from the first, so
    // given has to rely on where the value came from and not on comparing it with the default. The
    // third rules out that zero is taken for not given.
    const Case cases[] = {
        {{"tool", "send", "alice", "box"}, false, 500},
        {{"tool", "send", "alice", "box", "-n", "500"}, true, 500},
        {{"tool", "send", "alice", "box", "--count=0"}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.argv));
        vur::cmdline::Tree t;
        build(t);
        auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(c.argv)));
        ASSERT_TRUE(m.has_value()) << m.error().message;
        // The matches are taken out of a temporary chain into a variable of their own. They still
        // refer to `m`, which lives until the end of the loop body.
        auto send = m->root().remove_subcommand()->matches;
        EXPECT_EQ(send.given("count"), c.count_given);
        EXPECT_TRUE(send.given("to"));
        // An unset flag counts as not given, although reading it would yield false and not an
        // absent value.
        EXPECT_FALSE(send.given("all"));
        EXPECT_FALSE(send.given("reply-to"));
        EXPECT_EQ(send.remove_one<U64>("count"), c.count);
    }
}

// Groups constrain their members only when told to: one member at most, or
// one at least. The vur grammar's groups do neither, so this grammar is the
// only place the rules show.
TEST(EngineGroups, ExclusiveAndRequiredGroups) {
    // Static arrays can be named inside the captureless lambda below and remain valid for as long
    // as a builder or tree views them.
    static constexpr std::string_view formats[] = {"json", "yaml"};
    static constexpr std::string_view targets[] = {"host", "socket"};
    auto make = [](vur::cmdline::Tree& t) {
        auto root = t.root("fmt");
        // Arguments are declared here as finished Arg values handed to the command, where build
        // above configures them through handles. Both ways lead to the same kind of declaration.
        root.arg(vur::cmdline::Arg("json").long_name("json").flag());
        root.arg(vur::cmdline::Arg("yaml").long_name("yaml").flag());
        root.arg(vur::cmdline::Arg("host").long_name("host"));
        root.arg(vur::cmdline::Arg("socket").long_name("socket").kind<Path>());
        // A group without further settings allows at most one member and accepts none, so json and
        // yaml exclude each other and may both be missing.
        root.group(vur::cmdline::Group("format").members(formats));
        // The two settings undo both defaults: several members may be given together, and at least
        // one has to be. host and socket are thus optional one by one and required as a pair.
        root.group(vur::cmdline::Group("target").multiple().required().members(targets));
    };
    struct Case {
        std::vector<std::string> argv;
        std::optional<Kind> refusal;
        std::string_view text;
    };
    // The conflict inside a group is reported as json with yaml in both word orders, unlike the
    // conflict between dry-run and force, whose message follows the command line. When the
    // required group is empty, the message lists its members as alternatives.
    const Case cases[] = {
        {{"fmt", "--host", "h"}, {}, ""},
        {{"fmt", "--json", "--socket", "/s"}, {}, ""},
        {{"fmt", "--host", "h", "--socket", "/s"}, {}, ""}, // several allowed
        {{"fmt", "--json", "--yaml", "--host", "h"}, Kind::ConflictingArguments,
         "the argument '--json' cannot be used with '--yaml'"},
        {{"fmt", "--yaml", "--json", "--host", "h"}, Kind::ConflictingArguments,
         "the argument '--json' cannot be used with '--yaml'"},
        {{"fmt", "--json"}, Kind::RequiredArgumentMissing, "<--host <host>|--socket <socket>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.argv));
        vur::cmdline::Tree t;
        make(t);
        // Stops the program on an inconsistent grammar before any words are involved, so a mistake
        // in this small grammar cannot pass for a parser refusal.
        vur::cmdline::check_tree(t);
        auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(c.argv)));
        if (!c.refusal) {
            EXPECT_TRUE(m.has_value()) << m.error().message;
            continue;
        }
        ASSERT_FALSE(m.has_value());
        EXPECT_EQ(m.error().kind, *c.refusal);
        EXPECT_NE(m.error().message.find(c.text), std::string::npos) << m.error().message;
    }
}

TEST(EngineHelp, VisibleAliasesListedHiddenOnesNot) {
    vur::cmdline::Tree t;
    build(t);
    // The vector is a temporary that lives to the end of this statement, long enough for matching
    // and formatting. What is kept in `m` is an error whose message is a string of its own.
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(std::vector<std::string>{"tool", "-h"})));
    ASSERT_FALSE(m.has_value());
    EXPECT_NE(m.error().message.find("Send parcels to someone [alias: transmit]"), std::string::npos)
        << m.error().message;
    EXPECT_EQ(m.error().message.find("xmit"), std::string::npos);
}

// Removes sequences that run from ESC and `[` up to the next `m`, the form of terminal colour
// codes. For `\x1b[1mhi\x1b[0m` the result is `hi`.
std::string strip_escapes(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The length is tested before the next character is read, so an ESC at the very end of the
        // text is copied as it is.
        if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
            // Leaves `i` on the closing `m`; the loop's own increment then steps over it. An
            // unfinished sequence yields npos, and the next line drops the rest before that value
            // can be used as an index.
            i = s.find('m', i);
            if (i == std::string_view::npos) break;
            continue;
        }
        out += s[i];
    }
    return out;
}

TEST(EngineStyle, ColourOnlyAddsEscapes) {
    // The vectors are spread over different message shapes: tips, a misused option, a conflict,
    // the subcommand list, missing arguments and two help pages, since colour is added in
    // different places in each.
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
        // The inner braces matter: with parentheses this line would declare a function named
        // `words` taking a parameter `argv`. The one view then serves both matches below.
        const vur::cmdline::Words words(std::span<const std::string>{argv});
        auto plain = match_shown(t, words);
        auto coloured = match_shown(t, words, vur::cmdline::Style{.color = true});
        ASSERT_FALSE(plain.has_value());
        ASSERT_FALSE(coloured.has_value());
        // Style acts when the refusal is written out, so the kind has to be the same in both runs.
        EXPECT_EQ(plain.error().kind, coloured.error().kind);
        EXPECT_EQ(plain.error().message.find('\x1b'), std::string::npos) << plain.error().message;
        // Without this check a formatter that ignored the colour setting would pass, as stripping
        // would then have nothing to remove.
        EXPECT_NE(coloured.error().message.find("\x1b["), std::string::npos) << coloured.error().message;
        // Equality after stripping means that colour changes neither wording nor spacing.
        // Alignment computed from strings that already hold escape bytes would break it.
        EXPECT_EQ(strip_escapes(coloured.error().message), plain.error().message);
    }
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. `über` has
// five bytes and four columns. This equals the screen width for the texts used here, which hold no
// wide or combining characters.
std::size_t columns(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Undoes wrapping for comparison: line breaks count as spaces, and a run of spaces shrinks to one.
// `a\n    b` becomes `a b`, so a wrapped, indented description can be searched for as one
// sentence.
std::string squeeze_spaces(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') c = ' ';
        // Asking for an empty result as well drops leading spaces, which would otherwise remain
        // because there is no earlier character to compare with.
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
    // Two widths make the same texts break at different places. Both are shorter than the longer
    // descriptions, so wrapping does take place in each run.
    for (std::size_t width : {40u, 60u}) {
        SCOPED_TRACE(width);
        vur::cmdline::Tree t;
        auto root = t.root("wrap");
        root.about(about);
        // The default adds its own suffix after the help text. The suffix takes part in the
        // wrapping, which is why the last check looks for the description and the suffix joined by
        // a space.
        root.arg("depot").long_name("depot").short_name('d').value_name("NAME").default_value("central").help(depot_help);
        root.arg("target").help(target_help);
        root.subcommand("sort").about(sort_about);
        // The usage line is never broken, so this one fits the narrower width.
        const std::vector<std::string> argv{"wrap", "--help"};
        auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)), vur::cmdline::Style{.width = width});
        ASSERT_FALSE(m.has_value());
        const std::string& help = m.error().message;
        std::size_t start = 0;
        // Using `<=` lets the loop visit what follows the final line break, an empty line at
        // least. It ends because `start` is then set to one past the size.
        while (start <= help.size()) {
            std::size_t end = help.find('\n', start);
            if (end == std::string::npos) end = help.size();
            const std::string_view line = std::string_view(help).substr(start, end - start);
            // Measured in characters, not bytes: the em dash and the ü in the target's help would
            // otherwise make a line that fits look too long.
            EXPECT_LE(columns(line), width) << "'" << line << "' in:\n" << help;
            EXPECT_FALSE(line.ends_with(' ')) << "'" << line << "'";
            start = end + 1;
        }
        // Wrapping moves words, it never drops or splits one.
        const std::string flat = squeeze_spaces(help);
        // The texts are searched in the flattened page, so a missing word, a hyphenated break or a
        // changed order would each fail, while the place of a line break does not matter.
        for (std::string_view text : {about, target_help, sort_about})
            EXPECT_NE(flat.find(text), std::string::npos) << text << " in:\n" << help;
        EXPECT_NE(flat.find(std::string(depot_help) + " [default: central]"), std::string::npos) << help;
    }
}

// A command that takes external subcommands hands an unknown word and every
// later word over as one, for the caller to run: known subcommands and the
// command's own options still match first.
TEST(EngineExternal, UnknownWordBecomesExternalSubcommand) {
    // The lambda makes a grammar with one built-in subcommand and one short flag, just enough to
    // show which words are matched before an unknown one ends the parsing.
    auto make = [](vur::cmdline::Tree& t) {
        auto root = t.root("cargo");
        root.allow_external_subcommands();
        root.arg("verbose").short_name('v').flag();
        // The chain declares `release` on build and not on the root, because it continues from the
        // handle that subcommand returns.
        root.subcommand("build").arg("release").long_name("release").flag();
    };
    struct Case {
        std::vector<std::string_view> argv;
        std::string_view name;  // empty: no external subcommand
        std::string_view words; // its words, joined by '|'
    };
    // In the first case `-v` comes after the unknown word and so is one of its words; in the
    // second it comes before and is the root's own flag. Even `--force`, which nothing declares,
    // is passed on without a refusal.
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
        // A built-in subcommand goes through the same call but has no external words, and asking
        // for them anyway gives an empty list.
        if (c.name.empty()) {
            EXPECT_FALSE(sub->matches.has_external_values());
            EXPECT_TRUE(sub->matches.remove_external_values().empty());
            continue;
        }
        EXPECT_EQ(sub->name, c.name);
        ASSERT_TRUE(sub->matches.has_external_values());
        std::string joined;
        // The separator is added from the second word on, so the text compares directly with the
        // expected words and their order.
        for (std::string_view w : sub->matches.remove_external_values()) joined += (joined.empty() ? "" : "|") + std::string(w);
        EXPECT_EQ(joined, c.words);
        EXPECT_FALSE(sub->matches.has_external_values()); // read once
    }
    // A word that is not UTF-8 is no subcommand name.
    vur::cmdline::Tree t;
    make(t);
    // A name has to be printable text for the caller to act on, so the word is refused as an
    // unrecognized subcommand and not handed over in a changed form.
    const std::vector<std::string_view> bad{"cargo", "\xff"};
    auto m = match_shown(t, vur::cmdline::Words(std::span(bad)));
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error().kind, Kind::UnrecognizedSubcommand);
}

// A program that dispatches on the subcommand's name reads a built-in
// one's arguments only where the name is the built-in one's: no word the
// user types makes an external subcommand carry that name, and reading an
// external one as a command finds nothing and refuses it, never stops.
TEST(EngineExternal, UserInputNeverMakesAReadADefect) {
    // External subcommands are allowed one level down, on `plugins`, so that the usage in later
    // refusals must name the parent command and not just the program.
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
    // After `--` a word is not looked up as a built-in name. Making `run` external there would
    // give it the built-in's name, so it is refused, with a tip to drop the `--`. An unrelated
    // name such as `lint` becomes external either way.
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
        // Steps through `plugins`, which is itself a subcommand, to reach the level where the
        // built-in and external names stand.
        auto plugins = m->root().remove_subcommand()->matches;
        auto sub = *plugins.remove_subcommand();
        if (sub.name == "run") { // the dispatch of a program that knows its subcommands
            EXPECT_FALSE(sub.external);
            EXPECT_EQ(c.outcome, "fast");
            // Reached through `run` and through its alias `r`, as both report the name run. The
            // flag can be read here because the declared command stands behind these matches.
            EXPECT_TRUE(*sub.matches.remove_one<Flag>("fast"));
            continue;
        }
        EXPECT_TRUE(sub.external);
        EXPECT_EQ(sub.name, c.outcome);
        // Read as the built-in one: nothing there, and a refusal to report,
        // shown against the command the external one stands under.
        EXPECT_FALSE(sub.matches.remove_one<Flag>("fast").has_value());
        // A list read of a flag's id would stop the program on a declared command for its wrong
        // kind. On an external one there is no declaration to check against, so each way of
        // reading comes back empty.
        EXPECT_TRUE(sub.matches.remove_many<Text>("fast").empty());
        EXPECT_FALSE(sub.matches.given("fast"));
        EXPECT_FALSE(sub.matches.value_source("fast").has_value());
        // A typed reader that finds `fast` missing would report it like this. The refusal then
        // names the real cause, an unknown subcommand, in place of complaining about an argument
        // the user never heard of.
        const vur::cmdline::ParseError e = vur::cmdline::format(sub.matches.no_value("fast"), t);
        EXPECT_EQ(e.kind, Kind::UnrecognizedSubcommand);
        EXPECT_NE(e.message.find("the subcommand 'lint' wasn't recognized"), std::string::npos) << e.message;
        EXPECT_NE(e.message.find("Usage: host plugins"), std::string::npos) << e.message;
        // Its words are still all there.
        std::string words;
        // The failed reads above must not use up the words, so that a caller can still try the
        // external route afterwards.
        for (std::string_view w : sub.matches.remove_external_values()) words += w;
        EXPECT_EQ(words, "--fast");
    }
}

// ---- defects: the program's own mistakes stop it -------------------------------

// Matching checks a tree that was not proven at compile time, in every build
// type: an inconsistent one stops the program, naming what is wrong.
constexpr void constant_grammar(vur::cmdline::Tree& t) { t.root("p").arg("twin").long_name("one"); }

// Each case builds one small tree with a defect and expects the match to end the program with a
// message naming it. The defects are the programmer's, so they do not come back as refusals that a
// user would see.
TEST(EngineDeathTest, InconsistentTreeStopsBeforeMatching) {
    // The threadsafe style runs the test binary again for each death check instead of continuing
    // in a bare fork. It is slower but does not depend on which threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Static arrays, so the lambdas below can use them without a capture. A lambda that captures
    // does not convert to the plain function pointer a case holds.
    static constexpr std::string_view ghost_pair[] = {"real", "ghost"};
    static constexpr std::string_view phantom[] = {"phantom"};
    static constexpr std::string_view self[] = {"me"};
    using Build = void (*)(vur::cmdline::CommandRef);
    struct Case {
        Build build;
        // EXPECT_DEATH treats this text as a pattern to be found somewhere in the error output, so
        // it may be part of the message but must not contain characters with a special meaning in
        // a regular expression.
        const char* defect;
    };
    const Case cases[] = {
        {[](vur::cmdline::CommandRef r) { r.arg("twin").long_name("one"), r.arg("twin").long_name("two"); },
         "duplicate argument id 'twin'"},
        {[](vur::cmdline::CommandRef r) { r.arg("first").long_name("same"), r.arg("second").long_name("same"); },
         "duplicate long name 'same'"},
        {[](vur::cmdline::CommandRef r) { r.arg("a").short_name('x'), r.arg("b").short_name('x'); },
         "duplicate short name of 'a'"},
        {[](vur::cmdline::CommandRef r) { r.arg("real").long_name("real"), r.group("pair").members(ghost_pair); },
         "a group member that is not an argument 'ghost'"},
        {[](vur::cmdline::CommandRef r) { r.arg("real").long_name("real").conflicts_with_all(phantom); },
         "a conflict with an undeclared argument 'phantom'"},
        {[](vur::cmdline::CommandRef r) { r.subcommand("alpha"), r.subcommand("twin"), r.subcommand("twin"); },
         "duplicate subcommand name 'twin'"},
        {[](vur::cmdline::CommandRef r) {
             // The clash is between an alias and a name among the children of `mid`, two levels
             // below the root. It shows that aliases share one set of names with the subcommands
             // and that the check reaches nested commands.
             auto mid = r.subcommand("mid");
             mid.subcommand("deep").alias("same");
             mid.subcommand("same");
         },
         "'same'"},
        {[](vur::cmdline::CommandRef r) { r.arg("opt"), r.arg("req").required(); },
         "a required positional after an optional one 'req'"},
        {[](vur::cmdline::CommandRef r) { r.arg("list").one_or_more(), r.arg("after"); },
         "a positional after a list positional 'after'"},
        {[](vur::cmdline::CommandRef r) { r.arg("n").long_name("n").kind<U32>().default_value("lots"); },
         "a default that its value kind refuses, argument 'n'"},
        {[](vur::cmdline::CommandRef r) { r.arg("h").long_name("help"); }, "a name of the generated help or version, which disable_help_flag or disable_version_flag frees, taken by 'h'"},
        {[](vur::cmdline::CommandRef r) { r.version("1").arg("v").short_name('V'); },
         "a name of the generated help or version, which disable_help_flag or disable_version_flag frees, taken by 'v'"},
        {[](vur::cmdline::CommandRef r) { r.arg("quiet").long_name("quiet").flag().action(Action::Set); },
         "a flag kind with a value-taking action, or the reverse, argument 'quiet'"},
        {[](vur::cmdline::CommandRef r) { r.arg("file").long_name("--file"); },
         "a long name written with its dashes, argument 'file'"},
        {[](vur::cmdline::CommandRef r) { r.arg("me").long_name("me").conflicts_with_all(self); },
         "an argument that conflicts with itself 'me'"},
        {[](vur::cmdline::CommandRef r) { r.arg("on").flag(); }, "a positional of flag kind 'on'"},
        {[](vur::cmdline::CommandRef r) { r.arg("x").long_name("x").required().default_value("1"); },
         "an argument both required and defaulted 'x'"},
    };
    // Just the program name, so the words cannot be what stops the run.
    const std::vector<std::string_view> words{"p"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defect);
        vur::cmdline::Tree t;
        c.build(t.root("p"));
        // The statement runs in a child process; the surviving test process sees its exit and its
        // message. The cast to void drops a result that would not be used anyway.
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span(words))), c.defect);
    }
    {
        vur::cmdline::Tree t;
        // Both calls succeed as such. The second root is noticed when the tree is checked before
        // matching, not when it is declared.
        t.root("p");
        t.root("q");
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span(words))), "a second root command 'q'");
    }
    {
        // A constant grammar is proven when compiled and carries no check;
        // changed at run time, it is checked again before its next match.
        vur::cmdline::Tree t = vur::cmdline::build_checked<constant_grammar>(nullptr);
        // Shows first that the unchanged tree matches, so the stop below can come from the change
        // alone.
        ASSERT_TRUE(vur::cmdline::match(t, vur::cmdline::Words(std::span(words))));
        // A new handle on command 0, the root, is enough to alter a tree after it was built. The
        // change adds a second `twin` and makes the earlier proof worthless.
        vur::cmdline::CommandRef(t, 0).arg("twin").long_name("two");
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span(words))), "duplicate argument id 'twin'");
    }
    // A sound tree passes.
    vur::cmdline::Tree t;
    build(t);
    // Returning is the whole test here: a defect in the grammar shared by the tests above would
    // end the program at this call.
    vur::cmdline::check_tree(t);
}

// find_defect is the same check as the stop, returned instead: the first
// defect it names is the one the stop's message names, the program goes on,
// and a sound tree has none. A tree with two defects reports the first.
TEST(EngineDeathTest, FindDefectReturnsWhatTheStopNames) {
    // Set again because death checks follow here too; the reason is the one given in the test
    // before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static constexpr std::string_view ghost[] = {"ghost"};
    using Build = void (*)(vur::cmdline::CommandRef);
    struct Case {
        Build build;
        // These are the parts of a defect kept apart: what is wrong, the id concerned and the
        // subcommand in which it shows. `where` stays empty for a defect at the root.
        std::string_view what, id, where = {};
    };
    const Case cases[] = {
        {[](vur::cmdline::CommandRef r) { r.arg("twin").long_name("one"), r.arg("twin").long_name("two"); },
         "duplicate argument id", "twin"},
        {[](vur::cmdline::CommandRef r) { r.arg("e").long_name("e").env("A=B"); },
         "an environment variable name that is empty or holds '=' or NUL, argument", "e"},
        {[](vur::cmdline::CommandRef r) { r.subcommand("s").arg("x").long_name("x").requires_arg("x"); },
         "an argument that requires itself", "x"},
        // Two defects, in the order the check meets them.
        {[](vur::cmdline::CommandRef r) {
             // The conflict and the group both name the undeclared `ghost`. Since the id is the
             // same in both, it is the text of the defect that shows which was met first.
             r.arg("real").long_name("real").conflicts_with_all(ghost);
             r.group("g").members(ghost);
         },
         "a conflict with an undeclared argument", "ghost"},
        // One that shows in a subcommand only, which it names.
        {[](vur::cmdline::CommandRef r) {
             // At the root itself the relation is sound, as both arguments exist there. In `s` the
             // global `g` is present and `x` is not, so the requirement could not be met; the
             // defect therefore names `s` as its place.
             r.arg("g").long_name("g").global().requires_arg("x");
             r.arg("x").long_name("x");
             r.subcommand("s");
         },
         "a relation of a global argument to one not global, which its subcommands lack, argument", "g", "s"},
    };
    const std::vector<std::string_view> words{"p"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vur::cmdline::Tree t;
        c.build(t.root("p"));
        const auto found = vur::cmdline::find_defect(t);
        ASSERT_TRUE(found.has_value());
        // The strings for id and place are built because a Defect holds its own, while the
        // description can stay a view.
        EXPECT_EQ(*found, (vur::cmdline::Defect{c.what, std::string(c.id), std::string(c.where)}));
        EXPECT_FALSE(t.verified()); // matching still checks it
        // Rebuilds the message of the stop from the parts returned: for the last case it ends in
        // `argument 'g' in command 's'`. This ties the two forms together, so a change to one
        // alone would fail.
        std::string stop = std::string(found->what) + " '" + found->id + "'";
        if (!found->where.empty()) stop += " in command '" + found->where + "'";
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span(words))), stop);
    }
    vur::cmdline::Tree t;
    build(t);
    // The large grammar is the counterpart to the cases: without it a check that always found
    // something would still pass.
    EXPECT_EQ(vur::cmdline::find_defect(t), std::nullopt);
}

// Reading with an undeclared id or the wrong kind is a mistake in the calling program, so it stops
// instead of looking like a value that was not given. The command line used here is itself
// correct.
TEST(EngineDeathTest, MisreadValueStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::string> argv{"tool", "send", "alice", "box"};
    vur::cmdline::Tree t;
    build(t);
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)));
    ASSERT_TRUE(m.has_value());
    auto root = m->root();
    // The read happens in the child process, so `root` in this process is not consumed and can be
    // used by the checks that follow.
    EXPECT_DEATH((void)root.remove_one<Text>("nope"), "undeclared argument id 'nope'");
    EXPECT_DEATH((void)root.given("nope"), "'nope'");
    // An id of a subcommand is not the root's.
    EXPECT_DEATH((void)root.remove_one<Text>("to"), "'to'");
    auto send = root.remove_subcommand()->matches;
    EXPECT_DEATH((void)send.remove_one<Text>("count"), "reading as text what is declared as u64, the argument 'count'");
    // Kinds must agree exactly: 500 would fit a U32, yet reading a U64 argument as one stops. In
    // the same way Path and Text are kept apart below, although both are made from a word.
    EXPECT_DEATH((void)send.remove_one<U32>("count"), "'count'");
    EXPECT_DEATH((void)send.remove_one<Flag>("to"), "'to'");
    EXPECT_DEATH((void)send.remove_one<Path>("to"), "'to'");
}

} // namespace

namespace {

// Texts given at run time are the tree's own: every std::string below is
// overwritten and destroyed before the tree is matched or shown.
TEST(EngineTree, KeepsCopiesOfRunTimeTexts) {
    vur::cmdline::Tree tree;
    {
        std::vector<std::string> texts = {"tool",     "colour", "Paint it with a colour long enough to be on the heap",
                                          "red",      "COLOUR", "plain",
                                          "paint",    "daub",   "Paint things"};
        // A list of views into `texts`, so two things have to be kept by the tree: the list itself
        // and the characters its element points at.
        std::vector<std::string_view> conflicts = {texts[5]};
        auto root = tree.root(texts[0]);
        // Passes six run-time texts or lists through a handle in one chain: id, long name, help,
        // default, value name and conflicts. The long help text cannot sit in a string's small
        // internal buffer, so a kept view would point into freed memory.
        root.arg(texts[1]).long_name(texts[1]).help(texts[2]).default_value(texts[3]).value_name(texts[4]).conflicts_with_all(
            conflicts);
        root.arg(texts[5]).long_name(texts[5]).flag();
        // This command comes as a value builder that views its texts until the tree takes it over,
        // while the alias is set on the handle afterwards. Both ways have to end in copies.
        root.subcommand(vur::cmdline::Command(texts[6]).about(texts[8])).visible_alias(texts[7]);
        // Overwriting with the same length leaves the strings where they are, so a view kept by
        // mistake would read a row of x. That shows the mistake even where freed memory would
        // still hold the old text.
        for (std::string& t : texts) t.assign(t.size(), 'x');
        // Replaces the list's element as well, for a tree that copied the strings but went on
        // viewing the list.
        conflicts.assign(1, "xxxxx");
    }
    const vur::cmdline::Context context{&tree, "tool", {}};
    // The page is rendered directly for command 0, the root, without a match. It uses the copied
    // help, value name and default together in one line.
    const std::string help = vur::cmdline::render_help(context, 0);
    EXPECT_NE(help.find("--colour <COLOUR>  Paint it with a colour long enough to be on the heap [default: red]"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("paint  Paint things"), std::string::npos) << help;

    // Three lines that each lean on copied texts: the alias `daub`, the conflict of colour with
    // plain, and the long name `colour`.
    const std::vector<std::string_view> daub = {"tool", "daub"}, clash = {"tool", "--plain", "--colour", "blue"},
                                        colour = {"tool", "--colour", "blue"};
    auto m = vur::cmdline::match(tree, vur::cmdline::Words(colour));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->root().remove_one<vur::cmdline::Text>("colour"), "blue");
    auto sub = vur::cmdline::match(tree, vur::cmdline::Words(daub));
    ASSERT_TRUE(sub);
    // The alias typed is `daub`, the name reported `paint`; both strings were overwritten in the
    // block above.
    EXPECT_EQ(sub->root().subcommand_name(), "paint");
    auto refused = vur::cmdline::match(tree, vur::cmdline::Words(clash));
    ASSERT_FALSE(refused);
    // Here `kind` is a function, because this is the engine's own refusal. On the ParseError that
    // format returns it is a plain member.
    EXPECT_EQ(refused.error().kind(), Kind::ConflictingArguments);
}

// The rarer settings live in records beside the nodes. Whether an argument
// has value settings (what sends matching off its plain path) follows from
// its record, whichever setter made it and whether it was set on a value
// builder or a handle; help layout alone never does.
TEST(EngineTree, RareSettingsLiveBesideTheNode) {
    using vur::cmdline::Arg;
    using vur::cmdline::ArgRef;
    // One row holds the same setting twice, once for a value builder and once for a handle, with
    // the records it should create. Function pointers suffice, as the lambdas capture nothing.
    struct Case {
        const char* setting;
        void (*on_builder)(Arg&);
        void (*on_handle)(ArgRef&);
        bool values, layout;
    };
    // Static, so the lambdas can name it without a capture and the builder's view of it stays
    // valid.
    static constexpr std::array<std::string_view, 2> names{"W", "H"};
    // Settings that touch how values are read or counted create a value record; those that only
    // place or label the argument in help create a layout record. The two look alike by name:
    // `value_names` falls in the first group and `value_name` in the second. The plain row shows
    // that neither exists by default.
    const std::array<Case, 10> cases{{
        {"env", [](Arg& a) { a.env("X"); }, [](ArgRef& a) { a.env("X"); }, true, false},
        {"hide_env", [](Arg& a) { a.hide_env(); }, [](ArgRef& a) { a.hide_env(); }, true, false},
        {"hide_env_values", [](Arg& a) { a.hide_env_values(); }, [](ArgRef& a) { a.hide_env_values(); }, true, false},
        {"value_delimiter", [](Arg& a) { a.value_delimiter(','); }, [](ArgRef& a) { a.value_delimiter(','); }, true, false},
        {"num_args", [](Arg& a) { a.num_args(2); }, [](ArgRef& a) { a.num_args(2); }, true, false},
        {"value_names", [](Arg& a) { a.value_names(names); }, [](ArgRef& a) { a.value_names(names); }, true, false},
        {"value_name", [](Arg& a) { a.value_name("V"); }, [](ArgRef& a) { a.value_name("V"); }, false, true},
        {"help_heading", [](Arg& a) { a.help_heading("Extra"); }, [](ArgRef& a) { a.help_heading("Extra"); }, false, true},
        {"display_order", [](Arg& a) { a.display_order(3); }, [](ArgRef& a) { a.display_order(3); }, false, true},
        {"plain", [](Arg&) {}, [](ArgRef&) {}, false, false},
    }};
    for (const Case& c : cases) {
        vur::cmdline::Tree tree;
        auto root = tree.root("tool");
        Arg built("built");
        built.long_name("built");
        c.on_builder(built);
        root.arg(built);
        ArgRef handle = root.arg("handle").long_name("handle");
        c.on_handle(handle);
        for (std::string_view id : {"built", "handle"}) {
            // Looks the argument up by id and reads its node, as the test is about what is stored
            // and not about what matching does with it.
            const vur::cmdline::ArgNode& a = tree.arg(tree.find_arg(0, id));
            EXPECT_EQ(a.extended(), c.values) << c.setting << " on " << id;
            // The index of the record has to agree with what extended reports. Were the two to
            // differ, matching could take the plain path past a setting that needs the longer one.
            EXPECT_EQ(a.values != vur::cmdline::none, c.values) << c.setting << " on " << id;
            EXPECT_EQ(a.layout != vur::cmdline::none, c.layout) << c.setting << " on " << id;
        }
        // Existence alone is not enough, so the contents are compared as well: the environment
        // name and the number of values must be the same whichever way they were set.
        EXPECT_EQ(tree.values(tree.arg(tree.find_arg(0, "built"))).env, tree.values(tree.arg(tree.find_arg(0, "handle"))).env);
        EXPECT_EQ(tree.arity(tree.arg(tree.find_arg(0, "built"))), tree.arity(tree.arg(tree.find_arg(0, "handle"))));
    }
}

// A command's own id hides the global of that id from above, for it and
// what is below it, whether few arguments are in play or enough for the
// lookup to go through a table of the ids below.
TEST(EngineTree, NearerIdHidesGlobalWhateverTheSize) {
    // The small and the large size are there to exercise both ways of looking up ids, and the
    // expected results are the same for both.
    for (const std::size_t n : {std::size_t{2}, std::size_t{40}}) {
        std::vector<std::string> ids, own;
        for (std::size_t i = 0; i < n; ++i) {
            ids.push_back("g" + std::to_string(i));
            own.push_back("own" + std::to_string(i));
        }
        vur::cmdline::Tree tree;
        auto root = tree.root("p");
        // Each of these is global and so visible in `mid` and `leaf` unless something nearer has
        // its id.
        for (const std::string& id : ids) root.arg(id).long_name(id).flag().global();
        auto mid = root.subcommand("mid");
        for (const std::string& id : own) mid.arg(id).long_name(id).flag();
        // The id is the same as that of a global from the root, the long name is not. What hides
        // the global is therefore the id, and since this argument is not global itself, `leaf`
        // gets neither of the two.
        mid.arg("g1").long_name("mine").flag(); // hides the root's g1 below
        auto leaf = mid.subcommand("leaf");
        std::vector<std::string_view> inherited;
        // The leaf's index is found in two steps, from the root to `mid` and from there to `leaf`,
        // because a lookup searches the children of one command.
        tree.for_each_inherited_global(tree.find_subcommand(tree.find_subcommand(0, "mid"), "leaf"),
                                       [&](vur::cmdline::Index, const vur::cmdline::ArgNode& a) { inherited.push_back(a.id); });
        std::vector<std::string_view> expected(ids.begin(), ids.end());
        // Removes g1, the entry at position 1. For a size of 2 just g0 remains; for 40 there are
        // 39 ids left, in the order they were declared.
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(inherited, expected) << n;
        (void)leaf;
        // `--g0` is accepted two levels below its declaration. `--g1` is refused there, so hiding
        // an id also takes away the long name of the hidden argument.
        const std::array<std::string_view, 4> given{"p", "mid", "leaf", "--g0"}, hiding{"p", "mid", "leaf", "--g1"};
        EXPECT_TRUE(vur::cmdline::match(tree, vur::cmdline::Words(std::span(given)))) << n;
        auto hidden = vur::cmdline::match(tree, vur::cmdline::Words(std::span(hiding)));
        ASSERT_FALSE(hidden) << n;
        EXPECT_EQ(hidden.error().kind(), Kind::UnexpectedArgument) << n;
    }
}

// A record's texts are copied as the node's are.
TEST(EngineTree, KeepsCopiesOfRecordTexts) {
    vur::cmdline::Tree tree;
    {
        // The positions used below are: 0 the command name, 1 its long text, 2 the id and long
        // name, 3 the environment variable, 4 the long help, 5 the heading and 6 the value name.
        std::vector<std::string> texts = {"tool", "Long about the tool", "mode", "MODE_VAR", "The long help of mode", "Modes", "M"};
        auto root = tree.root(vur::cmdline::Command(texts[0]).long_about(texts[1]));
        // One chain fills both records of the argument: env goes to the value settings, while the
        // long help, heading and value name go to the layout.
        root.arg(texts[2]).long_name(texts[2]).env(texts[3]).long_help(texts[4]).help_heading(texts[5]).value_name(texts[6]);
        for (std::string& t : texts) t.assign(t.size(), 'x');
    }
    // Found by a literal id after the original string was overwritten, so the lookup itself
    // already depends on the id having been copied.
    const vur::cmdline::ArgNode& mode = tree.arg(tree.find_arg(0, "mode"));
    // The long text of a command lives in a settings record of its own, reached through the
    // command's node.
    EXPECT_EQ(tree.settings(tree.command(0)).long_about, "Long about the tool");
    EXPECT_EQ(tree.values(mode).env, "MODE_VAR");
    EXPECT_EQ(tree.layout(mode).long_help, "The long help of mode");
    EXPECT_EQ(tree.layout(mode).help_heading, "Modes");
    EXPECT_EQ(tree.layout(mode).value_name, "M");
}

// A flag with no relations and no value settings, so the least a constant grammar can need.
constexpr void plain_grammar(vur::cmdline::Tree& t) { t.root("p").arg("v").short_name('v').flag(); }
// Being required is checked after the words are read and counts as a relation, so this grammar
// needs the relation part and not the value part.
constexpr void required_grammar(vur::cmdline::Tree& t) { t.root("p").arg("name").long_name("name").required(); }
// The delimiter splits one word into several values, which belongs to the value part and involves
// no relation.
constexpr void split_grammar(vur::cmdline::Tree& t) { t.root("p").arg("list").long_name("list").value_delimiter(','); }

// A constant grammar carries the parts of validation and matching that its
// arguments use, and no others; what it carries works as on any tree.
TEST(EngineTree, ConstantGrammarCarriesWhatItUses) {
    const vur::cmdline::Tree plain = vur::cmdline::build_checked<plain_grammar>(nullptr);
    const vur::cmdline::Tree required = vur::cmdline::build_checked<required_grammar>(nullptr);
    const vur::cmdline::Tree split = vur::cmdline::build_checked<split_grammar>(nullptr);
    // A null pointer here means that the tree does not carry the part, so code that calls through
    // it must look first. The three trees cover neither part, the first alone and the second
    // alone.
    EXPECT_EQ(plain.relation_ops(), nullptr);
    EXPECT_EQ(plain.value_ops(), nullptr);
    EXPECT_NE(required.relation_ops(), nullptr);
    EXPECT_EQ(required.value_ops(), nullptr);
    EXPECT_EQ(split.relation_ops(), nullptr);
    EXPECT_NE(split.value_ops(), nullptr);

    // The program name alone for the required case, a short flag for the plain one and a single
    // word `a,b` for the one that splits.
    const std::vector<std::string_view> bare{"p"}, flag{"p", "-v"}, listed{"p", "--list", "a,b"};
    auto m = vur::cmdline::match(plain, vur::cmdline::Words(std::span(flag)));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->root().remove_one<Flag>("v"), true);
    // The refusal shows that the relation part is not just present but used when the words are
    // validated.
    auto missing = vur::cmdline::match(required, vur::cmdline::Words(std::span(bare)));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), Kind::RequiredArgumentMissing);
    auto values = vur::cmdline::match(split, vur::cmdline::Words(std::span(listed)));
    ASSERT_TRUE(values);
    // `a,b` arrives as one word and is read back as two values, the work of the part that the
    // plain tree does without.
    EXPECT_EQ(values->root().remove_many<Text>("list").size(), 2u);

    // Changed at run time, a tree may have anything: it carries every part.
    vur::cmdline::Tree changed = vur::cmdline::build_checked<plain_grammar>(nullptr);
    // The compile-time proof knew of a flag alone. Adding a required argument makes the relation
    // part necessary, which the tree as first built did not have.
    vur::cmdline::CommandRef(changed, 0).arg("name").long_name("name").required();
    EXPECT_NE(changed.relation_ops(), nullptr);
    EXPECT_NE(changed.value_ops(), nullptr);
    // The flag is given and the newly required `name` is not, so the match must be refused. Had
    // the tree kept its reduced set of parts, the missing argument would have gone unnoticed.
    auto now_missing = vur::cmdline::match(changed, vur::cmdline::Words(std::span(flag)));
    ASSERT_FALSE(now_missing);
    EXPECT_EQ(now_missing.error().kind(), Kind::RequiredArgumentMissing);
}

} // namespace
