// The typed layer as clap's derive names, nests and updates: the case a
// variant names its subcommands in and an enum its values in, environment
// names from members, a subcommand inside a flattened struct, a second
// line that takes the environment's values, an alternative for external
// subcommands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/typed.hpp"

namespace {

namespace cl = vur::cmdline;
namespace typed = vur::cmdline::typed;
using Kind = cl::ParseErrorKind;

std::string show(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}
template <class Root> std::string help_of(std::string_view path = {}) {
    const cl::Tree tree = typed::tree_of<Root>();
    const cl::Context context{&tree, "prog", {}};
    return cl::render_help(context, path.empty() ? 0 : tree.find_subcommand(0, path));
}
template <class Root> std::string refusal_of(const std::vector<std::string>& words) {
    const auto parsed = typed::parse<Root>(cl::Words(words));
    return parsed ? "accepted" : cl::format(parsed.error(), typed::tree_of<Root>()).message;
}

// ---- the case of subcommand names ----------------------------------------------

namespace verbs {
struct SessionResume : typed::Subcommand<> {
    bool dry_run = false;
    static constexpr auto fields = typed::field_list(typed::option<&SessionResume::dry_run>());
};
struct HTTPGet : typed::Subcommand<"HTTPGet"> {};  // the name shown, the command's name derived from it
struct Stop : typed::Subcommand<"Stop", "halt"> {}; // a name given is taken as it is
} // namespace verbs

// A root of alternatives that names them in the case `C`.
template <typed::Case C>
struct Verbs : typed::Subcommand<"Verbs", "verbs">, std::variant<verbs::SessionResume, verbs::HTTPGet, verbs::Stop> {
    using variant::variant;
    static constexpr typed::Case rename_all = C;
};

} // namespace

template <typed::Case C> struct std::variant_size<Verbs<C>> : std::integral_constant<std::size_t, 3> {};
template <std::size_t I, typed::Case C>
struct std::variant_alternative<I, Verbs<C>>
    : std::variant_alternative<I, std::variant<verbs::SessionResume, verbs::HTTPGet, verbs::Stop>> {};

namespace {

// The names of the root's subcommands, the generated `help` left out.
template <class Root> std::vector<std::string> subcommand_names() {
    const cl::Tree tree = typed::tree_of<Root>();
    std::vector<std::string> names;
    tree.for_each_sub(0, [&](cl::Index, const cl::CommandNode& c) {
        if (c.role == cl::CommandRole::Run) names.emplace_back(c.name);
    });
    return names;
}

TEST(TypedDerive, RenameAllNamesTheSubcommands) {
    using Names = std::vector<std::string>;
    using C = typed::Case;
    EXPECT_EQ(subcommand_names<Verbs<C::Kebab>>(), (Names{"session-resume", "http-get", "halt"}));
    EXPECT_EQ(subcommand_names<Verbs<C::Snake>>(), (Names{"session_resume", "http_get", "halt"}));
    EXPECT_EQ(subcommand_names<Verbs<C::ScreamingSnake>>(), (Names{"SESSION_RESUME", "HTTP_GET", "halt"}));
    EXPECT_EQ(subcommand_names<Verbs<C::Camel>>(), (Names{"sessionResume", "httpGet", "halt"}));
    EXPECT_EQ(subcommand_names<Verbs<C::Pascal>>(), (Names{"SessionResume", "HttpGet", "halt"}));
    EXPECT_EQ(subcommand_names<Verbs<C::Lower>>(), (Names{"sessionresume", "httpget", "halt"}));
    EXPECT_EQ(subcommand_names<Verbs<C::Upper>>(), (Names{"SESSIONRESUME", "HTTPGET", "halt"}));
    EXPECT_EQ(subcommand_names<Verbs<C::Verbatim>>(), (Names{"SessionResume", "HTTPGet", "halt"}));

    // Read back by the names the tree holds, on either path; the variant's
    // case names its alternatives only, not their fields.
    using Snake = Verbs<C::Snake>;
    for (const char* end : {"", "--"}) {
        std::vector<std::string> words{"verbs", "session_resume", "--dry-run"};
        if (*end != 0) words.emplace_back(end);
        SCOPED_TRACE(show(words));
        const auto parsed = typed::parse<Snake>(cl::Words(words));
        ASSERT_TRUE(parsed) << refusal_of<Snake>(words);
        EXPECT_TRUE(std::get<verbs::SessionResume>(*parsed).dry_run);
    }
    EXPECT_NE(refusal_of<Snake>({"verbs", "session-resume"}).find("unrecognized subcommand 'session-resume'"),
              std::string::npos);
    // update_from finds the alternative held by its renamed name.
    Snake held = verbs::SessionResume{};
    const std::vector<std::string> again{"verbs", "session_resume", "--dry-run"};
    ASSERT_FALSE(typed::update_from(held, cl::Words(again)));
    EXPECT_TRUE(std::get<verbs::SessionResume>(held).dry_run);
}

// A nested variant takes its case from a description of the variant type
// that says nothing else.
namespace shell {
using Verb = std::variant<verbs::SessionResume, verbs::Stop>;
struct Shell : typed::Subcommand<"Shell", "shell"> {
    Verb verb;
    static constexpr auto fields = typed::field_list(typed::nested<&Shell::verb>());
};
} // namespace shell

} // namespace

template <> struct typed::Describe<shell::Verb> {
    static constexpr auto rename_all = typed::Case::ScreamingSnake;
};

namespace {

TEST(TypedDerive, RenameAllOfANestedVariant) {
    EXPECT_EQ(subcommand_names<shell::Shell>(), (std::vector<std::string>{"SESSION_RESUME", "halt"}));
    const std::vector<std::string> words{"shell", "SESSION_RESUME"};
    const auto parsed = typed::parse<shell::Shell>(cl::Words(words));
    ASSERT_TRUE(parsed) << refusal_of<shell::Shell>(words);
    EXPECT_TRUE(std::holds_alternative<verbs::SessionResume>(parsed->verb));
    EXPECT_NE(help_of<shell::Shell>().find("  SESSION_RESUME\n"), std::string::npos) << help_of<shell::Shell>();
}

// ---- the case of an enum's values ------------------------------------------------

enum class Shade : unsigned char { DarkRed, HTTPBlue, Plain };
enum class Level : unsigned char { LowLevel, High };

} // namespace

template <> inline constexpr auto vur::cmdline::value_enum_case<Shade> = vur::cmdline::Case::Snake;
template <> inline constexpr auto vur::cmdline::value_enum_case<Level> = vur::cmdline::Case::ScreamingSnake;
template <> inline constexpr std::string_view vur::cmdline::value_enum_name<Shade::Plain> = "none";

namespace {

struct Paint : typed::Subcommand<"Paint", "paint"> {
    Shade shade = Shade::DarkRed;
    Level level = Level::LowLevel;
    static constexpr auto fields = typed::field_list(
        typed::option<&Paint::shade, typed::ValueEnum<Shade::DarkRed, Shade::HTTPBlue, Shade::Plain>>(
            {.default_from_initializer = true}),
        typed::option<&Paint::level, typed::ValueEnum<Level::LowLevel, Level::High>>({.default_value = "HIGH"}));
};

TEST(TypedDerive, RenameAllNamesAnEnumsValues) {
    const struct {
        std::vector<std::string> words;
        Shade shade;
        Level level;
    } cases[] = {
        {{}, Shade::DarkRed, Level::High},
        {{"--shade", "http_blue", "--level", "LOW_LEVEL"}, Shade::HTTPBlue, Level::LowLevel},
        {{"--shade=none"}, Shade::Plain, Level::High},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), "paint");
        SCOPED_TRACE(show(words));
        const auto parsed = typed::parse<Paint>(cl::Words(words));
        ASSERT_TRUE(parsed) << refusal_of<Paint>(words);
        EXPECT_EQ(parsed->shade, c.shade);
        EXPECT_EQ(parsed->level, c.level);
    }
    // The enum's own name in kebab case is no longer one, nor is a value
    // named by a name of its own.
    for (const char* word : {"http-blue", "plain"})
        EXPECT_NE(refusal_of<Paint>({"paint", "--shade", word})
                      .find("[possible values: dark_red, http_blue, none]"),
                  std::string::npos)
            << word;
    EXPECT_NE(help_of<Paint>().find("--shade <SHADE>  [default: dark_red] [possible values: dark_red, http_blue, none]"),
              std::string::npos)
        << help_of<Paint>();
}

// ---- environment variables named after their fields ------------------------------

// Fields that take their variables from their ids, in the case `C` (or in
// screaming snake case, clap's default, when the struct names none).
template <typed::Case C> struct Env : typed::Subcommand<"Env", "env"> {
    static constexpr typed::Case rename_all_env = C;
    std::optional<std::string> dry_run, VURTestProxy;
    static constexpr auto fields =
        typed::field_list(typed::option<&Env::dry_run>({.env_from_id = true}),
                          typed::option<"VURTestProxy">(&Env::VURTestProxy, {.env_from_id = true}));
};
struct Plain : typed::Subcommand<"Plain", "plain"> {
    std::optional<std::string> dry_run;
    static constexpr auto fields = typed::field_list(typed::option<&Plain::dry_run>({.env_from_id = true}));
};

// The variable help names for each field, from the help's `[env: NAME]`.
template <class Root> std::vector<std::string> env_names() {
    const std::string help = help_of<Root>();
    std::vector<std::string> names;
    for (std::size_t at = help.find("[env: "); at != std::string::npos; at = help.find("[env: ", at + 1))
        names.push_back(help.substr(at + 6, help.find(']', at) - at - 6));
    return names;
}

TEST(TypedDerive, RenameAllEnvNamesTheVariables) {
    using Names = std::vector<std::string>;
    using C = typed::Case;
    // Help shows a variable's value when it is set.
    for (const char* name : {"DRY_RUN", "VUR_TEST_PROXY"}) ::unsetenv(name);
    EXPECT_EQ(env_names<Plain>(), (Names{"DRY_RUN"}));
    EXPECT_EQ(env_names<Env<C::ScreamingSnake>>(), (Names{"DRY_RUN", "VUR_TEST_PROXY"}));
    EXPECT_EQ(env_names<Env<C::Kebab>>(), (Names{"dry-run", "vur-test-proxy"}));
    EXPECT_EQ(env_names<Env<C::Snake>>(), (Names{"dry_run", "vur_test_proxy"}));
    EXPECT_EQ(env_names<Env<C::Camel>>(), (Names{"dryRun", "vurTestProxy"}));
    EXPECT_EQ(env_names<Env<C::Pascal>>(), (Names{"DryRun", "VurTestProxy"}));
    EXPECT_EQ(env_names<Env<C::Lower>>(), (Names{"dry_run", "vurtestproxy"}));
    EXPECT_EQ(env_names<Env<C::Upper>>(), (Names{"DRY_RUN", "VURTESTPROXY"}));
    EXPECT_EQ(env_names<Env<C::Verbatim>>(), (Names{"dry_run", "VURTestProxy"}));

    // The variable gives the value, the line wins over it.
    ::setenv("VUR_TEST_PROXY", "from-env", 1);
    const std::vector<std::string> bare{"env"}, given{"env", "--vur-test-proxy", "line"};
    using Shouted = Env<C::ScreamingSnake>;
    EXPECT_EQ(typed::parse<Shouted>(cl::Words(bare))->VURTestProxy, std::optional<std::string>("from-env"));
    EXPECT_EQ(typed::parse<Shouted>(cl::Words(given))->VURTestProxy, std::optional<std::string>("line"));
    ::unsetenv("VUR_TEST_PROXY");
}

// ---- updating from the environment -------------------------------------------------

struct Sync : typed::Subcommand<"Sync", "sync"> {
    std::optional<std::string> host;
    unsigned jobs = 0;
    bool quiet = false;
    std::vector<std::string> tags;
    static constexpr auto fields = typed::field_list(
        typed::option<&Sync::host>({.env = "VUR_TEST_SYNC_HOST"}), typed::option<&Sync::jobs>({.default_value = "1"}),
        typed::option<&Sync::quiet>({.env = "VUR_TEST_SYNC_QUIET"}),
        typed::option<&Sync::tags>({.env = "VUR_TEST_SYNC_TAGS", .delimiter = ','}));
    friend bool operator==(const Sync& a, const Sync& b) {
        return a.host == b.host && a.jobs == b.jobs && a.quiet == b.quiet && a.tags == b.tags;
    }
};

// A value the environment gives is taken as the line's is, as clap's
// update_from takes it; a default never is.
TEST(TypedDerive, UpdateTakesTheEnvironmentsValues) {
    const Sync first{{}, "first", 8, false, {"a"}};
    const struct {
        std::vector<std::pair<const char*, const char*>> env;
        std::vector<std::string> words;
        Sync updated;
    } cases[] = {
        {{}, {}, first},
        {{{"VUR_TEST_SYNC_HOST", "env"}}, {}, Sync{{}, "env", 8, false, {"a"}}},
        {{{"VUR_TEST_SYNC_HOST", "env"}}, {"--host", "line"}, Sync{{}, "line", 8, false, {"a"}}},
        {{{"VUR_TEST_SYNC_QUIET", "1"}}, {"--jobs", "3"}, Sync{{}, "first", 3, true, {"a"}}},
        {{{"VUR_TEST_SYNC_QUIET", "0"}}, {}, first},
        {{{"VUR_TEST_SYNC_TAGS", "x,y"}}, {}, Sync{{}, "first", 8, false, {"x", "y"}}},
    };
    for (const auto& c : cases) {
        for (const char* name : {"VUR_TEST_SYNC_HOST", "VUR_TEST_SYNC_QUIET", "VUR_TEST_SYNC_TAGS"}) ::unsetenv(name);
        for (const auto& [name, value] : c.env) ::setenv(name, value, 1);
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), "sync");
        SCOPED_TRACE(show(words) + (c.env.empty() ? "" : std::string(" with ") + c.env[0].first));
        Sync value = first;
        const auto refusal = typed::update_from(value, cl::Words(words));
        ASSERT_FALSE(refusal) << cl::format(*refusal, typed::tree_for_update<Sync>()).message;
        EXPECT_EQ(value, c.updated);
    }
    for (const char* name : {"VUR_TEST_SYNC_HOST", "VUR_TEST_SYNC_QUIET", "VUR_TEST_SYNC_TAGS"}) ::unsetenv(name);
}

// ---- a flattened struct holding the subcommands ----------------------------------

// The flattened struct's subcommands are the command's own, as clap's
// flatten of a struct with a #[command(subcommand)] field; its arguments
// may form a group, which the subcommands are no member of.
namespace remote {
struct Push : typed::Subcommand<"Push", "push"> {
    bool force = false;
    static constexpr auto fields = typed::field_list(typed::option<&Push::force>());
};
struct Pull : typed::Subcommand<"Pull", "pull"> {};
struct Common : typed::Args<"Common"> {
    bool verbose = false;
    std::optional<std::string> since;
    std::variant<Push, Pull> action;
    static constexpr auto fields = typed::field_list(typed::option<&Common::verbose>({.short_name = 'v'}),
                                                     typed::nested<&Common::action>(),
                                                     typed::option<&Common::since>());
};
struct Remote : typed::Subcommand<"Remote", "remote"> {
    std::optional<std::string> name;
    Common common;
    static constexpr auto fields =
        typed::field_list(typed::option<&Remote::name>(), typed::flatten<&Remote::common>());
};
struct Window : typed::Args<"Window"> {
    static constexpr typed::GroupSettings group{.multiple = false};
    std::optional<std::string> since, until;
    std::variant<Push, Pull> action;
    static constexpr auto fields = typed::field_list(typed::option<&Window::since>(), typed::nested<&Window::action>(),
                                                     typed::option<&Window::until>());
};
struct Log : typed::Subcommand<"Log", "log"> {
    Window window;
    static constexpr auto fields = typed::field_list(typed::flatten<&Log::window>());
};
} // namespace remote

TEST(TypedDerive, FlattenedStructHoldsTheSubcommands) {
    using remote::Remote;
    const struct {
        std::vector<std::string> words;
        std::optional<std::string> name;
        bool verbose;
        std::variant<remote::Push, remote::Pull> action;
    } cases[] = {
        {{"push", "--force"}, std::nullopt, false, remote::Push{{}, true}},
        {{"-v", "--name", "origin", "pull"}, "origin", true, remote::Pull{}},
        {{"--since", "x", "push"}, std::nullopt, false, remote::Push{}},
    };
    // Each line on the common path, and with a "--" after it on the full one.
    for (const bool full : {false, true})
        for (const auto& c : cases) {
            std::vector<std::string> words = c.words;
            words.insert(words.begin(), "remote");
            if (full) words.emplace_back("--");
            SCOPED_TRACE(show(words));
            Remote common;
            EXPECT_EQ(typed::read_common<&typed::declare_program<Remote>>(cl::Words(words), common), !full);
            const auto parsed = typed::parse<Remote>(cl::Words(words));
            ASSERT_TRUE(parsed) << refusal_of<Remote>(words);
            EXPECT_EQ(parsed->name, c.name);
            EXPECT_EQ(parsed->common.verbose, c.verbose);
            ASSERT_EQ(parsed->common.action.index(), c.action.index());
            if (const auto* push = std::get_if<remote::Push>(&c.action)) {
                EXPECT_EQ(std::get<remote::Push>(parsed->common.action).force, push->force);
            }
        }
    // The subcommand is required of the command, and listed in its help.
    const std::vector<std::string> none{"remote"};
    EXPECT_EQ(typed::parse<Remote>(cl::Words(none)).error().kind(), Kind::HelpOnEmptyCommand);
    const std::string help = help_of<Remote>();
    EXPECT_NE(help.find("Usage: prog [OPTIONS] <COMMAND>"), std::string::npos) << help;
    EXPECT_NE(help.find("Commands:\n  push\n  pull\n"), std::string::npos) << help;

    // update_from reaches the subcommand through the flattened struct.
    Remote value;
    value.common.action = remote::Push{{}, true};
    const std::vector<std::string> again{"remote", "-v", "push"};
    ASSERT_FALSE(typed::update_from(value, cl::Words(again)));
    EXPECT_TRUE(value.common.verbose);
    EXPECT_TRUE(std::get<remote::Push>(value.common.action).force) << "kept: the line does not give it";

    // The group holds the flattened struct's arguments, not its subcommands.
    EXPECT_EQ(refusal_of<remote::Log>({"log", "--until", "x", "pull"}), "accepted");
    const std::string both = refusal_of<remote::Log>({"log", "--since", "x", "--until", "y", "pull"});
    EXPECT_NE(both.find("the argument '--since <SINCE>' cannot be used with '--until <UNTIL>'"), std::string::npos)
        << both;
}

// ---- an alternative for external subcommands -------------------------------------

// The words naming no subcommand, read into the alternative that takes
// them, as clap's #[command(external_subcommand)] Other(Vec<OsString>):
// as given, or (a type of the program's own) valid UTF-8 only, and ahead
// of the tree's subcommands in its variant.
namespace hub {
struct Sync : typed::Subcommand<"Sync", "sync"> {
    bool fast = false;
    static constexpr auto fields = typed::field_list(typed::option<&Sync::fast>());
};
struct Other : typed::External<typed::Text> {};
using Hub = typed::Program<"hub", "Runs tools", "1.0", Sync, typed::External<>>;
using Strict = typed::Program<"strict", "Runs tools", "1.0", Other, Sync>;
// Nested, and optional: none when no subcommand is given.
struct Shell : typed::Subcommand<"Shell", "shell"> {
    std::optional<std::variant<Sync, typed::External<>>> then;
    static constexpr auto fields = typed::field_list(typed::nested<&Shell::then>());
};
} // namespace hub

TEST(TypedDerive, ExternalAlternativeTakesUnknownSubcommands) {
    using Words = std::vector<std::string>;
    const struct {
        Words words;
        std::optional<bool> fast; // a Sync, or the external words
        Words external;
    } cases[] = {
        {{"sync", "--fast"}, true, {}},
        {{"lint"}, std::nullopt, {"lint"}},
        {{"lint", "--fix", "a b", "sync", "--", ""}, std::nullopt, {"lint", "--fix", "a b", "sync", "--", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.words));
        Words words = c.words;
        words.insert(words.begin(), "hub");
        const auto hub = typed::parse<hub::Hub>(cl::Words(words));
        ASSERT_TRUE(hub) << refusal_of<hub::Hub>(words);
        words[0] = "strict";
        const auto strict = typed::parse<hub::Strict>(cl::Words(words));
        ASSERT_TRUE(strict) << refusal_of<hub::Strict>(words);
        words[0] = "shell";
        const auto shell = typed::parse<hub::Shell>(cl::Words(words));
        ASSERT_TRUE(shell && shell->then) << refusal_of<hub::Shell>(words);
        if (c.fast) {
            EXPECT_EQ(std::get<hub::Sync>(*hub).fast, *c.fast);
            EXPECT_EQ(std::get<hub::Sync>(*strict).fast, *c.fast);
            EXPECT_EQ(std::get<hub::Sync>(*shell->then).fast, *c.fast);
        } else {
            EXPECT_EQ(std::get<typed::External<>>(*hub).words, c.external);
            EXPECT_EQ(std::get<hub::Other>(*strict).words, c.external);
            EXPECT_EQ(std::get<typed::External<>>(*shell->then).words, c.external);
        }
    }
    const Words bare{"shell"};
    EXPECT_EQ(typed::parse<hub::Shell>(cl::Words(bare))->then, std::nullopt);

    // The builder's refusals: a word its kind refuses, a built-in name after "--".
    EXPECT_NE(refusal_of<hub::Strict>({"strict", "lint", "\xff"}).find("invalid UTF-8 was detected"), std::string::npos)
        << refusal_of<hub::Strict>({"strict", "lint", "\xff"});
    EXPECT_EQ(refusal_of<hub::Hub>({"hub", "lint", "\xff"}), "accepted");
    EXPECT_NE(refusal_of<hub::Hub>({"hub", "--", "sync"}).find("unexpected argument 'sync' found"), std::string::npos);

    // update_from replaces the words an external subcommand held.
    hub::Hub value = typed::External<>{{"lint", "a"}};
    const Words again{"hub", "lint", "b"}, sync{"hub", "sync"};
    ASSERT_FALSE(typed::update_from(value, cl::Words(again)));
    EXPECT_EQ(std::get<typed::External<>>(value).words, (Words{"lint", "b"}));
    ASSERT_FALSE(typed::update_from(value, cl::Words(sync)));
    EXPECT_TRUE(std::holds_alternative<hub::Sync>(value));
}

} // namespace
