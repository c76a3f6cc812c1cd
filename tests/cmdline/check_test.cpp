// The tree check: an inconsistent tree stops the program before matching,
// find_defect returns the same, inherited names are checked at any depth.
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


// ---- defects: the program's own mistakes stop it -------------------------------

// Matching checks a tree that was not proven at compile time, in every build
// type: an inconsistent one stops the program, naming what is wrong.
constexpr void constant_grammar(vur::cmdline::Tree& t) { t.root("p").arg("twin").long_name("one"); }

// Every case hangs one inconsistency under a fresh root and expects match to end the process with
// text naming it. The blocks after the loop cover what the table cannot: a second root, a
// compile-time grammar changed at run time, and a sound tree that must get through.
TEST(EngineDeathTest, InconsistentTreeStopsBeforeMatching) {
    // The threadsafe style runs the test binary again for each death check and repeats this test
    // up to that statement, so everything before it must give the same result on a second run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Static storage lets the lambdas below name these arrays without capturing them; a lambda
    // with a capture would not convert to the plain function pointer Build.
    static constexpr std::string_view ghost_pair[] = {"real", "ghost"};
    static constexpr std::string_view phantom[] = {"phantom"};
    static constexpr std::string_view self[] = {"me"};
    using Build = void (*)(vur::cmdline::CommandRef);
    struct Case {
        Build build;
        // EXPECT_DEATH searches the error output for this as a regular expression, so part of the
        // message is enough, and a character such as '(' or '*' would need escaping.
        const char* defect;
    };
    // An argument given neither a long nor a short name is a positional, optional unless
    // required() is called. That is why 'req' after 'opt', 'after' following a list, and the flag
    // 'on' are defects of position.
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
             // Aliases and names of sibling subcommands share one set: 'deep' answers to "same",
             // which its sibling has as its name. The clash lies one level below the root, so the
             // check has to descend to find it.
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
    // Only the program's name, so no further word could be the reason for a stop.
    const std::vector<std::string_view> words{"p"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defect);
        // A new tree for each case, since a second root("p") on the same one would be a defect of
        // its own and hide the one under test.
        vur::cmdline::Tree t;
        // Building stays outside EXPECT_DEATH: declaring something inconsistent must not stop the
        // program, only matching against it may.
        c.build(t.root("p"));
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span(words))), c.defect);
    }
    {
        vur::cmdline::Tree t;
        t.root("p");
        t.root("q");
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span(words))), "a second root command 'q'");
    }
    {
        // A constant grammar is proven when compiled and carries no check;
        // changed at run time, it is checked again before its next match.
        vur::cmdline::Tree t = vur::cmdline::build_checked<constant_grammar>(nullptr);
        // The unchanged grammar has to match first; otherwise the stop below could not be put down
        // to the change.
        ASSERT_TRUE(vur::cmdline::match(t, vur::cmdline::Words(std::span(words))));
        // The grammar declares nothing but its root, so index 0 is that command. The new argument
        // repeats the id "twin" under another long name, which leaves the id as the only clash.
        vur::cmdline::CommandRef(t, 0).arg("twin").long_name("two");
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span(words))), "duplicate argument id 'twin'");
    }
    // A sound tree passes.
    vur::cmdline::Tree t;
    build(t);
    // No assertion is needed here: the call returning is the pass.
    vur::cmdline::check_tree(t);
}


// find_defect is the same check as the stop, returned instead: the first
// defect it names is the one the stop's message names, the program goes on,
// and a sound tree has none. A tree with two defects reports the first.
TEST(EngineDeathTest, FindDefectReturnsWhatTheStopNames) {
    // GoogleTest restores its flags after each test, so the style has to be set again here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static constexpr std::string_view ghost[] = {"ghost"};
    using Build = void (*)(vur::cmdline::CommandRef);
    struct Case {
        Build build;
        // An empty where does not mean the root: the 'x' case below sits in subcommand "s" and
        // still expects none. It is filled for a defect that a command gets by inheriting a
        // global.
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
             // Both defects name 'ghost', so only the what text shows which was reported: the
             // conflict comes before the group member.
             r.arg("real").long_name("real").conflicts_with_all(ghost);
             r.group("g").members(ghost);
         },
         "a conflict with an undeclared argument", "ghost"},
        // One that shows in a subcommand only, which it names.
        {[](vur::cmdline::CommandRef r) {
             // In the root both arguments exist and the relation holds. Subcommand "s" inherits
             // 'g' but not 'x', so the requirement points at nothing there, and "s" is the command
             // named.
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
        // Fatal, because the lines below dereference found.
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, (vur::cmdline::Defect{c.what, std::string(c.id), std::string(c.where)}));
        EXPECT_FALSE(t.verified()); // matching still checks it
        // The pattern is built from the returned defect, not from the table, which ties the two
        // reports together. The last case gives the what text followed by 'g' in command 's'.
        std::string stop = std::string(found->what) + " '" + found->id + "'";
        if (!found->where.empty()) stop += " in command '" + found->where + "'";
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span(words))), stop);
    }
    vur::cmdline::Tree t;
    build(t);
    EXPECT_EQ(vur::cmdline::find_defect(t), std::nullopt);
}


// The names a command inherits are checked against its own wherever the
// global comes from, however far above; a nearer command's own id hides
// the global, names and all.
TEST(EngineTree, InheritedNamesCheckedAtEveryDepth) {
    using Build = void (*)(vur::cmdline::CommandRef);
    struct Case {
        Build build;
        // An empty what marks a tree that must have no defect.
        std::string_view what, id, where = {};
    };
    // A long-name clash is reported by the name itself, a short-name clash by the id of the
    // command's own argument: 'b', not the inherited 'g'. In the last case, disabling the help
    // flag in "a" alone does not free "help" for a global declared in the root.
    const Case cases[] = {
        {[](vur::cmdline::CommandRef r) { r.arg("g").long_name("g").global(), r.subcommand("a").subcommand("b").arg("b").long_name("g"); },
         "duplicate long name", "g"},
        {[](vur::cmdline::CommandRef r) { r.arg("g").short_name('g').global(), r.subcommand("a").subcommand("b").arg("b").short_name('g'); },
         "duplicate short name of", "b"},
        {[](vur::cmdline::CommandRef r) { r.arg("g").long_name("g").global().alias("al"), r.subcommand("a").subcommand("b").arg("b").long_name("al"); },
         "duplicate long name", "al"},
        {[](vur::cmdline::CommandRef r) {
             // The argument 'g' of "a" replaces the root's global from there down, so "b" no
             // longer inherits the long name "g" and may use it. Without the redeclaration this
             // would be the first case again.
             r.arg("g").long_name("g").global();
             auto a = r.subcommand("a");
             a.arg("g").long_name("mine");
             a.subcommand("b").arg("b").long_name("g");
         },
         "", ""},
        {[](vur::cmdline::CommandRef r) {
             // Both "a" and "b" lack 'h', yet the expected command is "a", the nearer to the root.
             r.arg("g").long_name("g").global().conflicts_with("h");
             r.arg("h").long_name("h");
             r.subcommand("a").subcommand("b");
         },
         "a relation of a global argument to one not global, which its subcommands lack, argument", "g", "a"},
        {[](vur::cmdline::CommandRef r) { r.arg("g").short_name('s').global(), r.subcommand("a").subcommand(vur::cmdline::Command("b").short_flag('s')); },
         "a short flag of a subcommand that an argument has, argument", "g"},
        {[](vur::cmdline::CommandRef r) { r.arg("g").long_name("help").global().action(Action::SetTrue), r.subcommand("a").disable_help_flag(); },
         "a name of the generated help or version, which disable_help_flag or disable_version_flag frees, taken by", "g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vur::cmdline::Tree t;
        c.build(t.root("p"));
        const auto found = vur::cmdline::find_defect(t);
        if (c.what.empty()) {
            EXPECT_EQ(found, std::nullopt);
            // Skips the checks below, which need a defect to look at.
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, (vur::cmdline::Defect{c.what, std::string(c.id), std::string(c.where)}));
    }
}

} // namespace
