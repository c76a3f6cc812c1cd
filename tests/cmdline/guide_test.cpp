// What docs/guide.md says of the builder's value, relation and help
// settings, one test per section: the guide quotes each grammar from here,
// and each test holds the claims the guide makes of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/typed.hpp"
#include "vur/cmdline/words.hpp"

#include "guide_line.hpp"

namespace {

namespace cl = vur::cmdline;

using guide::Line;

// The matches of `line`, or the text of its refusal (help included), plain
// and unwrapped.
std::expected<cl::Matches, std::string> parse(const cl::Tree& tree, const Line& line,
                                              std::span<const std::string_view> env = {}) {
    // The caller keeps the `Line`, since the matches may not outlive its words. Its constructor is
    // explicit, so a plain string cannot slip in here as a temporary.
    const cl::Environment environment(env);
    auto m = cl::match(tree, cl::Words(std::span(line.words)), environment);
    if (!m) return std::unexpected(cl::format(m.error(), tree).message);
    return std::move(*m);
}

// The text `line` is refused with, or "accepted".
std::string refusal(const cl::Tree& tree, std::string_view line) {
    // The words die with this call, which is fine because what is returned is a string of its own.
    // A request for help also arrives as an error, so `refusal(t, "tool -h")` is how the tests get
    // at help text.
    const Line words(line);
    auto m = parse(tree, words);
    return m ? "accepted" : m.error();
}

// The values of `id` as text, joined by '|'.
std::string joined(cl::ArgMatches m, std::string_view id) {
    // The values are taken out of the matches, so callers that read several ids from one parse
    // pass `m->root()` anew or a copy. Two values 640 and 480 give "640|480", and an argument
    // without values gives "", which the optional-value cases rely on.
    std::string out;
    for (std::string_view v : m.remove_many<cl::Text>(id)) out += (out.empty() ? "" : "|") + std::string(v);
    return out;
}

// ---- value counts ------------------------------------------------------------------

constexpr std::string_view size_names[] = {"W", "H"};

// Three ways to set a count: `size` has no `num_args` and takes two values because it has two
// value names, `tags` takes one or more, and `point` takes two or three.
void counts(cl::Tree& t) {
    auto root = t.root("img");
    root.arg("size").long_name("size").value_names(size_names).help("Width and height");
    root.arg("tags").long_name("tags").value_name("TAG").num_args(1, cl::open_count).help("One or more tags");
    root.arg("point").long_name("point").kind<cl::I64>().num_args(2, 3).help("Two or three coordinates");
}

TEST(GuideValueCounts, EachOccurrenceTakesItsCount) {
    cl::Tree t;
    counts(t);
    // `--tags` has no upper bound and ends only at the next option, `--point`. The `-1` after that
    // is read as a number, not as an option, though `point` does not ask for hyphen values.
    const Line line("img --size 640 480 --tags a b --point -1 2 3");
    auto m = parse(t, line);
    ASSERT_TRUE(m.has_value()) << m.error();
    auto root = m->root();
    EXPECT_EQ(joined(root, "size"), "640|480");
    EXPECT_EQ(joined(root, "tags"), "a|b");
    // `joined` reads values as text, so the coordinates, declared as `cl::I64`, are collected here
    // by their own kind.
    std::vector<std::int64_t> point;
    for (std::int64_t v : root.remove_many<cl::I64>("point")) point.push_back(v);
    EXPECT_EQ(point, (std::vector<std::int64_t>{-1, 2, 3}));

    EXPECT_NE(refusal(t, "img --size 640").find("2 values required for '--size <W> <H>' but 1 was provided"),
              std::string::npos);
    EXPECT_NE(refusal(t, "img -h").find("--size <W> <H>"), std::string::npos);
    EXPECT_NE(refusal(t, "img -h").find("--tags <TAG>..."), std::string::npos);
}

// ---- possible values ------------------------------------------------------------------

constexpr std::string_view never_aliases[] = {"off"};
// `off` is accepted like `never`, but the lists in help and in refusals show only the three main
// words.
constexpr cl::PossibleValue colors[] = {
    cl::PossibleValue("auto").help("Colour on a terminal"),
    cl::PossibleValue("always"),
    cl::PossibleValue("never").alias_list(never_aliases),
};
constexpr cl::PossibleValue keys[] = {cl::PossibleValue("name"), cl::PossibleValue("size"), cl::PossibleValue("time")};

void possible(cl::Tree& t) {
    auto root = t.root("ls");
    root.arg("color").long_name("color").value_name("WHEN").possible_values(colors).default_value("auto");
    // Hiding the values changes the help alone: a wrong key is still refused with the full list.
    // Ignoring case is what lets `SIZE` pass for `size`.
    root.arg("sort").long_name("sort").value_name("KEY").possible_values(keys).ignore_case().hide_possible_values();
}

TEST(GuidePossibleValues, OnlyTheListedWordsAreTaken) {
    cl::Tree t;
    possible(t);
    const Line line("ls --color off");
    auto m = parse(t, line);
    ASSERT_TRUE(m.has_value()) << m.error();
    // An alias is not turned into the word it stands for, so code that reads `color` has to expect
    // `off` as well as `never`.
    EXPECT_EQ(*m->root().remove_one<cl::Text>("color"), "off"); // the word as typed

    EXPECT_NE(refusal(t, "ls --color sometimes")
                  .find("invalid value 'sometimes' for '--color <WHEN>'\n  [possible values: auto, always, never]"),
              std::string::npos);
    EXPECT_EQ(refusal(t, "ls --sort SIZE"), "accepted");
    const std::string help = refusal(t, "ls -h");
    EXPECT_NE(help.find("--color <WHEN>  [default: auto] [possible values: auto, always, never]"), std::string::npos)
        << help;
    EXPECT_EQ(help.find("name, size"), std::string::npos); // hidden from help, not from a refusal
    EXPECT_NE(refusal(t, "ls --sort age").find("[possible values: name, size, time]"), std::string::npos);
}

// ---- delimiters and terminators -------------------------------------------------------------

void delimited(cl::Tree& t) {
    auto root = t.root("build");
    // The delimiter splits one occurrence and `Append` keeps the values of earlier ones: `a,b` and
    // then `c` give a, b and c.
    root.arg("features").long_name("features").value_delimiter(',').action(cl::Action::Append);
    // Each setting is needed for `--exec rm -f ; out`. The open count takes `rm` and goes on,
    // `allow_hyphen_values` lets `-f` be a value rather than an unknown option, and the terminator
    // ends the list so that `out` is left for `target`. The `;` itself is not among the values.
    root.arg("exec").long_name("exec").num_args(1, cl::open_count).value_terminator(";").allow_hyphen_values();
    root.arg("target").value_name("TARGET");
}

TEST(GuideDelimiters, ValuesSplitAndListsEnd) {
    cl::Tree t;
    delimited(t);
    const Line line("build --features a,b --features c --exec rm -f ; out");
    auto m = parse(t, line);
    ASSERT_TRUE(m.has_value()) << m.error();
    auto root = m->root();
    EXPECT_EQ(joined(root, "features"), "a|b|c");
    EXPECT_EQ(joined(root, "exec"), "rm|-f");
    EXPECT_EQ(joined(root, "target"), "out");
}

// ---- optional values ----------------------------------------------------------------

void optional_value(cl::Tree& t) {
    // Two defaults cover two cases: `default_value` gives "auto" when the option is absent, and
    // `default_missing_value` gives "always" when it stands without a value. With `require_equals`
    // a following word is never its value, so `--color never` leaves `never` to `file`.
    auto root = t.root("ls");
    root.arg("color").long_name("color").value_name("WHEN").num_args(0, 1).default_missing_value("always")
        .default_value("auto").require_equals();
    root.arg("file").value_name("FILE");
}

TEST(GuideOptionalValues, ABareOptionTakesItsMissingValue) {
    cl::Tree t;
    optional_value(t);
    // An empty `file` means that the positional was not given, as `joined` returns "" when there
    // are no values.
    struct Case {
        std::string_view line, color, file;
    } cases[] = {
        {"ls", "auto", ""},
        {"ls --color", "always", ""},
        {"ls --color=never", "never", ""},
        {"ls --color never", "always", "never"}, // only after '=' is it the option's
    };
    for (const Case& c : cases) {
        const Line line(c.line);
        auto m = parse(t, line);
        ASSERT_TRUE(m.has_value()) << c.line << ": " << m.error();
        EXPECT_EQ(joined(m->root(), "color"), c.color) << c.line;
        EXPECT_EQ(joined(m->root(), "file"), c.file) << c.line;
    }
}

// ---- environment sources --------------------------------------------------------------

void from_env(cl::Tree& t) {
    auto root = t.root("deploy");
    root.arg("token").long_name("token").env("DEPLOY_TOKEN").hide_env_values().help("API token");
    root.arg("region").long_name("region").env("DEPLOY_REGION").default_value("eu").help("Where to");
    // The variable holds a word, not a mere presence, so the flag needs a way to read it: with
    // `Boolish`, `yes` counts as true.
    root.arg("dry_run").long_name("dry-run").flag().env("DEPLOY_DRY_RUN").flag_values(cl::FlagValues::Boolish)
        .help("Only say what would be done");
}

TEST(GuideEnvironment, TheLineWinsThenTheVariableThenTheDefault) {
    cl::Tree t;
    from_env(t);
    // The variables are handed to the matcher as NAME=value words instead of being set in the
    // process. `region` has all three sources in this parse: `ap` on the line, `us` here and `eu`
    // as its default.
    constexpr std::string_view env[] = {"DEPLOY_TOKEN=s3cret", "DEPLOY_REGION=us", "DEPLOY_DRY_RUN=yes"};
    const Line line("deploy --region ap");
    auto m = parse(t, line, env);
    ASSERT_TRUE(m.has_value()) << m.error();
    auto root = m->root();
    EXPECT_EQ(root.value_source("token"), cl::ValueSource::Environment);
    EXPECT_EQ(*root.remove_one<cl::Text>("token"), "s3cret");
    EXPECT_EQ(root.value_source("region"), cl::ValueSource::CommandLine);
    EXPECT_EQ(*root.remove_one<cl::Text>("region"), "ap");
    EXPECT_TRUE(*root.remove_one<cl::Flag>("dry_run")); // this flag reads the boolish words

    // Without an environment `region` falls back to its default, while `token`, which has none,
    // reports no source at all.
    const Line bare("deploy");
    auto d = parse(t, bare);
    ASSERT_TRUE(d.has_value()) << d.error();
    EXPECT_EQ(d->root().value_source("region"), cl::ValueSource::Default);
    EXPECT_EQ(d->root().value_source("token"), std::nullopt);

    EXPECT_NE(refusal(t, "deploy -h").find("API token [env: DEPLOY_TOKEN]"), std::string::npos);
}

// ---- requirements ------------------------------------------------------------------

constexpr cl::PossibleValue schemes[] = {cl::PossibleValue("http"), cl::PossibleValue("https")};

// `port` is asked for unless `config` is given, `key` always asks for `cert`, and `scheme` asks
// for it only as `https`. Its default of `http` keeps a plain `serve --port 80` free of that
// demand.
void requirements(cl::Tree& t) {
    auto root = t.root("serve");
    root.arg("scheme").long_name("scheme").possible_values(schemes).default_value("http");
    root.arg("cert").long_name("cert").value_name("FILE").required_if_eq("scheme", "https");
    root.arg("key").long_name("key").value_name("FILE").requires_arg("cert");
    root.arg("config").long_name("config").value_name("FILE");
    root.arg("port").long_name("port").kind<cl::U32>().required_unless_present("config");
}

TEST(GuideRequirements, WhatOneArgumentAsksOfAnother) {
    cl::Tree t;
    requirements(t);
    struct Case {
        // `missing` is the argument as the refusal spells it: by its value name, as in `--cert
        // <FILE>`, or by its id where it has none, as in `--port <port>`.
        std::string_view line, missing; // empty: accepted
    } cases[] = {
        {"serve --port 80", ""},
        {"serve --config c", ""},
        {"serve", "--port <port>"},
        {"serve --port 443 --scheme https", "--cert <FILE>"},
        {"serve --port 443 --key k", "--cert <FILE>"},
        {"serve --port 443 --scheme https --cert c --key k", ""},
    };
    for (const Case& c : cases) {
        const std::string text = refusal(t, c.line);
        if (c.missing.empty()) {
            EXPECT_EQ(text, "accepted") << c.line;
            continue;
        }
        // The search text runs from the heading straight into the name, so it matches only when
        // that argument is the first one listed.
        EXPECT_NE(text.find("the following required arguments were not provided:\n  " + std::string(c.missing)),
                  std::string::npos)
            << c.line << ": " << text;
    }
}

// ---- global arguments -----------------------------------------------------------------

void globals(cl::Tree& t) {
    auto root = t.root("git");
    root.arg("verbose").short_name('v').long_name("verbose").flag().help("Say more").global();
    // `subcommand` returns the new command, so `message` belongs to `commit` and not to the root.
    root.subcommand("commit").arg("message").short_name('m').value_name("MSG");
}

TEST(GuideGlobals, DeclaredOnceTakenBelow) {
    cl::Tree t;
    globals(t);
    // The flag stands before the subcommand in one line and after it in the other. Both levels
    // must report it each time, so a global argument's value reaches upwards as well as down.
    for (std::string_view text : {"git -v commit -m x", "git commit -m x -v"}) {
        const Line line(text);
        auto m = parse(t, line);
        ASSERT_TRUE(m.has_value()) << m.error();
        auto root = m->root();
        auto commit = root.remove_subcommand();
        ASSERT_TRUE(commit.has_value());
        EXPECT_TRUE(*commit->matches.remove_one<cl::Flag>("verbose")) << text;
        EXPECT_TRUE(*root.remove_one<cl::Flag>("verbose")) << text;
    }
    EXPECT_NE(refusal(t, "git commit -h").find("-v, --verbose"), std::string::npos);
}

// ---- help headings and long help ---------------------------------------------------

void organised(cl::Tree& t) {
    auto root = t.root("pack");
    root.about("Pack files").long_about("Pack files into an archive, written whole and then renamed into place.");
    root.arg("level").short_name('l').long_name("level").value_name("N").help("Compression level")
        .long_help("Compression level, from 0 (store) to 9 (smallest)");
    // The heading applies to what is declared after it, so the order matters: `level` stays
    // outside "Output", and moving it below this line would change the help. `file` also comes
    // later but names a heading of its own, which wins.
    root.next_help_heading("Output");
    root.arg("out").short_name('o').long_name("out").value_name("DIR").help("Where to write");
    root.arg("file").value_name("FILE").help("What to pack").help_heading("Input");
}

TEST(GuideHelp, HeadingsAndTheLongForm) {
    cl::Tree t;
    organised(t);
    const std::string brief = refusal(t, "pack -h");
    const std::string full = refusal(t, "pack --help");
    // The line break in the search text is what rules out the long form, which goes on with " into
    // an archive" after the same two words. The next check works in the same way.
    EXPECT_NE(brief.find("Pack files\n"), std::string::npos);
    EXPECT_NE(brief.find("Compression level\n"), std::string::npos);
    EXPECT_NE(brief.find("Output:\n  -o, --out <DIR>  Where to write"), std::string::npos) << brief;
    EXPECT_NE(brief.find("Input:\n  [FILE]  What to pack"), std::string::npos) << brief;
    EXPECT_NE(full.find("Pack files into an archive, written whole"), std::string::npos);
    EXPECT_NE(full.find("Compression level, from 0 (store) to 9 (smallest)"), std::string::npos);
}

// ---- aliases ----------------------------------------------------------------------

void aliased(cl::Tree& t) {
    auto root = t.root("tool");
    // The visible alias is shown in help and the short one is not: the text looked for below
    // closes its bracket right after `--lvl`, with no `-L`.
    root.arg("level").short_name('l').long_name("level").help("Level").visible_alias("lvl").short_alias('L');
    root.subcommand("build").about("Build it").visible_alias("b").alias("make");
}

TEST(GuideAliases, OtherNamesOfOneThing) {
    cl::Tree t;
    aliased(t);
    for (std::string_view text : {"tool --lvl 3 build", "tool -L 3 b", "tool --level 3 make"}) {
        const Line line(text);
        auto m = parse(t, line);
        ASSERT_TRUE(m.has_value()) << m.error();
        EXPECT_EQ(joined(m->root(), "level"), "3") << text;
        // Whichever alias was typed, the subcommand is reported by its declared name, so callers
        // have one name to compare.
        EXPECT_EQ(m->root().subcommand_name(), "build") << text;
    }
    const std::string help = refusal(t, "tool -h");
    EXPECT_NE(help.find("Level [alias: --lvl]"), std::string::npos) << help;
    EXPECT_NE(help.find("build  Build it [alias: b]"), std::string::npos) << help;
    EXPECT_EQ(help.find("make"), std::string::npos);
}

// ---- inference --------------------------------------------------------------------

void inferred(cl::Tree& t) {
    // The names are chosen to share their beginnings: `verb` fits both flags and `b` both
    // subcommands, while `verbo` and `bu` fit one each.
    auto root = t.root("cargo");
    root.infer_subcommands().infer_long_args();
    root.arg("verbose").long_name("verbose").flag();
    root.arg("verbatim").long_name("verbatim").flag();
    root.subcommand("build");
    root.subcommand("bench");
}

TEST(GuideInference, AUniquePrefixIsEnough) {
    cl::Tree t;
    inferred(t);
    const Line line("cargo --verbo bu");
    auto m = parse(t, line);
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_TRUE(*m->root().remove_one<cl::Flag>("verbose"));
    EXPECT_EQ(m->root().subcommand_name(), "build");
    // A prefix that fits several names is refused with all of them as tips. The parser does not
    // settle for the first one declared.
    EXPECT_NE(refusal(t, "cargo b").find("unrecognized subcommand 'b'\n\n  tip: some similar subcommands exist: 'build', 'bench'"),
              std::string::npos);
    EXPECT_NE(refusal(t, "cargo --verb")
                  .find("unexpected argument '--verb' found\n\n  tip: some similar arguments exist: '--verbose', '--verbatim'"),
              std::string::npos);
}

// ---- flag subcommands -------------------------------------------------------------

void pacman(cl::Tree& t) {
    auto root = t.root("pacman");
    auto sync = root.subcommand("sync").about("Synchronize packages").short_flag('S').long_flag("sync");
    sync.arg("refresh").short_name('y').long_name("refresh").flag();
    sync.arg("package").value_name("PACKAGE");
    root.subcommand("query").about("Query the database").short_flag('Q');
}

TEST(GuideFlagSubcommands, ChosenLikeAFlag) {
    cl::Tree t;
    pacman(t);
    // In `-Sy` the first letter chooses the subcommand and the rest of the cluster is read by it,
    // so `y` is the `refresh` of `sync`. The other two lines reach the same result by the long
    // flag and by name.
    for (std::string_view text : {"pacman -Sy vim", "pacman --sync -y vim", "pacman sync -y vim"}) {
        const Line line(text);
        auto m = parse(t, line);
        ASSERT_TRUE(m.has_value()) << m.error();
        auto sync = m->root().remove_subcommand();
        ASSERT_TRUE(sync.has_value());
        EXPECT_EQ(sync->name, "sync") << text;
        EXPECT_TRUE(*sync->matches.remove_one<cl::Flag>("refresh")) << text;
        EXPECT_EQ(joined(sync->matches, "package"), "vim") << text;
    }
    EXPECT_NE(refusal(t, "pacman -h").find("sync, -S, --sync  Synchronize packages"), std::string::npos);
}

// ---- multicall --------------------------------------------------------------------

void multicall(cl::Tree& t) {
    auto root = t.root("toolbox");
    root.multicall();
    // The chain ends on the subcommand's own argument: `quiet` is declared on `true`, and `false`
    // has no such flag.
    root.subcommand("true").about("Succeed").arg("quiet").short_name('q').flag();
    root.subcommand("false").about("Fail");
}

TEST(GuideMulticall, TheProgramsNameChoosesTheSubcommand) {
    cl::Tree t;
    multicall(t);
    // The first word is the program's path, and its last part, `true`, picks the subcommand. The
    // root's own name, `toolbox`, does not appear on the line.
    const Line line("/usr/bin/true -q");
    auto m = parse(t, line);
    ASSERT_TRUE(m.has_value()) << m.error();
    auto sub = m->root().remove_subcommand();
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(sub->name, "true");
    EXPECT_TRUE(*sub->matches.remove_one<cl::Flag>("quiet"));
    // A program name that fits no subcommand is refused like any unknown subcommand.
    EXPECT_NE(refusal(t, "zzz").find("unrecognized subcommand 'zzz'"), std::string::npos);
}

} // namespace
