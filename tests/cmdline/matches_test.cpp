// Reading a match: each value once, where values came from, globals read at
// every level, and what a misread stops with.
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


// Runs argument lists through a tree of commands and checks what can be read back from the result.
// Matching yields either an error or matches, and a test reads those from the root down, taking
// the subcommand from one level to reach the next. Reading consumes: a second read of the same id
// at the same level finds nothing. The argument words are handed over as spans, so the vectors
// behind them are named locals that outlive the reads. Reading an id as the wrong kind, or one the
// level does not declare, ends the process, which the death tests check.
TEST(EngineReading, EachValueIsReadOnce) {
    std::vector<std::string> argv{"tool", "-v", "send", "alice", "box", "crate", "-t", "x", "--tag", "y"};
    vur::cmdline::Tree t;
    build(t);
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)));
    ASSERT_TRUE(m.has_value()) << m.error().message;
    auto root = m->root();
    EXPECT_EQ(root.remove_one<Flag>("verbose"), true);
    // A flag already taken reads as nothing, not as false, so a spent flag differs from one that
    // was left off, such as `all` below.
    EXPECT_EQ(root.remove_one<Flag>("verbose"), std::nullopt);
    // Nothing on the very first read: `config` was not on the line and has no default. An empty
    // result alone therefore does not tell an absent value from a spent one.
    EXPECT_EQ(root.remove_one<Path>("config"), std::nullopt);
    // Asking for the name only peeks. The subcommand can still be taken afterwards, and only that
    // makes the name disappear.
    EXPECT_EQ(root.subcommand_name(), "send");
    auto sub = root.remove_subcommand();
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(sub->name, "send");
    EXPECT_EQ(root.subcommand_name(), std::nullopt);
    EXPECT_FALSE(root.remove_subcommand().has_value());
    EXPECT_FALSE(root.has_external_values());

    auto send = sub->matches;
    EXPECT_EQ(send.remove_one<Text>("to"), "alice");
    EXPECT_EQ(send.remove_one<Text>("to"), std::nullopt);
    // The list holds `box` and `crate` and stops at `-t`, which starts an option.
    auto items = send.remove_many<Text>("items");
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(std::vector<std::string_view>(items.begin(), items.end()),
              (std::vector<std::string_view>{"box", "crate"}));
    EXPECT_TRUE(send.remove_many<Text>("items").empty());
    // Read straight from the call: the list is a value, nothing dangles.
    std::vector<std::string_view> tags;
    for (std::string_view tag : send.remove_many<Text>("tag")) tags.push_back(tag);
    EXPECT_EQ(tags, (std::vector<std::string_view>{"x", "y"}));
    // `count` is not on the line, so this is its default, and a default is used up by reading just
    // as a given value is.
    EXPECT_EQ(send.remove_one<U64>("count"), 500u);
    EXPECT_EQ(send.remove_one<U64>("count"), std::nullopt);
    // A flag left off still holds one value, false, whereas `reply-to` and `limit` below hold
    // none.
    EXPECT_EQ(send.remove_one<Flag>("all"), false);
    EXPECT_EQ(send.remove_one<Flag>("all"), std::nullopt);
    EXPECT_EQ(send.remove_one<Text>("reply-to"), std::nullopt);
    EXPECT_EQ(send.remove_one<U32>("limit"), std::nullopt);
    EXPECT_EQ(send.subcommand_name(), std::nullopt);
}


// Each occurrence's values stay apart for a reader that asks, a split
// value's pieces with the word's occurrence, with value settings or without.
TEST(EngineReading, ValuesTellWhichOccurrenceGaveThem) {
    vur::cmdline::Tree t;
    auto root = t.root("plot");
    // One occurrence takes one or more words, and a comma splits a word into further values, so `1
    // 2` and `3,4` both give two values from a single occurrence.
    root.arg("point").long_name("point").action(Action::Append).num_args(1, vur::cmdline::open_count).value_delimiter(',');
    root.arg("tag").long_name("tag").action(Action::Append);
    const std::vector<std::string> argv{"plot", "--point", "1", "2", "--tag", "a", "--point", "3,4", "--point=5", "--tag=b"};
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)));
    ASSERT_TRUE(m.has_value()) << m.error().message;
    const auto read = [&](std::string_view id) {
        std::string out;
        for (const auto& occurrence : m->root().remove_occurrences<Text>(id)) {
            out += '[';
            for (std::string_view v : occurrence) out += std::string(v) + ' ';
            // Each value leaves a space behind it, and the last one is overwritten by the bracket:
            // `[1 2 ` becomes `[1 2]`. This relies on an occurrence holding at least one value, or
            // the opening bracket would be overwritten instead.
            out.back() = ']';
        }
        return out;
    };
    EXPECT_EQ(read("point"), "[1 2][3 4][5]");
    EXPECT_EQ(read("tag"), "[a][b]");
}

TEST(EngineReading, GivenTellsExplicitFromDefault) {
    struct Case {
        std::vector<std::string> argv;
        bool count_given;
        std::uint64_t count;
    };
    // The second case gives the very number that is the default, so comparing values could not
    // tell it from the first; only a record of the source can.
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
        auto send = m->root().remove_subcommand()->matches;
        EXPECT_EQ(send.given("count"), c.count_given);
        EXPECT_TRUE(send.given("to"));
        // `all` would read as false here, yet having a value is not the same as being given.
        EXPECT_FALSE(send.given("all"));
        EXPECT_FALSE(send.given("reply-to"));
        // Asking whether `count` was given does not use it up, so its value is still there to
        // read.
        EXPECT_EQ(send.remove_one<U64>("count"), c.count);
    }
}


TEST(EngineDeathTest, MisreadValueStops) {
    // In this style the child process runs the test again from its start, so it builds its own
    // tree and matches before it reaches the fatal read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::string> argv{"tool", "send", "alice", "box"};
    vur::cmdline::Tree t;
    build(t);
    auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(argv)));
    ASSERT_TRUE(m.has_value());
    auto root = m->root();
    EXPECT_DEATH((void)root.remove_one<Text>("nope"), "undeclared argument id 'nope'");
    EXPECT_DEATH((void)root.given("nope"), "'nope'");
    // An id of a subcommand is not the root's.
    EXPECT_DEATH((void)root.remove_one<Text>("to"), "'to'");
    auto send = root.remove_subcommand()->matches;
    // The fatal reads happen in a child process, so `count` is still unread here in the parent and
    // can be tried again as another kind on the next line.
    EXPECT_DEATH((void)send.remove_one<Text>("count"), "reading as text what is declared as u64, the argument 'count'");
    // The width is part of the kind: 500 would fit in 32 bits, but a value declared as U64 is
    // still not readable as U32.
    EXPECT_DEATH((void)send.remove_one<U32>("count"), "'count'");
    EXPECT_DEATH((void)send.remove_one<Flag>("to"), "'to'");
    EXPECT_DEATH((void)send.remove_one<Path>("to"), "'to'");
}


// A global is one value along the path, whichever level gave it and
// whichever level reads it: levels that need it by none of their settings
// hold it only where it is given, and still read it, once each, as every
// other level does. `leaf` needs it by a requirement of its own.
TEST(EngineGlobals, OneValueAlongThePathReadAtEveryLevel) {
    vur::cmdline::Tree tree;
    auto root = tree.root("p");
    // The sources rank command line, then `P_G`, then the default, and the cases below set them
    // against each other.
    root.arg("g").long_name("g").short_name('g').global().env("P_G").default_value("dflt");
    root.arg("colour").long_name("colour").flag().global();
    auto mid = root.subcommand("mid");
    auto plain = mid.subcommand("plain");
    auto leaf = mid.subcommand("leaf");
    leaf.arg("x").long_name("x").flag().requires_arg("g");
    (void)plain;
    struct Case {
        vur::test::Words line;
        std::string_view env; // P_G's value, empty when unset
        std::string_view value;
        vur::cmdline::ValueSource source;
    };
    using enum vur::cmdline::ValueSource;
    // Where two levels give the global, the deeper one wins: with `--g top mid plain --g low` even
    // the root reads `low`. The last case also shows that a value from the environment meets the
    // requirement of `leaf`, though it does not count as given.
    const Case cases[] = {
        {{"p", "mid", "plain"}, "", "dflt", Default},
        {{"p", "--g", "top", "mid", "plain"}, "", "top", CommandLine},
        {{"p", "mid", "-g", "middle", "plain"}, "", "middle", CommandLine},
        {{"p", "--g", "top", "mid", "plain", "--g", "low"}, "", "low", CommandLine},
        {{"p", "mid", "--g=middle", "plain", "--g", "low"}, "", "low", CommandLine},
        {{"p", "mid", "plain"}, "env", "env", Environment},
        {{"p", "mid", "--g", "middle", "plain"}, "env", "middle", CommandLine},
        {{"p", "--g", "top", "mid", "leaf", "--x"}, "", "top", CommandLine},
        {{"p", "mid", "leaf", "--g", "low"}, "", "low", CommandLine},
        {{"p", "mid", "leaf", "--x"}, "env", "env", Environment},
    };
    for (const Case& c : cases) {
        // `entries` views this string and `env` is built over `entries`, so all three are declared
        // in this order and live until the reads of this case are done.
        std::string entry = "P_G=";
        entry += c.env;
        const std::array<std::string_view, 1> entries{entry};
        // An empty `c.env` passes no entries at all, because an entry `P_G=` would be a variable
        // set to an empty value, not an unset one.
        const vur::cmdline::Environment env(c.env.empty() ? std::span<const std::string_view>() : std::span(entries));
        auto m = vur::cmdline::match(tree, vur::cmdline::Words(std::span(c.line)), env);
        ASSERT_TRUE(m) << c.line[c.line.size() - 1];
        auto level = m->root();
        // Each line names three levels: the root, `mid`, and `plain` or `leaf`. The step down is
        // skipped at the last one, which has no subcommand to dereference.
        for (int depth = 0; depth < 3; ++depth) {
            EXPECT_EQ(level.value_source("g"), c.source) << depth;
            EXPECT_EQ(level.given("g"), c.source == CommandLine) << depth;
            EXPECT_EQ(level.remove_one<Text>("g"), c.value) << depth;
            // Used up at this level only: the next level down still reads the same value once.
            EXPECT_EQ(level.remove_one<Text>("g"), std::nullopt) << depth << ": read once";
            if (depth < 2) level = level.remove_subcommand()->matches;
        }
    }
    // A mistyped global is offered where it is inherited, as any name is.
    const vur::test::Words typo{"p", "mid", "plain", "--colur"};
    auto refused = vur::cmdline::match(tree, vur::cmdline::Words(std::span(typo)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().suggestion, "colour");
    const vur::test::Words lacking{"p", "mid", "leaf", "--x"};
    // With no entries in the environment only the default is left for `g`, and that does not
    // satisfy `leaf`, whose `--x` requires it.
    const vur::cmdline::Environment none(std::span<const std::string_view>{});
    EXPECT_FALSE(vur::cmdline::match(tree, vur::cmdline::Words(std::span(lacking)), none)) << "a default is not given";
}

} // namespace
