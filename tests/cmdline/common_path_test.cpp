// The common path (fast.hpp) against the full match: a small program of
// the test's own, declared with the typed layer, and a table of lines. A
// line the common path takes must come out exactly as the full match and
// extraction make it; the lines that need the full path must be declined,
// and the ordinary ones must not be, or the common path would be only a
// slower detour.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vur/cmdline/typed.hpp"

namespace {

namespace typed = vur::cmdline::typed;

struct Clone {
    std::string url;
    std::optional<std::string> dir;
    std::int64_t depth = 0;
    bool quiet = false;
    friend bool operator==(const Clone&, const Clone&) = default;
};
struct Commit {
    std::vector<std::string> message;
    bool all = false;
    bool amend = false;
    std::vector<std::string> paths;
    friend bool operator==(const Commit&, const Commit&) = default;
};
struct Exec {
    std::string program;
    std::vector<std::string> args;
    friend bool operator==(const Exec&, const Exec&) = default;
};
struct RemoteAdd {
    std::string name;
    std::string url;
    friend bool operator==(const RemoteAdd&, const RemoteAdd&) = default;
};
struct RemoteRemove {
    std::string name;
    friend bool operator==(const RemoteRemove&, const RemoteRemove&) = default;
};
struct Remote {
    std::variant<RemoteAdd, RemoteRemove> command;
    friend bool operator==(const Remote&, const Remote&) = default;
};
// A program whose last positional only "--" reaches: a setting that
// changes matching, which the common path leaves to the full one.
struct Launch {
    std::string program;
    std::vector<std::string> rest;
    friend bool operator==(const Launch&, const Launch&) = default;
};
struct Tool {
    bool verbose = false;
    std::optional<std::int64_t> offset;
    std::variant<Clone, Commit, Exec, Remote> command;
    friend bool operator==(const Tool&, const Tool&) = default;
};

} // namespace

template <> struct typed::Describe<Clone> : typed::Subcommand<"Clone"> {
    static constexpr typed::SubcommandText text{"Copy a repository"};
    static constexpr auto fields = typed::field_list(
        typed::positional<"url">(&Clone::url), typed::positional<"dir">(&Clone::dir),
        typed::option<"depth">(&Clone::depth, {.default_value = "1"}),
        typed::option<"quiet">(&Clone::quiet, {.short_name = 'q'}));
};
template <> struct typed::Describe<Commit> : typed::Subcommand<"Commit"> {
    static constexpr typed::SubcommandText text{"Record changes"};
    static constexpr auto fields = typed::field_list(
        typed::option<"message">(&Commit::message, {.short_name = 'm'}),
        typed::option<"all">(&Commit::all, {.short_name = 'a'}),
        typed::option<"amend">(&Commit::amend, {.conflicts_with = "all"}),
        typed::positional<"paths">(&Commit::paths));
};
template <> struct typed::Describe<Exec> : typed::Subcommand<"Exec"> {
    static constexpr typed::SubcommandText text{"Run a program"};
    static constexpr auto fields = typed::field_list(typed::positional<"program">(&Exec::program),
                                                     typed::positional<"args">(&Exec::args, {.trailing = true}));
};
template <> struct typed::Describe<RemoteAdd> : typed::Subcommand<"RemoteAdd", "add"> {
    static constexpr typed::SubcommandText text{"Add a remote"};
    static constexpr auto fields =
        typed::field_list(typed::positional<"name">(&RemoteAdd::name), typed::positional<"url">(&RemoteAdd::url));
};
template <> struct typed::Describe<RemoteRemove> : typed::Subcommand<"RemoteRemove", "remove"> {
    static constexpr typed::SubcommandText text{"Remove a remote", false, "rm"};
    static constexpr auto fields = typed::field_list(typed::positional<"name">(&RemoteRemove::name));
};
template <> struct typed::Describe<Remote> : typed::Subcommand<"Remote"> {
    static constexpr typed::SubcommandText text{"Manage remotes"};
    static constexpr auto fields = typed::field_list(typed::nested<"command">(&Remote::command));
};
template <> struct typed::Describe<Tool> : typed::Subcommand<"Tool", "tool"> {
    static constexpr typed::SubcommandText text{.about = "A tool", .version = "1.0"};
    static constexpr auto fields =
        typed::field_list(typed::option<"verbose">(&Tool::verbose, {.short_name = 'v'}),
                          typed::option<"offset">(&Tool::offset), typed::nested<"command">(&Tool::command));
};

template <> struct typed::Describe<Launch> : typed::Subcommand<"Launch", "launch"> {
    static constexpr typed::SubcommandText text{"Start a program"};
    static constexpr auto fields = typed::field_list(typed::positional<"program">(&Launch::program),
                                                     typed::positional<"rest">(&Launch::rest, {.last = true}));
};

namespace {

struct Row {
    std::vector<std::string> words; // after the program's name
    bool taken;                     // by the common path
};

std::string show(const std::vector<std::string>& words) {
    std::string out = "tool";
    for (const std::string& w : words) out += " [" + w + "]";
    return out;
}

TEST(CommonPath, AgreesWithTheFullMatch) {
    const std::vector<Row> rows = {
        // Taken: subcommands, positionals, options in every spelling, lists.
        {{"clone", "u"}, true},
        {{"clone", "u", "d", "--depth", "3", "-q"}, true},
        {{"clone", "u", "--depth=4"}, true},
        {{"clone", "u", "--depth", "-3"}, true}, // a number the kind takes, not an option
        {{"-v", "clone", "u"}, true},
        {{"--offset", "-5", "--verbose", "clone", "u"}, true},
        {{"--offset=7", "clone", "u"}, true},
        {{"commit", "-am", "fix", "a.txt", "b.txt"}, true}, // the option takes the words after its value
        {{"commit", "-mfix", "a.txt", "b.txt"}, true},
        {{"commit", "-m=fix", "a.txt"}, true},
        {{"commit", "-m", "a", "-m", "b", "--amend"}, true},
        {{"commit", "a.txt", "-a", "b.txt"}, true},
        {{"commit", "-", "a.txt"}, true},
        {{"commit"}, true},
        {{"exec", "ls", "x", "-la", "--color", "--", "y"}, true}, // trailing: every word after its first
        {{"remote", "add", "origin", "https://example.org"}, true},
        {{"remote", "rm", "origin"}, true},
        {{"clone", ""}, true},
        {{"clone", "caf\xc3\xa9"}, true},
        // Declined: each is the full path's, to refuse or to answer.
        {{}, false},
        {{"remote"}, false},
        {{"clone"}, false},
        {{"--help"}, false},
        {{"clone", "-h"}, false},
        {{"-V"}, false},
        {{"help", "clone"}, false},
        {{"clone", "u", "d", "e"}, false},
        {{"clone", "--depth", "x", "u"}, false},
        {{"clone", "u", "--depth"}, false},
        {{"clone", "u", "--depth", "--quiet"}, false},
        {{"clone", "u", "-q=x"}, false},
        {{"clone", "u", "--quiet=x"}, false},
        {{"clone", "u", "-q", "-q"}, false},
        {{"clone", "u", "--no-such"}, false},
        {{"clone", "u", "-x"}, false},
        {{"clone", "u", "--=x"}, false},
        {{"clone", "--", "u"}, false},
        {{"clone", "\xff"}, false},
        {{"commit", "--all", "--amend"}, false},
        {{"commit", "--amend", "-a"}, false},
        {{"cl", "u"}, false},
        {{"-5", "clone", "u"}, false},
        {{"--verbose=x", "clone", "u"}, false},
        {{"remote", "move", "x"}, false},
        {{"exec", "ls", "-la"}, false}, // an option before the trailing list begins
    };
    constexpr auto build = &typed::declare_program<Tool>;
    const vur::cmdline::Tree tree = typed::tree_of<Tool>();
    for (const Row& row : rows) {
        std::vector<std::string> words{"tool"};
        words.insert(words.end(), row.words.begin(), row.words.end());
        const vur::cmdline::Words view{std::span<const std::string>(words)};

        Tool common{};
        const bool taken = typed::read_common<build>(view, common);
        EXPECT_EQ(taken, row.taken) << show(row.words);

        auto matched = vur::cmdline::match(tree, view);
        if (!taken) continue;
        ASSERT_TRUE(matched) << show(row.words) << ": taken, but the full match refuses";
        vur::cmdline::ArgMatches root = matched->root();
        const auto full = typed::extract<Tool>(root);
        ASSERT_TRUE(full) << show(row.words);
        EXPECT_EQ(common, *full) << show(row.words);
        // parse, which takes the common path first, gives the same.
        EXPECT_EQ(typed::parse<Tool>(view), *full) << show(row.words);
    }
}

// What each field holds after a line the common path took, spelled out for
// a few lines: the agreement above would also hold if both paths were wrong.
TEST(CommonPath, FillsEveryField) {
    const auto read = [](std::vector<std::string> words) {
        words.insert(words.begin(), "tool");
        Tool out{};
        EXPECT_TRUE(typed::read_common<&typed::declare_program<Tool>>(
            vur::cmdline::Words(std::span<const std::string>(words)), out));
        return out;
    };
    EXPECT_EQ(read({"clone", "u"}), (Tool{false, {}, Clone{"u", {}, 1, false}}));
    EXPECT_EQ(read({"-v", "--offset", "-5", "clone", "u", "d", "-q", "--depth=-2"}),
              (Tool{true, -5, Clone{"u", "d", -2, true}}));
    EXPECT_EQ(read({"commit", "-am", "fix", "it", "x"}), (Tool{false, {}, Commit{{"fix", "it", "x"}, true, false, {}}}));
    EXPECT_EQ(read({"commit", "x", "-m", "a", "y", "-m", "b"}),
              (Tool{false, {}, Commit{{"a", "y", "b"}, false, false, {"x"}}}));
    EXPECT_EQ(read({"exec", "ls", "a", "-l", "--", "x"}), (Tool{false, {}, Exec{"ls", {"a", "-l", "--", "x"}}}));
    EXPECT_EQ(read({"remote", "rm", "o"}), (Tool{false, {}, Remote{RemoteRemove{"o"}}}));
}

// Several defaults are value settings the common path does not fill: a
// command that has them is the full path's; a list of one default is a
// plain default, its own.
constexpr std::string_view two_addresses[] = {"127.0.0.1", "::1"};
constexpr std::string_view one_port[] = {"80"};
struct Two : typed::Subcommand<"Two", "two"> {
    std::vector<std::string> address;
    static constexpr auto fields = typed::field_list(typed::option<&Two::address>({.default_values = two_addresses}));
};
struct One : typed::Subcommand<"One", "one"> {
    std::string port;
    static constexpr auto fields = typed::field_list(typed::option<&One::port>({.default_values = one_port}));
};

TEST(CommonPath, DeclinesSeveralDefaults) {
    const std::vector<std::string> words{"prog"};
    const vur::cmdline::Words view{std::span<const std::string>(words)};
    Two two{};
    EXPECT_FALSE(typed::read_common<&typed::declare_program<Two>>(view, two));
    EXPECT_EQ(typed::parse<Two>(view)->address, (std::vector<std::string>{"127.0.0.1", "::1"}));
    One one{};
    EXPECT_TRUE(typed::read_common<&typed::declare_program<One>>(view, one));
    EXPECT_EQ(one.port, "80");
}

// The common path reads a cluster byte by byte: a command with a short name
// past ASCII is the full path's, every line of it, ASCII ones too.
struct Accents : typed::Subcommand<"Accents", "accents"> {
    bool acute = false, quiet = false;
    std::optional<std::string> name;
    static constexpr auto fields = typed::field_list(typed::option<&Accents::acute>({.short_name = U'\u00e9'}),
                                                     typed::option<&Accents::quiet>({.short_name = 'q'}),
                                                     typed::option<&Accents::name>({.short_name = U'\u00f1'}));
};

TEST(CommonPath, DeclinesAShortPastAscii) {
    const struct {
        std::vector<std::string> words;
        bool acute, quiet;
        std::string_view name;
    } rows[] = {
        {{"-q"}, false, true, ""},
        {{"-q\u00e9"}, true, true, ""},
        {{"-\u00e9\u00f1x"}, true, false, "x"},
        {{"-\u00f1", "\u00e9"}, false, false, "\u00e9"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> words{"accents"};
        words.insert(words.end(), row.words.begin(), row.words.end());
        const vur::cmdline::Words view{std::span<const std::string>(words)};
        Accents common{};
        EXPECT_FALSE(typed::read_common<&typed::declare_program<Accents>>(view, common)) << show(row.words);
        const auto read = typed::parse<Accents>(view);
        ASSERT_TRUE(read) << show(row.words);
        EXPECT_EQ(read->acute, row.acute) << show(row.words);
        EXPECT_EQ(read->quiet, row.quiet) << show(row.words);
        EXPECT_EQ(read->name.value_or(""), row.name) << show(row.words);
    }
}

TEST(CommonPath, DeclinesALastPositional) {
    const auto run = [](std::vector<std::string> words) {
        words.insert(words.begin(), "launch");
        const vur::cmdline::Words view{std::span<const std::string>(words)};
        Launch common{};
        EXPECT_FALSE(typed::read_common<&typed::declare_program<Launch>>(view, common));
        return typed::parse<Launch>(view);
    };
    EXPECT_EQ(run({"ls"}), (Launch{"ls", {}}));
    EXPECT_EQ(run({"ls", "--", "-l", "x"}), (Launch{"ls", {"-l", "x"}}));
    EXPECT_FALSE(run({"ls", "x"})); // before "--", no word is the last positional's
}

} // namespace
