// Tests of the typed model's side of the vur grammar: the one-line rendering
// of values and of built commands, the refusals that extraction makes on
// matches of hand-built trees, and the constant tree a parse uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <initializer_list>
#include <vector>

#include "test_support.hpp"
#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace {

using namespace std::string_view_literals;
using vur::cli::Commands;
using vur::cli::LiveCommands;
using vur::cli::ParseError;
using vur::cli::render_command;
using vur::cli::render_parse_error;
using vur::cli::render_value;
using vur::test::extracted_cli;
using vur::test::extracted_commands;
using vur::test::extracted_live_commands;
using vur::test::parse;
using vur::test::Words;
using Kind = vur::cli::ParseErrorKind;
namespace live = vur::cli::live;

// ---- rendering ---------------------------------------------------------------------------------

TEST(RenderValue, EveryKind) {
    // The text is rendered while the table is being filled, so each row owns its result as a
    // string, while the label and the expected text are views of literals that live for the whole
    // run.
    struct Row {
        std::string_view what;
        std::string actual;
        std::string_view expected;
    };
    // Expected texts are mostly raw strings, so a backslash in them is a character of the output.
    // The named controls row needs its sv suffix: nine characters reach the renderer, whereas a
    // plain literal would end at the NUL after seven. An optional adds Some(...) around the form
    // its content has alone, which keeps a present empty text, Some(""), apart from an absent one,
    // None. The combining mark is escaped although other non-ASCII letters are kept.
    const Row rows[] = {
        {"empty text", render_value(std::string()), R"("")"},
        {"present empty", render_value(std::optional<std::string>("")), R"(Some(""))"},
        {"absent text", render_value(std::optional<std::string>()), "None"},
        {"quote and backslash", render_value(std::string(R"(a"b\c)")), R"("a\"b\\c")"},
        {"single quote kept", render_value(std::string("it's")), R"("it's")"},
        {"named controls", render_value(std::string("a\nb\tc\rd\0e"sv)), R"("a\nb\tc\rd\0e")"},
        {"escape character", render_value(std::string("\x1b[0m")), R"("\u{1b}[0m")"},
        {"delete", render_value(std::string("\x7f")), R"("\u{7f}")"},
        {"combining mark", render_value(std::string("e\u0301")), R"("e\u{301}")"},
        {"printable non-ASCII", render_value(std::string("caf\u00e9 \u2192")), "\"caf\u00e9 \u2192\""},
        {"empty list", render_value(std::vector<std::string>{}), "[]"},
        {"one item", render_value(std::vector<std::string>{"only"}), R"(["only"])"},
        {"items escaped", render_value(std::vector<std::string>{"a\"", "", "b\n"}), R"(["a\"", "", "b\n"])"},
        {"max u64", render_value(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {"zero", render_value(std::uint64_t{0}), "0"},
        {"max u32", render_value(std::numeric_limits<std::uint32_t>::max()), "4294967295"},
        {"path", render_value(std::filesystem::path("psyches/tracked/")), R"("psyches/tracked/")"},
        {"optional path", render_value(std::optional<std::filesystem::path>("body.txt")), R"(Some("body.txt"))"},
        {"true", render_value(true), "true"},
        {"false", render_value(false), "false"},
        {"absent number", render_value(std::optional<std::uint64_t>()), "None"},
        {"present number", render_value(std::optional<std::uint64_t>(600)), "Some(600)"},
        {"live command", render_value(LiveCommands{live::Stop{std::nullopt, true}}), "Stop { id: None, all: true }"},
    };
    // All rows belong to one test, so the label is what tells which of them failed; EXPECT lets
    // the remaining rows run.
    for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.what;
}

TEST(RenderCommand, BuiltValues) {
    // The command is held as the variant, so each row converts from a different alternative and
    // goes through the same render_command call.
    struct Row {
        Commands command;
        std::string_view expected;
    };
    // The commands are aggregates filled in field order. In the Send row the second value is an
    // empty sender, rendered Some(""), and the third is an absent reply_to, rendered None. Numbers
    // appear without quotes, at both ends of the range: period 0 and the largest 32-bit gen.
    const Row rows[] = {
        {vur::cli::Live{live::List{}}, "Live { command: List { all: false, offline: false, here: false } }"},
        {vur::cli::Live{live::ListPsyches{}}, "Live { command: ListPsyches }"},
        {vur::cli::Whoami{}, "Whoami"},
        {vur::cli::Send{"a\"b", "", std::nullopt, true},
         R"(Send { target: "a\"b", from: Some(""), reply_to: None, deferred: true })"},
        {vur::cli::NewAlarm{"me", "1h", std::filesystem::path("m.txt"), {"x\ty"}},
         R"(NewAlarm { self_id: "me", time_spec: "1h", message_file: Some("m.txt"), message: ["x\ty"] })"},
        {vur::cli::PsycheWrapper{"", 0, std::numeric_limits<std::uint32_t>::max(), "s"},
         R"(PsycheWrapper { self_id: "", period: 0, gen: 4294967295, session_name: "s" })"},
    };
    // The search for a line feed holds for the tab in the NewAlarm row's message too: controls
    // inside a field come out as a backslash and a letter, so a command stays on one line whatever
    // its fields hold.
    for (const Row& row : rows) {
        const std::string rendered = render_command(row.command);
        EXPECT_EQ(rendered, row.expected);
        EXPECT_EQ(rendered.find('\n'), std::string::npos) << rendered;
    }
}

// The command types are std::variants whose copies, moves and comparisons
// are compiled in the library, assignment by way of construction.
TEST(CommandValues, CopyMoveAssignAcrossAlternatives) {
    // Three shapes of content: texts with an absent optional, a path with a list, and a variant
    // nested inside a variant. Assigning between them makes the old content be destroyed and a
    // different type be built in its place.
    const Commands send = vur::cli::Send{"a", "b", std::nullopt, true};
    const Commands alarm = vur::cli::NewAlarm{"me", "1h", std::filesystem::path("m.txt"), {"x", "y"}};
    const Commands nested = vur::cli::Live{live::Fork{"s", "n", 7}};

    Commands value = send;
    EXPECT_EQ(value, send);
    value = alarm;
    EXPECT_EQ(value, alarm);
    EXPECT_NE(value, send);
    value = nested;
    EXPECT_EQ(value, nested);

    // A separate copy is moved from, because send is still needed for the comparison; moved is not
    // read again afterwards.
    Commands moved = send;
    value = std::move(moved);
    EXPECT_EQ(value, send);
    // Assigning a value to itself is the hard case for assignment by construction: destroying the
    // target first would also destroy the source. Going through a reference keeps the self-move
    // from being spelled out on one name, which compilers warn about.
    Commands& self = value;
    value = std::move(self);
    EXPECT_EQ(value, send);
    // The const reference makes this the copying form of self-assignment, which has to leave the
    // value intact as well.
    value = static_cast<const Commands&>(self);
    EXPECT_EQ(value, send);

    // Here both sides hold a Fork, so the alternative stays the same and only the content changes:
    // the absent third field must become 7. The source is part of a const object, so it is copied.
    LiveCommands inner = live::Fork{"s", "n", std::nullopt};
    inner = std::get<vur::cli::Live>(nested).command;
    EXPECT_EQ(inner, LiveCommands(live::Fork{"s", "n", 7}));
    // A default-constructed variant holds its first alternative, so this also pins Start to the
    // front of the list.
    inner = LiveCommands{};
    EXPECT_TRUE(std::holds_alternative<live::Start>(inner));
}

TEST(CommandValues, UsableAsTheirVariants) {
    // These counts and positions are fixed at compile time: adding, removing or reordering a
    // command stops the build here until the numbers are updated. Poll has to stay at index 1, and
    // the run-time check below expects Whoami at index 5.
    static_assert(std::variant_size_v<Commands> == 29);
    static_assert(std::variant_size_v<const LiveCommands> == 15);
    static_assert(std::is_same_v<std::variant_alternative_t<1, Commands>, vur::cli::Poll>);
    // Moves that cannot throw let containers such as std::vector move commands when they grow, and
    // they mean a change of alternative cannot be interrupted halfway by the move itself.
    static_assert(std::is_nothrow_move_constructible_v<Commands> && std::is_nothrow_move_assignable_v<Commands>);

    Commands value = vur::cli::Whoami{};
    EXPECT_EQ(value.index(), 5u);
    EXPECT_NE(std::get_if<vur::cli::Whoami>(&value), nullptr);
    // std::visit needs one return type for all alternatives; sizeof gives std::size_t whichever
    // one the generic lambda is instantiated for.
    EXPECT_EQ(std::visit([](const auto& alternative) { return sizeof(alternative); }, value), sizeof(vur::cli::Whoami));
    // The new alternative replaces Whoami in place, without an assignment from a temporary
    // variant.
    value.emplace<vur::cli::Doctor>(vur::cli::Doctor{true});
    EXPECT_TRUE(std::get<vur::cli::Doctor>(value).fix);
}

TEST(RenderParseError, NamesKindOnOneLine) {
    // Going through the library's own list of kinds means that a kind added to that list is
    // covered here without a change to the test.
    for (Kind kind : vur::cmdline::all_parse_error_kinds) {
        // The message carries what could break or blur a one-line form: a line feed in the middle,
        // double quotes, and a carriage return with a line feed at the end.
        const ParseError error{kind, "error: first line\nsecond \"line\"\r\n"};
        const std::string rendered = render_parse_error(error);
        EXPECT_NE(rendered.find(vur::cli::to_string(kind)), std::string::npos) << rendered;
        EXPECT_EQ(rendered.find_first_of("\n\r"), std::string::npos) << rendered;
        // In the raw string, \n and \r are two characters each, so this asks for the escaped
        // spelling of the breaks and not merely for their absence.
        EXPECT_NE(rendered.find(R"(first line\nsecond \"line\"\r\n)"), std::string::npos) << rendered;
    }
    // And a real refusal, multi-line as the parser lays it out.
    const auto outcome = parse({"foobar"});
    // A fatal check, because the line examined below is expected to describe a refusal.
    ASSERT_FALSE(outcome.accepted);
    const std::string& rendered = outcome.line;
    EXPECT_NE(rendered.find("UnrecognizedSubcommand"), std::string::npos) << rendered;
    EXPECT_NE(rendered.find("foobar"), std::string::npos) << rendered;
    EXPECT_EQ(rendered.find('\n'), std::string::npos) << rendered;
}

// ---- extraction on hand-built matches ----------------------------------------------------------

// prog [bogus | setup [id] [mode] | live [bogus]]: a tree that disagrees with
// the model in the three ways extraction guards against.
void build_disagreeing(vur::cmdline::Tree& tree) {
    vur::cmdline::CommandRef root = tree.root("prog");
    // The model has no command of this name, yet the tree lets it match, so the decision falls to
    // extraction.
    root.subcommand("bogus").about("Not a vur subcommand");
    vur::cmdline::CommandRef setup = root.subcommand("setup");
    setup.arg("id").value_name("ID"); // optional, unlike the model's plain id
    // The default means mode has a value even when no word gives one, so a bare setup can only be
    // refused for its id.
    setup.arg("mode").value_name("MODE").default_value("listen");
    // The name live is known to the model, so extraction goes on into the nested command and meets
    // the unknown name there. Neither the root nor live requires a subcommand, which lets a line
    // that stops at either of them match.
    vur::cmdline::CommandRef live_cmd = root.subcommand("live");
    live_cmd.subcommand("bogus");
}

// Matches `words` against the tree that `build` makes and hands the root of
// the match to `check`.
template <class Check> void with_match(void (*build)(vur::cmdline::Tree&), const Words& words, Check check) {
    // Declared ahead of the match, so it is destroyed after it; the match is made against this
    // tree, and formatting a matching error takes it too.
    vur::cmdline::Tree tree;
    build(tree);
    // The first word is the program's name, as in argv, so a list holding only "prog" stands for a
    // call without arguments.
    auto matched = vur::cmdline::match(tree, vur::cmdline::Words(std::span<const std::string_view>(words)));
    // A failed ASSERT returns from this helper only: check is then not run, but the calling test
    // carries on with its next statement.
    ASSERT_TRUE(matched) << render_parse_error(vur::cmdline::format(matched.error(), tree));
    // Kept as a named object because the checks take it by non-const reference, to which a
    // temporary would not bind.
    vur::cmdline::ArgMatches root = matched->root();
    check(root);
}

// An extraction refusal reads like a refusal of matching: its text, then
// the usage of the command read.
void expect_refusal(const vur::test::Outcome& outcome, Kind kind, std::string_view text, std::string_view usage) {
    // Returning here keeps an accepted outcome from being compared as if it held a refusal; its
    // rendered line is shown instead.
    ASSERT_FALSE(outcome.accepted) << outcome.line;
    EXPECT_EQ(outcome.kind, kind);
    // The whole message is compared, blank lines included. For text T and usage U it is "error:
    // T", an empty line, "Usage: U", another empty line, and the hint about --help.
    EXPECT_EQ(outcome.message, "error: " + std::string(text) + "\n\nUsage: " + std::string(usage) +
                                   "\n\nFor more information, try '--help'.");
}

TEST(ExtractCli, UnknownSubcommandLeavesCommandAbsent) {
    with_match(build_disagreeing, {"prog", "bogus"}, [](vur::cmdline::ArgMatches& m) {
        const auto cli = extracted_cli(m);
        ASSERT_TRUE(cli.accepted) << cli.line;
        EXPECT_FALSE(cli.has_command);
    });
    // Giving no subcommand ends in the same state as giving an unknown one, so the absence of a
    // command does not tell a caller which of the two happened.
    with_match(build_disagreeing, {"prog"}, [](vur::cmdline::ArgMatches& m) {
        const auto cli = extracted_cli(m);
        ASSERT_TRUE(cli.accepted) << cli.line;
        EXPECT_FALSE(cli.has_command);
    });
}

TEST(ExtractCli, PassesRefusalOfKnownSubcommandUnchanged) {
    with_match(build_disagreeing, {"prog", "setup"}, [](vur::cmdline::ArgMatches& m) {
        expect_refusal(extracted_cli(m), Kind::RequiredArgumentMissing,
                       "the following required argument was not provided: id", "prog setup [ID] [MODE]");
    });
}

// A word that names no command, or no word where one is required: refused
// by the extraction of either variant, also from inside vur live.
TEST(ExtractCommands, RefusesWhatNamesNoCommand) {
    constexpr std::string_view unknown = "the subcommand 'bogus' wasn't recognized";
    constexpr std::string_view missing = "a subcommand is required but one was not provided";
    constexpr std::string_view missing_live = missing;
    struct Row {
        Words words;
        vur::test::Outcome (*extract)(vur::cmdline::ArgMatches&);
        Kind kind;
        std::string_view text;
        std::string_view usage;
    };
    const Row rows[] = {
        {{"prog", "bogus"}, extracted_commands, Kind::UnrecognizedSubcommand, unknown, "prog [COMMAND]"},
        {{"prog", "bogus"}, extracted_live_commands, Kind::UnrecognizedSubcommand, unknown, "prog [COMMAND]"},
        // Inside live, without a name check first.
        {{"prog", "live", "bogus"}, extracted_commands, Kind::UnrecognizedSubcommand, unknown, "prog live [COMMAND]"},
        {{"prog"}, extracted_commands, Kind::SubcommandMissing, missing, "prog [COMMAND]"},
        {{"prog"}, extracted_live_commands, Kind::SubcommandMissing, missing, "prog [COMMAND]"},
        {{"prog", "live"}, extracted_commands, Kind::SubcommandMissing, missing_live, "prog live [COMMAND]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.words[row.words.size() - 1]) + (row.extract == extracted_commands ? " (commands)" : " (live)"));
        with_match(build_disagreeing, row.words,
                   [&row](vur::cmdline::ArgMatches& m) { expect_refusal(row.extract(m), row.kind, row.text, row.usage); });
    }
}

TEST(ExtractCommands, PlainFieldWithoutValue) {
    with_match(build_disagreeing, {"prog", "setup"}, [](vur::cmdline::ArgMatches& m) {
        expect_refusal(extracted_commands(m), Kind::RequiredArgumentMissing,
                       "the following required argument was not provided: id", "prog setup [ID] [MODE]");
    });
    // With a value the same tree extracts normally, the default filled in.
    with_match(build_disagreeing, {"prog", "setup", "x"}, [](vur::cmdline::ArgMatches& m) {
        const auto command = extracted_commands(m);
        ASSERT_TRUE(command.has_command) << command.line;
        EXPECT_EQ(command.rendering, R"(Setup { id: "x", mode: "listen" })");
    });
}

TEST(ExtractCommands, AliasReportedByOwnName) {
    // with_match takes a plain function pointer with exactly this signature; a lambda without
    // captures converts to one.
    auto build_vur = [](vur::cmdline::Tree& tree) { vur::cli::build_vur_command(tree); };
    with_match(build_vur, {"vur", "ask", "waffle"}, [](vur::cmdline::ArgMatches& m) {
        // The typed word was ask, but the match reports ring, the name the command was declared
        // under, and the rendering below is that of Ring.
        EXPECT_EQ(m.subcommand_name(), std::optional<std::string_view>("ring"));
        const auto command = extracted_commands(m);
        ASSERT_TRUE(command.has_command) << command.line;
        EXPECT_EQ(command.rendering, R"(Ring { target: "waffle", from: None })");
    });
}

// try_parse_args cannot produce an extraction refusal with this grammar, so
// one is made on a match of a disagreeing tree and shown as vur shows it:
// under the program's name as invoked, in any style.
TEST(ExtractCompletion, ErrorLayoutOfVur) {
    with_match(build_disagreeing, {"/usr/bin/vurx", "bogus"}, [](vur::cmdline::ArgMatches& m) {
        auto refused = vur::cli::extract_commands(m);
        ASSERT_FALSE(refused);
        refused.error().program = "/usr/bin/vurx";
        const ParseError plain = vur::cli::format_refusal(refused.error());
        EXPECT_EQ(plain.kind, Kind::UnrecognizedSubcommand);
        EXPECT_EQ(plain.message, "error: the subcommand 'bogus' wasn't recognized\n\nUsage: vurx [COMMAND]\n\n"
                                 "For more information, try '--help'.");
        const ParseError coloured = vur::cli::format_refusal(refused.error(), {.width = 40, .color = true});
        EXPECT_TRUE(coloured.message.starts_with("\x1b[1;31merror:\x1b[0m the subcommand '")) << coloured.message;
    });
    // Completed against a tree built again, a refusal about a subcommand
    // shows the usage of vur's command of that name, not of the command at
    // its place in the other tree.
    with_match(build_disagreeing, {"vur", "setup"}, [](vur::cmdline::ArgMatches& m) {
        auto refused = vur::cli::extract_commands(m);
        ASSERT_FALSE(refused);
        refused.error().program = "vur";
        const ParseError plain = vur::cli::format_refusal(refused.error());
        EXPECT_EQ(plain.kind, Kind::RequiredArgumentMissing);
        EXPECT_TRUE(plain.message.starts_with("error: the following required argument was not provided: id\n\n"
                                              "Usage: vur setup "))
            << plain.message;
    });
}

} // namespace

namespace {

// Every field of a node as one line, for comparing trees node by node.
void put(std::string& s, std::initializer_list<std::string_view> texts) {
    // The mark after each text keeps neighbours apart: "ab" and "c" give ab|c|, while "a" and "bc"
    // give a|bc|.
    for (std::string_view t : texts) (s += t) += '|';
}
void put(std::string& s, std::initializer_list<vur::cmdline::Index> indices) {
    // Numbers vary in length, so they need the separator as well: 1 and 12 would otherwise read
    // like 11 and 2.
    for (vur::cmdline::Index i : indices) (s += std::to_string(i)) += '|';
}
void put(std::string& s, std::initializer_list<bool> flags) {
    // One character per flag makes the position enough to identify it, so a single mark closes the
    // whole group.
    for (bool f : flags) s += f ? '1' : '0';
    s += '|';
}
void put(std::string& s, std::span<const std::string_view> ids) {
    // A comma follows every id, so an empty list, []|, differs from a list with one empty id,
    // [,]|.
    s += '[';
    for (std::string_view id : ids) (s += id) += ',';
    s += "]|";
}

std::string fields_of(const vur::cmdline::Tree& t, const vur::cmdline::CommandNode& n) {
    std::string s;
    const vur::cmdline::CommandSettings& more = t.settings(n);
    put(s, {n.name, n.about, n.version, more.long_about, more.after_help, more.long_flag});
    put(s, {vur::cmdline::Index{more.short_flag}, n.parent, n.first_arg, n.last_arg, n.help_arg, n.version_arg, n.first_sub, n.last_sub, n.next_sibling, n.help_sub, n.first_alias, n.last_alias,
            n.first_group, n.last_group});
    put(s, {n.hidden, n.subcommand_required, n.arg_required_else_help, n.external_subcommands, n.hidden_alone, n.no_help_flag, n.no_version_flag, n.no_help_subcommand});
    return s;
}
std::string fields_of(const vur::cmdline::Tree& t, const vur::cmdline::ArgNode& n) {
    std::string s;
    put(s, {n.id, n.long_name, t.layout(n).value_name, n.help, n.default_value, n.kind->name});
    put(s, {vur::cmdline::Index{n.short_name}});
    put(s, {t.values(n).env, t.values(n).terminator, t.layout(n).long_help, t.layout(n).help_heading});
    put(s, {vur::cmdline::Index{t.arity(n).min}, vur::cmdline::Index{t.arity(n).max}});
    put(s, n.conflicts);
    put(s, {n.next, static_cast<vur::cmdline::Index>(n.action)});
    put(s, {n.required, n.has_default, n.one_or_more, n.trailing, n.hidden});
    return s;
}
std::string fields_of(const vur::cmdline::GroupNode& n) {
    std::string s;
    put(s, {n.id});
    put(s, n.members);
    put(s, {n.next});
    put(s, {n.multiple, n.required});
    return s;
}
std::string fields_of(const vur::cmdline::AliasNode& n) {
    std::string s;
    put(s, {n.name});
    put(s, {n.next});
    put(s, {n.hidden});
    return s;
}

} // namespace

// The tree a parse uses refers to nodes made at compile time; they must be
// the nodes that building at run time makes, and changing such a tree must
// change a copy, never the constant (which would fault: it is read-only).
TEST(VurTree, ConstantImageIsTheBuiltTree) {
    vur::cmdline::Tree built;
    vur::cli::build_vur_command(built);
    const vur::cmdline::Tree image = vur::cli::make_vur_tree(nullptr);
    const auto size = built.size();
    ASSERT_EQ(image.size().commands, size.commands);
    ASSERT_EQ(image.size().args, size.args);
    ASSERT_EQ(image.size().groups, size.groups);
    ASSERT_EQ(image.size().aliases, size.aliases);
    ASSERT_EQ(image.size().values, size.values);
    ASSERT_EQ(image.size().layouts, size.layouts);
    ASSERT_EQ(image.size().settings, size.settings);
    for (vur::cmdline::Index i = 0; i < size.commands; ++i)
        EXPECT_EQ(fields_of(image, image.command(i)), fields_of(built, built.command(i))) << built.command(i).name;
    for (vur::cmdline::Index i = 0; i < size.args; ++i)
        EXPECT_EQ(fields_of(image, image.arg(i)), fields_of(built, built.arg(i))) << built.arg(i).id;
    for (vur::cmdline::Index i = 0; i < size.groups; ++i)
        EXPECT_EQ(fields_of(image.group(i)), fields_of(built.group(i))) << built.group(i).id;
    for (vur::cmdline::Index i = 0; i < size.aliases; ++i)
        EXPECT_EQ(fields_of(image.alias(i)), fields_of(built.alias(i))) << built.alias(i).name;
    EXPECT_TRUE(image.verified());
    EXPECT_FALSE(built.verified());
}

TEST(VurTree, ChangingTheImageTreeChangesACopy) {
    // Declared before the tree that allocates from it, so it outlives that tree. The size is only
    // that of the first block; the resource fetches more when the additions below need it.
    std::pmr::monotonic_buffer_resource memory(vur::cli::vur_tree_bytes());
    vur::cmdline::Tree changed = vur::cli::make_vur_tree(&memory);
    // Index 0 is the root command.
    vur::cmdline::CommandRef root(changed, 0);
    root.about("changed");
    root.subcommand("extra").about("added after");
    // Command 1 is already in the image, so this changes the links of an existing node, while
    // "extra" adds a new one; both ways of changing must leave the constant alone.
    vur::cmdline::CommandRef(changed, 1).arg("more").long_name("more");

    // Made after the changes, so anything written through to the shared nodes would show up in
    // this tree.
    const vur::cmdline::Tree fresh = vur::cli::make_vur_tree(nullptr);
    EXPECT_EQ(changed.command(0).about, "changed");
    EXPECT_EQ(fresh.command(0).about, vur::cli::program_about);
    EXPECT_EQ(changed.command_count(), fresh.command_count() + 1);
    // "more", and the help flag the new subcommand is given.
    EXPECT_EQ(changed.size().args, fresh.size().args + 2);
    // Each addition is looked up in both trees: found in the changed one, and answered with none
    // in the fresh one.
    EXPECT_NE(changed.find_subcommand(0, "extra"), vur::cmdline::none);
    EXPECT_EQ(fresh.find_subcommand(0, "extra"), vur::cmdline::none);
    EXPECT_NE(changed.find_arg(1, "more"), vur::cmdline::none);
    EXPECT_EQ(fresh.find_arg(1, "more"), vur::cmdline::none);
}
