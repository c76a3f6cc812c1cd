// Usage, help and refusals of trees a program builds at run time, possibly
// from texts it was handed (plugins, a configuration): requirements that
// form cycles or long chains, settings at their extremes, texts that could
// steer a terminal, and the environment help reads.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace {

using vur::cmdline::ParseErrorKind;
using vur::cmdline::Tree;

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The text of matching `words` against `tree`: the refusal as the user reads it.
std::string refusal_text(const Tree& tree, std::vector<std::string_view> words, ParseErrorKind expected) {
    auto m = vur::cmdline::match(tree, vur::cmdline::Words(words));
    if (m) {
        ADD_FAILURE() << "accepted";
        return {};
    }
    const vur::cmdline::ParseError e = vur::cmdline::format(m.error(), tree);
    EXPECT_EQ(e.kind, expected) << e.message;
    return e.message;
}

// Requirements that form a cycle: legal, and every text about the command
// (a refusal, its help, its manual page) is written.
struct Cycle {
    const char* name;
    void (*build)(Tree&);
    const char* usage; // the usage line
};

const Cycle cycles[] = {
    {"user and password go together, host needs the user",
     [](Tree& t) {
         auto root = t.root("login");
         root.arg("user").long_name("user").requires_arg("password");
         root.arg("password").long_name("password").requires_arg("user");
         root.arg("host").long_name("host").required().requires_arg("user");
     },
     "Usage: login [OPTIONS] --password <password> --user <user> --host <host>"},
    {"a required option needs one of two that need each other",
     [](Tree& t) {
         auto root = t.root("pack");
         root.arg("x").long_name("x").required().requires_arg("level");
         root.arg("level").long_name("level").requires_arg("jobs");
         root.arg("jobs").long_name("jobs").requires_arg("level");
     },
     "Usage: pack [OPTIONS] --jobs <jobs> --level <level> --x <x>"},
    {"an optional positional and an option that need each other",
     [](Tree& t) {
         auto root = t.root("copy");
         root.arg("from").required().requires_arg("to");
         root.arg("to").requires_arg("mode");
         root.arg("mode").long_name("mode").requires_arg("to");
     },
     "Usage: copy [OPTIONS] --mode <mode> <from> <to>"},
};

TEST(UsageRequirements, CyclesEndInEveryText) {
    for (const Cycle& c : cycles) {
        SCOPED_TRACE(c.name);
        Tree tree;
        c.build(tree);
        const std::string program(tree.command(0).name);
        const std::string refused = refusal_text(tree, {program}, ParseErrorKind::RequiredArgumentMissing);
        // A refusal's usage names what is in play, without [OPTIONS].
        std::string in_play = c.usage;
        in_play.erase(in_play.find(" [OPTIONS]"), 10);
        EXPECT_TRUE(has(refused, in_play)) << refused;
        const std::string help = refusal_text(tree, {program, "--help"}, ParseErrorKind::HelpRequested);
        EXPECT_TRUE(has(help, c.usage)) << help;
        const std::string page = vur::cmdline::manual_page(tree, {.name = program});
        EXPECT_TRUE(has(page, ".SH SYNOPSIS")) << page;
    }
}

// "chain": a0 required, each a<i> requiring a<i+1>, up to a<length>.
void chain_of(Tree& tree, int length) {
    auto root = tree.root("chain");
    std::vector<std::string> ids;
    for (int i = 0; i <= length; ++i) ids.push_back("a" + std::to_string(i));
    for (int i = 0; i <= length; ++i) {
        auto a = root.arg(ids[i]).long_name(ids[i]);
        if (i == 0) a.required();
        if (i < length) a.requires_arg(ids[i + 1]);
    }
}

// Each argument requires the next: the usage line lists the chain, the
// last one first, in time linear in its length and on a stack that does
// not grow with it.
TEST(UsageRequirements, LongChainRendersInLinearTime) {
    constexpr int length = 20000;
    Tree tree;
    chain_of(tree, length);
    const vur::cmdline::Context ctx{&tree, "chain", {}};
    const std::string usage = vur::cmdline::render_usage(ctx, 0);
    EXPECT_TRUE(usage.starts_with("chain [OPTIONS] --a20000 <a20000> --a19999 <a19999> --a19998")) << usage.substr(0, 80);
    EXPECT_TRUE(usage.ends_with("--a2 <a2> --a1 <a1> --a0 <a0>")) << usage.substr(usage.size() - 80);
    // Every argument once: a walk that revisited would repeat some.
    std::size_t shown = 0;
    for (std::size_t at = usage.find(" --a"); at != std::string::npos; at = usage.find(" --a", at + 1)) ++shown;
    EXPECT_EQ(shown, static_cast<std::size_t>(length + 1));
}

// Runs `work` on a thread whose stack is small: a walk whose depth grew
// with a chain of requirements would overflow it.
template <class Work> void on_small_stack(Work work) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
    pthread_t thread;
    const auto run = [](void* w) -> void* {
        (*static_cast<Work*>(w))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// The same chain refused, its help and its manual page: every walk keeps
// its own stack.
TEST(UsageRequirements, LongChainNeedsNoDeepStack) {
    constexpr int length = 20000;
    Tree tree;
    chain_of(tree, length);
    std::string refused, help, page;
    on_small_stack([&] {
        refused = refusal_text(tree, {"chain"}, ParseErrorKind::RequiredArgumentMissing);
        help = refusal_text(tree, {"chain", "--help"}, ParseErrorKind::HelpRequested);
        page = vur::cmdline::manual_page(tree, {.name = "chain"});
    });
    EXPECT_TRUE(has(refused, "not provided:\n  --a20000 <a20000>\n  --a19999 <a19999>\n")) << refused.substr(0, 200);
    EXPECT_TRUE(has(refused, "Usage: chain --a20000 <a20000> --a19999")) << refused.substr(0, 200);
    EXPECT_TRUE(has(help, "--a20000 <a20000>")) << help.substr(0, 200);
    EXPECT_TRUE(has(page, ".SH SYNOPSIS")) << page.substr(0, 200);
}

// A required group of many members: its usage names each once.
TEST(UsageRequirements, LargeGroupNamesEachMemberOnce) {
    constexpr int members = 20000;
    Tree tree;
    auto root = tree.root("pick");
    std::vector<std::string> ids;
    for (int i = 0; i < members; ++i) ids.push_back("m" + std::to_string(i));
    for (const std::string& id : ids) root.arg(id).long_name(id).flag();
    const std::vector<std::string_view> views(ids.begin(), ids.end());
    root.group("one").members(views).required();
    const vur::cmdline::Context ctx{&tree, "pick", {}};
    const std::string usage = vur::cmdline::render_usage(ctx, 0);
    EXPECT_TRUE(usage.starts_with("pick <--m0|--m1|--m2|")) << usage.substr(0, 80);
    EXPECT_TRUE(usage.ends_with("|--m19999>")) << usage.substr(usage.size() - 80);
}

// Display orders counted up from the highest there is stay there: the
// arguments past it share it and are listed by name, after the one before.
TEST(UsageSettings, DisplayOrderStopsAtTheLargest) {
    Tree tree;
    auto root = tree.root("tool").next_display_order(INT32_MAX - 1);
    root.arg("zulu").long_name("zulu").flag();
    root.arg("yankee").long_name("yankee").flag();
    root.arg("xray").long_name("xray").flag();
    EXPECT_EQ(tree.layout(tree.arg(tree.find_arg(0, "xray"))).display_order, INT32_MAX);
    const vur::cmdline::Context ctx{&tree, "tool", {}};
    const std::string help = vur::cmdline::render_help(ctx, 0);
    const std::size_t zulu = help.find("--zulu"), xray = help.find("--xray"), yankee = help.find("--yankee");
    EXPECT_LT(zulu, xray) << help;
    EXPECT_LT(xray, yankee) << help;
    EXPECT_NE(yankee, std::string::npos) << help;
}

// "No bound" has none: an option or a positional with num_args(1, open_count)
// takes every value, the 65,536th and beyond included.
TEST(UsageSettings, OpenCountHasNoBound) {
    constexpr std::size_t many = 70000;
    std::vector<std::string> values;
    for (std::size_t i = 0; i < many; ++i) values.push_back("v" + std::to_string(i));
    std::vector<std::string_view> words = {"tool", "--list"};
    words.insert(words.end(), values.begin(), values.end());
    for (const bool positional : {false, true}) {
        SCOPED_TRACE(positional ? "positional" : "option");
        Tree tree;
        auto root = tree.root("tool");
        if (positional) root.arg("list").num_args(1, vur::cmdline::open_count);
        else root.arg("list").long_name("list").num_args(1, vur::cmdline::open_count);
        // Where a value past a bound would go.
        if (positional) root.arg("after").long_name("after");
        else root.arg("after");
        std::vector<std::string_view> given = words;
        if (positional) given.erase(given.begin() + 1);
        auto m = vur::cmdline::match(tree, vur::cmdline::Words(given));
        ASSERT_TRUE(m) << vur::cmdline::format(m.error(), tree).message.substr(0, 200);
        std::size_t taken = 0;
        std::string_view last;
        for (std::string_view v : m->root().remove_many<vur::cmdline::Text>("list")) {
            ++taken;
            last = v;
        }
        EXPECT_EQ(taken, many);
        EXPECT_EQ(last, values.back());
        EXPECT_FALSE(m->root().remove_one<vur::cmdline::Text>("after").has_value());
    }
}

// One value name stands for many values: a usage line and a refusal show it
// as clap does for a few, and once with "..." for more.
TEST(UsageSettings, ManyValuesOneNameStayShort) {
    struct Row {
        std::uint16_t min, max;
        const char* usage;
    };
    const Row rows[] = {
        {3, 3, "tool --pair <a> <a> <a>"},
        {8, 8, "tool --pair <a> <a> <a> <a> <a> <a> <a> <a>"},
        {2, vur::cmdline::open_count, "tool --pair <a> <a>..."},
        {9, 9, "tool --pair <a>..."},
        {65534, 65534, "tool --pair <a>..."},
        {40000, vur::cmdline::open_count, "tool --pair <a>..."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.usage);
        Tree tree;
        tree.root("tool").arg("pair").long_name("pair").value_name("a").num_args(r.min, r.max).required();
        const vur::cmdline::Context ctx{&tree, "tool", {}};
        EXPECT_EQ(vur::cmdline::render_usage(ctx, 0), r.usage);
        const std::string refused = refusal_text(tree, {"tool", "--pair", "x"}, ParseErrorKind::ValueRejected);
        EXPECT_TRUE(has(refused, std::to_string(r.min) + " values required")) << refused;
        EXPECT_LT(refused.size(), 400u) << refused.substr(0, 400);
    }
}

TEST(UsageSettingsDeathTest, NoBoundIsNoMinimum) {
    Tree tree;
    tree.root("tool").arg("pair").long_name("pair").num_args(vur::cmdline::open_count);
    const std::vector<std::string_view> words = {"tool"};
    EXPECT_DEATH((void)vur::cmdline::match(tree, vur::cmdline::Words(words)), "a value count whose minimum is no bound");
}

// Help shows a variable's value from the environment the match read, as an
// outside text; not the process's own (a service answering for a client
// keeps its secrets), and none when there was no match.
TEST(UsageHelp, EnvironmentValuesFromTheMatch) {
    Tree tree;
    tree.root("svc").arg("token").long_name("token").env("USAGE_TEST_TOKEN");
    ::setenv("USAGE_TEST_TOKEN", "service-secret", 1);
    struct Row {
        const char* name;
        std::vector<std::string_view> entries;
        const char* shown;
    };
    const Row rows[] = {
        {"the caller's value", {"USAGE_TEST_TOKEN=client"}, "[env: USAGE_TEST_TOKEN=client]"},
        {"escaped", {"USAGE_TEST_TOKEN=a\x1b[2Jb\x07\u202e"}, "[env: USAGE_TEST_TOKEN=a\\u{1b}[2Jb\\u{7}\\u{202e}]"},
        {"not set there", {"OTHER=1"}, "[env: USAGE_TEST_TOKEN]"},
        {"set and empty", {"USAGE_TEST_TOKEN="}, "[env: USAGE_TEST_TOKEN=]"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const vur::cmdline::Environment env(r.entries);
        const std::vector<std::string_view> words = {"svc", "--help"};
        auto m = vur::cmdline::match(tree, vur::cmdline::Words(words), env);
        ASSERT_FALSE(m);
        const std::string help = vur::cmdline::format(m.error(), tree).message;
        EXPECT_TRUE(has(help, r.shown)) << help;
        EXPECT_FALSE(has(help, "service-secret")) << help;
    }
    const std::vector<std::string_view> words = {"svc", "--help"};
    auto own = vur::cmdline::match(tree, vur::cmdline::Words(words));
    ASSERT_FALSE(own);
    EXPECT_TRUE(has(vur::cmdline::format(own.error(), tree).message, "[env: USAGE_TEST_TOKEN=service-secret]"));
    ::unsetenv("USAGE_TEST_TOKEN");
    const vur::cmdline::Context ctx{&tree, "svc", {}};
    const std::string unmatched = vur::cmdline::render_help(ctx, 0);
    EXPECT_TRUE(has(unmatched, "[env: USAGE_TEST_TOKEN]")) << unmatched;
}

// Texts a program puts in a tree at run time (a plugin's names and helps)
// are shown escaped like outside text in help, usage, refusals and their
// tips: nothing in them reaches the terminal as a control. Line feeds of a
// help stay line feeds.
TEST(UsageHelp, RunTimeTextsAreEscaped) {
    constexpr std::string_view rlo = "\u202e", csi = "\xc2\x9b", esc = "\x1b", bel = "\x07";
    const std::string sub = "deploy" + std::string(rlo), name = "verbose" + std::string(csi);
    const std::string value = "fast" + std::string(rlo), heading = "Head" + std::string(esc) + "[2J";
    const std::string help = "Two lines" + std::string(bel) + "\nthe second", placeholder = "V" + std::string(rlo);
    const std::string version = "1.0" + std::string(esc);
    const std::vector<vur::cmdline::PossibleValue> possible = {vur::cmdline::PossibleValue(value)};
    Tree tree;
    auto root = tree.root("tool").version(version);
    root.arg("mode").long_name(name).help(help).value_name(placeholder).possible_values(possible).help_heading(heading);
    root.subcommand(sub).about(help);
    const auto clean = [&](const std::string& text) {
        for (std::string_view raw : {rlo, csi, esc, bel}) EXPECT_FALSE(has(text, raw)) << text;
    };
    struct Row {
        std::vector<std::string_view> words;
        ParseErrorKind kind;
        std::vector<std::string_view> shown;
    };
    const Row rows[] = {
        {{"tool", "--help"}, ParseErrorKind::HelpRequested,
         {"--verbose\\u{9b} <V\\u{202e}>", "Two lines\\u{7}\n", "Head\\u{1b}[2J:", "deploy\\u{202e}", "fast\\u{202e}"}},
        {{"tool", "deploy"}, ParseErrorKind::UnrecognizedSubcommand, {"similar subcommand exists: 'deploy\\u{202e}'"}},
        {{"tool", "--verbose", "x"}, ParseErrorKind::UnexpectedArgument, {"similar argument exists: '--verbose\\u{9b}'"}},
        {{"tool", "--verbose\xc2\x9b", "fast"}, ParseErrorKind::ValueRejected,
         {"for '--verbose\\u{9b} <V\\u{202e}>'", "[possible values: fast\\u{202e}]", "similar value exists: 'fast\\u{202e}'"}},
        {{"tool", "--version"}, ParseErrorKind::VersionRequested, {"tool 1.0\\u{1b}"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.words[1]);
        const std::string text = refusal_text(tree, r.words, r.kind);
        clean(text);
        for (std::string_view part : r.shown) EXPECT_TRUE(has(text, part)) << text;
    }
    const vur::cmdline::Context ctx{&tree, "tool", {}};
    clean(vur::cmdline::render_usage(ctx, tree.find_subcommand(0, sub)));
    EXPECT_EQ(vur::cmdline::render_usage(ctx, tree.find_subcommand(0, sub)), "tool deploy\\u{202e}");
}

// Rendering the long help asked for lays it out long, as clap's
// render_long_help does, even where --help shows the short one.
TEST(HelpForms, TheLongFormAskedForIsLaidOutLong) {
    Tree tree;
    tree.root("tool").arg("level").long_name("level").help("How much");
    const vur::cmdline::Context ctx{&tree, "tool", {}};
    EXPECT_TRUE(has(vur::cmdline::render_help(ctx, 0, vur::cmdline::HelpForm::Long),
                    "      --level <level>\n          How much\n"));
    EXPECT_TRUE(has(vur::cmdline::render_help(ctx, 0, vur::cmdline::HelpForm::Short), "      --level <level>  How much\n"));
    EXPECT_TRUE(has(refusal_text(tree, {"tool", "--help"}, ParseErrorKind::HelpRequested),
                    "      --level <level>  How much\n"));
}

} // namespace
