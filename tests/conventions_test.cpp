// The conventions a user of the common command-line parsers expects, one row
// each: a small tree, an argument vector, and what must come of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/error.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/match.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace {

using vur::cmdline::Arg;
using vur::cmdline::Flag;
using vur::cmdline::Group;
using vur::cmdline::Text;
using vur::cmdline::Tree;
using Kind = vur::cmdline::ParseErrorKind;
using Build = void (*)(Tree&);

// ---- the trees ------------------------------------------------------------------

// parent <TARGET> <ARGS> [COMMAND], version 1.0; its subcommands need nothing
// of their own (test), a word (deep), or help when given nothing (setup).
constexpr Build parent = [](Tree& t) {
    auto root = t.root("parent");
    root.version("1.0");
    root.arg(Arg("target").value_name("TARGET").required());
    root.arg(Arg("args").value_name("ARGS").required());
    root.subcommand("test").about("Run the tests").arg(Arg("quick").long_name("quick").flag());
    root.subcommand("deep").arg(Arg("x").value_name("X").required());
    // With no value_name the id itself shows in the usage, which is why the row for an empty setup
    // expects "[name]" there.
    root.subcommand("setup").arg_required_else_help().arg(Arg("name"));
};

// At namespace scope so that the row's lambda can name it without a capture; only a captureless
// lambda converts to Build.
constexpr std::string_view self_only[] = {"me"};

// ---- the rows -------------------------------------------------------------------

enum class Is : std::uint8_t { Accepted, Refused, Defect };
// The kind counts only for Refused. Accepted and Defect leave it value-initialised, and the checks
// don't read it for them.
struct Outcome {
    Is is;
    Kind kind{};
};
constexpr Outcome accepted{Is::Accepted};
constexpr Outcome defect{Is::Defect};
constexpr Outcome refused(Kind kind) { return {Is::Refused, kind}; }

// A row is a plain aggregate: absent and whole come last with defaults, so a row that sets whole
// has to spell out absent as {} first.
struct Case {
    std::string_view convention; // what a user expects
    Build tree;
    std::string_view line;       // the words, the program's name first, between single spaces
    Outcome outcome;
    // Accepted: what the match holds (see dump). Refused: a part of the
    // message, or all of it when `whole`. Defect: a part of the report.
    std::string_view text;
    std::string_view absent = {}; // nowhere in the message
    bool whole = false;
};

constexpr Case cases[] = {
    // Help and version win over what a command passed through lacks.
    {"help below a parent missing its arguments", parent, "parent test --help", refused(Kind::HelpRequested),
     "Run the tests\n\nUsage: parent test [OPTIONS]\n\nOptions:\n      --quick\n  -h, --help   Print help", {}, true},
    {"short help there too", parent, "parent test -h", refused(Kind::HelpRequested), "Usage: parent test [OPTIONS]"},
    {"help after the subcommand's own words", parent, "parent deep x --help", refused(Kind::HelpRequested),
     "Usage: parent deep <X>"},
    {"the help subcommand", parent, "parent help test", refused(Kind::HelpRequested), "Usage: parent test"},
    {"help on an empty subcommand", parent, "parent setup", refused(Kind::HelpOnEmptyCommand),
     "Usage: parent setup [name]"},
    {"version before the subcommand", parent, "parent -V test", refused(Kind::VersionRequested), "parent 1.0"},
    {"version is the root's", parent, "parent test --version", refused(Kind::UnexpectedArgument),
     "unexpected argument '--version' found"},
    {"the parent's arguments still needed", parent, "parent test", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <TARGET>\n  <ARGS>\n\n"
     "Usage: parent <TARGET> <ARGS> [COMMAND]\n\nFor more information, try '--help'.",
     {}, true},
    {"the parent's arguments given", parent, "parent a b test --quick", accepted, "target=a args=b [test] quick"},
    {"a word wrong in the subcommand, then what the parent lacks", parent, "parent test --bogus",
     refused(Kind::UnexpectedArgument), "Usage: parent test [OPTIONS]"},
    {"what the innermost command lacks first", parent, "parent deep", refused(Kind::RequiredArgumentMissing),
     "required arguments were not provided:\n  <X>\n\nUsage: parent deep <X>\n", "TARGET"},

    // Mistakes in a tree are the program's: it stops before matching.
    {"a long name with its dashes", [](Tree& t) { t.root("p").arg(Arg("file").long_name("--file")); }, "p", defect,
     "a long name written with its dashes, argument 'file'"},
    {"an argument in conflict with itself",
     [](Tree& t) { t.root("p").arg(Arg("me").long_name("me").conflicts_with_all(self_only)); }, "p", defect,
     "an argument that conflicts with itself 'me'"},
    {"a positional flag", [](Tree& t) { t.root("p").arg(Arg("on").flag()); }, "p", defect,
     "a positional of flag kind 'on'"},
    {"required and defaulted", [](Tree& t) { t.root("p").arg(Arg("x").long_name("x").required().default_value("1")); },
     "p", defect, "an argument both required and defaulted 'x'"},
    {"a subcommand named help", [](Tree& t) { t.root("p").subcommand("help"); }, "p", defect,
     "a subcommand named like the built-in help 'help'"},
};

// ---- checking -------------------------------------------------------------------

std::vector<std::string_view> words_of(std::string_view line) {
    // The words are views into the text of line, which must outlive them. Two spaces in a row
    // would give an empty word, and an empty line gives one empty word rather than none.
    std::vector<std::string_view> words;
    for (std::size_t at = 0;;) {
        const std::size_t space = line.find(' ', at);
        // For "parent test" the first turn finds the space at 6 and takes substr(0, 6); the second
        // starts at 7 and finds none. The count npos - 7 is still far past the end, so substr
        // clips it to "test".
        words.push_back(line.substr(at, space - at));
        if (space == std::string_view::npos) return words;
        at = space + 1;
    }
}

// What a match holds, command by command: "id" for a flag given, "id=value"
// or "id=[a,b]" for values, "[name]" for a subcommand and "[name external]"
// for an external one, followed by its words.
std::string dump(vur::cmdline::Matches& m) {
    // Takes the match by mutable reference because it reads by removing. Two cursors go down
    // together: level holds the values of the current command and command is its index in the
    // tree, 0 being the root.
    const Tree& t = m.tree();
    std::string out;
    auto put = [&](std::string_view token) {
        if (!out.empty()) out += ' ';
        out += token;
    };
    vur::cmdline::ArgMatches level = m.root();
    vur::cmdline::Index command = 0;
    for (;;) {
        t.for_each_arg(command, [&](vur::cmdline::Index, const vur::cmdline::ArgNode& a) {
            if (a.kind->flag) {
                // A flag that was not given leaves no token. Since accepted rows compare the whole
                // dump, a flag set by mistake shows up as a difference.
                if (level.remove_one<Flag>(a.id).value_or(false)) put(a.id);
                return;
            }
            const auto values = level.remove_many<Text>(a.id);
            if (!values) return;
            std::string token(a.id);
            token += '=';
            if (values->size() > 1) token += '[';
            // Every value brings a comma and the last one is dropped afterwards: a and b go from
            // "id=[a,b," to "id=[a,b" and then get the bracket. With no values the token still
            // ends in '=', and there is no comma to drop.
            for (std::string_view v : *values) token += std::string(v) + ',';
            if (!token.ends_with('=')) token.pop_back();
            if (values->size() > 1) token += ']';
            put(token);
        });
        // Taken after the arguments of this level, so the parent's tokens stand before the
        // subcommand's, as in "target=a args=b [test] quick".
        auto sub = level.remove_subcommand();
        if (!sub) return out;
        // The words of an external subcommand are listed as they are and end the walk, before its
        // name would be looked up in the tree.
        if (sub->matches.has_external_values()) {
            put("[" + std::string(sub->name) + " external]");
            const auto words = sub->matches.remove_external_values();
            for (std::string_view w : *words) put(w);
            return out;
        }
        // Must move in step with level below; otherwise the ids of one command would be asked of
        // another command's match.
        command = t.find_subcommand(command, sub->name);
        put("[" + std::string(sub->name) + "]");
        level = sub->matches;
    }
}

// Checks one Accepted or Refused row. A failed ASSERT returns from this function only, so the
// caller's loop still goes on to the next row.
void check(const Case& c) {
    SCOPED_TRACE(std::string(c.convention) + ": " + std::string(c.line));
    Tree t;
    c.tree(t);
    // Kept in a named vector because the span handed to Words refers to its storage.
    const std::vector<std::string_view> words = words_of(c.line);
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    if (c.outcome.is == Is::Accepted) {
        ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
        EXPECT_EQ(dump(*m), c.text);
        return;
    }
    // The dump is evaluated only when the assertion fails, which is when there is a match to
    // dereference.
    ASSERT_FALSE(m.has_value()) << "accepted as: " << dump(*m);
    const vur::cmdline::ParseError e = vur::cmdline::format(m.error(), t);
    EXPECT_EQ(to_string(e.kind), to_string(c.outcome.kind)) << e.message;
    if (c.whole) {
        EXPECT_EQ(e.message, c.text);
    } else {
        EXPECT_NE(e.message.find(c.text), std::string::npos) << e.message;
    }
    // An empty absent means no check; searching for an empty string succeeds at position 0 and
    // would fail the row.
    if (!c.absent.empty()) {
        EXPECT_EQ(e.message.find(c.absent), std::string::npos) << e.message;
    }
}

TEST(Conventions, EachRowAsAUserExpects) {
    for (const Case& c : cases)
        if (c.outcome.is != Is::Defect) check(c);
}

TEST(ConventionsDeathTest, TreeMistakesStopTheProgram) {
    // In this style each death test runs the test binary afresh up to the statement expected to
    // die, instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        if (c.outcome.is != Is::Defect) continue;
        SCOPED_TRACE(c.convention);
        Tree t;
        // Built outside EXPECT_DEATH, so the building itself has to survive the mistake; it is
        // match that must end the process.
        c.tree(t);
        const std::vector<std::string_view> words = words_of(c.line);
        // The text is used here as a regular expression searched for in the child's stderr, not as
        // a plain substring as in check. A new Defect row with characters such as parentheses or
        // dots would need them escaped.
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words))),
                     std::string(c.text));
    }
}

} // namespace
