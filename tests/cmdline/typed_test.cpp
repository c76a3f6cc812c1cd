// The typed layer: a small program declared as plain structs, parsed into
// them. One table of command lines and what each must give.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/typed.hpp"

namespace {

namespace typed = vur::cmdline::typed;
using Kind = vur::cmdline::ParseErrorKind;

// A plain std::string positional must be given, while a list or an optional may stay empty: "add"
// alone is refused for want of <TITLE>, but "add Dune" gives empty authors and no note. The
// defaulted comparison lets the tests compare a whole parsed value at once.
struct Add {
    std::string title;
    // This zero is not what a parse leaves here. The description's default_value "3" is, and 0
    // itself lies outside the kind's bounds of 1 to 5.
    std::uint32_t shelf = 0;
    std::vector<std::string> authors;
    std::optional<std::string> note;
    friend bool operator==(const Add&, const Add&) = default;
};
struct Remove {
    // Optional, so that "remove --all" can do without a title.
    std::optional<std::string> title;
    bool all = false;
    friend bool operator==(const Remove&, const Remove&) = default;
};
// Holds nothing, but still needs its comparison: comparing the Command variant, and so Shelf,
// takes an operator== from every alternative.
struct Stats {
    friend bool operator==(const Stats&, const Stats&) = default;
};
using Command = std::variant<Add, Remove, Stats>;
// The tables build this by position, as Shelf{true, Add{...}}, so the order of the members is part
// of what they rely on.
struct Shelf {
    bool verbose = false;
    Command command;
    friend bool operator==(const Shelf&, const Shelf&) = default;
};

} // namespace

// The unnamed namespace is closed before this, since a template can be specialized only from a
// namespace that encloses it. The specialization must also come before the first use of the
// description.
template <> struct typed::Describe<Add> : typed::Subcommand<"Add"> {
    static constexpr typed::SubcommandText text{"Add a book"};
    // The order counts. The first bare word goes to title and the later ones to authors, wherever
    // the options stand between them: "add Dune -s 5 A B" gives the title "Dune" and the authors A
    // and B. The visiting test expects the same order of ids.
    static constexpr auto fields = typed::field_list(
        typed::positional<"title">(&Add::title),
        typed::option<"shelf", vur::cmdline::Bounded<std::uint32_t, 1, 5>>(
            &Add::shelf, {.help = "Shelf, 1 to 5", .default_value = "3", .short_name = 's'}),
        typed::positional<"authors">(&Add::authors),
        typed::option<"note">(&Add::note));
};
template <> struct typed::Describe<Remove> : typed::Subcommand<"Remove"> {
    static constexpr typed::SubcommandText text{"Remove a book, or all"};
    // The conflict names the other field by its id, the string given to positional, and not by its
    // member. "remove Dune --all" is then refused with ConflictingArguments.
    static constexpr auto fields = typed::field_list(typed::positional<"title">(&Remove::title),
                                                     typed::option<"all">(&Remove::all, {.conflicts_with = "title"}));
};
template <> struct typed::Describe<Stats> : typed::Subcommand<"Stats"> {
    // The true keeps the command out of its parent's help, which the test of the tree looks for.
    // The word "stats" is parsed all the same.
    static constexpr typed::SubcommandText text{"Count the books", true}; // no fields: none listed
};
template <> struct typed::Describe<Shelf> : typed::Subcommand<"Shelf", "shelf"> {
    // The version is what makes "--version" answer "shelf 1.0". The answer comes back through the
    // error side of parse, with the kind VersionRequested.
    static constexpr typed::SubcommandText text{.about = "Keeps books", .version = "1.0"};
    // The nested field hands the rest of the line to the alternative whose command is named: in
    // "-v add Dune Herbert" the flag lands in Shelf and the other words in Add.
    static constexpr auto fields =
        typed::field_list(typed::option<"verbose">(&Shelf::verbose, {.short_name = 'v'}),
                          typed::nested<"command">(&Shelf::command));
};

// A root that is a choice of commands and nothing else.
using Tool = std::variant<Add, Stats>;
// There is no field list, because the variant is itself the value that parse returns. Add and
// Stats bring the same descriptions they have under Shelf.
template <> struct typed::Describe<Tool> : typed::Subcommand<"Tool", "tool"> {
    static constexpr typed::SubcommandText text{"Counts books"};
};

// A struct that carries its own description, under a Program root, its
// fields named after their members.
struct Ping : typed::Subcommand<"Ping", "ping", "Checks a host"> {
    // The base class takes the first place in aggregate initialization, so a Ping is written
    // Ping{{}, "example.org", 3}, with empty braces for the base.
    std::string host;
    unsigned count = 0;
    // Has to stand after the members: the initializer of a static member sees just the names
    // declared above it, and this one takes their addresses.
    static constexpr auto fields = typed::field_list(typed::positional<&Ping::host>(),
                                                     typed::option<&Ping::count>({.default_value = "1"}));
};

// A member's name is read after the last "::" of however its class is
// spelled: in a namespace, a class template, a function.
namespace deep {
// A class template with a class inside, so that the spelled name of the member holds several "::"
// before its last part.
template <class T> struct Outer {
    struct Inner {
        T dry_run_2{};
    };
};
} // namespace deep
// The template argument std::vector<int> brings a "::" of its own into the spelling. The
// underscores and the digit must come through as part of the name.
static_assert(typed::derived::member_view<&deep::Outer<std::vector<int>>::Inner::dry_run_2> == "dry_run_2");
static_assert(typed::derived::member_view<&Ping::host> == "host");
// A lambda called on the spot gives the local struct a function to live in, while the whole check
// still runs at compile time.
static_assert([] {
    struct Local {
        int x;
    };
    return typed::derived::member_view<&Local::x> == "x";
}());
using Net = typed::Program<"net", "Network tools", "2.0", Ping>;

// The value features on typed fields: an enum's values by name, a count,
// a range with a value from the environment.
enum class Speed : std::uint8_t { Fast, SlowStart, WARP_DRIVE };
// The height may come from three places. The line goes before the environment and the environment
// before the default: "--height 2" gives 2 even with the variable set to 7, the variable alone
// gives 7, and neither gives 1.
struct Fly : typed::Subcommand<"Fly", "fly", "Flies"> {
    Speed speed = Speed::Fast;
    unsigned verbose = 0;
    std::uint32_t height = 0;
    // The enumerators are named on the line in lower case with hyphens, whichever way they are
    // spelled here: SlowStart is "slow-start" and WARP_DRIVE is "warp-drive". The counter adds up
    // its occurrences in both forms, so "-v --verbose" is 2 and "-vvv" is 3.
    static constexpr auto fields = typed::field_list(
        typed::option<&Fly::speed, typed::ValueEnum<Speed::Fast, Speed::SlowStart, Speed::WARP_DRIVE>>(
            {.help = "How fast", .default_value = "fast"}),
        typed::option<&Fly::verbose, typed::Counter>({.help = "Say more", .short_name = 'v'}),
        typed::option<&Fly::height, typed::Bounded<std::uint32_t, 1, 9>>(
            {.help = "Height", .default_value = "1", .env = "VUR_TEST_FLY_HEIGHT"}));
};
using Air = typed::Program<"air", "Flying", "1.0", Fly>;

// Members that hold every value of their kinds, one narrower than the
// kind's type; an optional flag, empty unless given.
struct Tune : typed::Subcommand<"Tune", "tune", "Tunes"> {
    // A plain bool could not tell a missing flag from a false one. Here no flag leaves nullopt and
    // "--loud" gives true.
    std::optional<bool> loud;
    std::uint8_t level = 0;
    std::int64_t offset = 0;
    // The level's kind reads an unsigned, which is wider than the member, and the field compiles
    // because the upper bound of 200 fits in the 255 of a std::uint8_t. The offset goes the other
    // way, an int read into a wider member.
    static constexpr auto fields = typed::field_list(
        typed::option<&Tune::loud>(), typed::option<&Tune::level, typed::Bounded<unsigned, 0, 200>>({.default_value = "7"}),
        typed::option<&Tune::offset, typed::Integer<int>>({.default_value = "0"}));
};
// A bool flag that "--no-color" sets false, the later word winning.
struct Paint : typed::Subcommand<"Paint", "paint", "Paints"> {
    bool color = false;
    // One field answers to two words, "--color" and "--no-color", and help shows them together as
    // "--[no-]color".
    static constexpr auto fields = typed::field_list(typed::option<&Paint::color>({.negatable = true}));
};
using Easel = typed::Program<"easel", "Painting", "1.0", Paint>;

// A member holds every value of its kind, or the field does not compile.
static_assert(typed::HoldsEveryValue<std::uint8_t, typed::Bounded<unsigned, 0, 255>>);
// The pair of checks sits on the edge: 255 is the largest std::uint8_t, so a bound of 256 is too
// much by one.
static_assert(!typed::HoldsEveryValue<std::uint8_t, typed::Bounded<unsigned, 0, 256>>);
static_assert(!typed::HoldsEveryValue<std::uint8_t, typed::Bounded<int, -1, 5>>, "a sign lost");
static_assert(typed::HoldsEveryValue<long long, vur::cmdline::U32>);
// The largest 64-bit unsigned value, 18446744073709551615, is far beyond an int.
static_assert(!typed::HoldsEveryValue<int, vur::cmdline::U64>);
// Equal width is not enough when the signs differ. An unsigned has no place for -1, and in the
// check below an int has none for the upper half of the unsigned values.
static_assert(!typed::HoldsEveryValue<unsigned, typed::Integer<int>>);
static_assert(!typed::HoldsEveryValue<int, typed::Integer<unsigned>>);
static_assert(typed::HoldsEveryValue<unsigned, typed::Counter>);
// A second occurrence would count 2, which a bool cannot tell from 1.
static_assert(!typed::HoldsEveryValue<bool, typed::Counter>);
static_assert(typed::HoldsEveryValue<std::string, typed::Text>);
// A scoped enum takes no implicit conversion from a number, and an int may name no enumerator.
// Such a member needs a kind that yields the enum, as ValueEnum does for Fly.
static_assert(!typed::HoldsEveryValue<Speed, typed::Integer<int>>);

namespace {

// Puts the program's name in front, since parse expects the whole command line with that word
// first. The words are taken by value, so the caller's table row stays as it was.
std::vector<std::string> line(std::vector<std::string> words) {
    words.insert(words.begin(), "shelf");
    return words;
}
// Joins the words for a failure message. The space is added once there is text before it, so
// {"add", "Dune"} gives "add Dune" and an empty list gives an empty text.
std::string show(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST(Typed, ParsesIntoTheDescribedStructs) {
    // Between them the rows reach all three commands. The first gives no shelf and expects 3, the
    // default of the description; the second puts options before, between and after the bare
    // words.
    const std::vector<std::pair<std::vector<std::string>, Shelf>> cases = {
        {{"add", "Dune", "Herbert"}, Shelf{false, Add{"Dune", 3, {"Herbert"}, {}}}},
        {{"-v", "add", "Dune", "-s", "5", "A", "B", "--note", "signed"},
         Shelf{true, Add{"Dune", 5, {"A", "B"}, "signed"}}},
        {{"remove", "--all"}, Shelf{false, Remove{{}, true}}},
        {{"remove", "Dune"}, Shelf{false, Remove{"Dune", false}}},
        {{"stats"}, Shelf{false, Stats{}}},
    };
    // Needed just to word a refusal: parse is given the type and no tree, but format has to know
    // the arguments it names.
    const vur::cmdline::Tree tree = typed::tree_of<Shelf>();
    for (const auto& [words, expected] : cases) {
        const auto all = line(words);
        const auto shelf = typed::parse<Shelf>(vur::cmdline::Words(all));
        // The assertion leaves the test on failure, so the value below is not read from a refusal.
        // The streamed part is evaluated only on failure too, which is why it may call error().
        ASSERT_TRUE(shelf) << show(all) << ": " << vur::cmdline::format(shelf.error(), tree).message;
        EXPECT_EQ(*shelf, expected) << show(all);
    }
}

TEST(Typed, RefusesLikeTheEngine) {
    struct Refused {
        std::vector<std::string> words;
        Kind kind;
        std::string_view says; // a part of the refusal's text
    };
    // The shelf numbers 6 and 0 lie one step outside either end of the bounds. The last two rows
    // are no mistakes of the user, yet they arrive as errors as well: a caller tells help and
    // version from real refusals by their kind.
    const std::vector<Refused> cases = {
        {{"add", "Dune", "--shelf", "6", "A"}, Kind::ValueRejected, "6 is not in 1..=5"},
        {{"add", "Dune", "--shelf", "0", "A"}, Kind::ValueRejected, "invalid value '0' for '--shelf <SHELF>'"},
        {{"remove", "Dune", "--all"}, Kind::ConflictingArguments, "cannot be used with"},
        {{"add"}, Kind::RequiredArgumentMissing, "<TITLE>"},
        {{}, Kind::HelpOnEmptyCommand, "Usage: shelf [OPTIONS] <COMMAND>"},
        {{"--version"}, Kind::VersionRequested, "shelf 1.0"},
    };
    const vur::cmdline::Tree tree = typed::tree_of<Shelf>();
    for (const Refused& c : cases) {
        const auto all = line(c.words);
        const auto shelf = typed::parse<Shelf>(vur::cmdline::Words(all));
        ASSERT_FALSE(shelf) << show(all);
        EXPECT_EQ(shelf.error().kind(), c.kind) << show(all);
        const std::string text = vur::cmdline::format(shelf.error(), tree).message;
        // A part is enough, as the full message can hold more than the phrase under test, such as
        // the usage.
        EXPECT_NE(text.find(c.says), std::string::npos) << show(all) << ": " << text;
    }
}

// The same rules hold without a struct around the variant. A command fills the matching
// alternative, defaults included, so "add Dune" has shelf 3, and the bare program name asks for
// help.
TEST(Typed, RootOfAlternatives) {
    const std::vector<std::string> stats{"tool", "stats"}, none{"tool"}, add{"tool", "add", "Dune"};
    EXPECT_EQ(typed::parse<Tool>(vur::cmdline::Words(stats)), Tool(Stats{}));
    EXPECT_EQ(typed::parse<Tool>(vur::cmdline::Words(add)), Tool(Add{"Dune", 3, {}, {}}));
    EXPECT_EQ(typed::parse<Tool>(vur::cmdline::Words(none)).error().kind(), Kind::HelpOnEmptyCommand);
}

TEST(Typed, OwnDescriptionUnderAProgram) {
    const std::vector<std::string> ping{"net", "ping", "example.org", "--count", "3"}, version{"net", "-V"};
    // Net is a variant of its commands, here with Ping alone, so the value is taken out with
    // std::get.
    const auto net = typed::parse<Net>(vur::cmdline::Words(ping));
    ASSERT_TRUE(net);
    EXPECT_EQ(std::get<Ping>(*net).host, "example.org");
    EXPECT_EQ(std::get<Ping>(*net).count, 3u);
    const vur::cmdline::Tree tree = typed::tree_of<Net>();
    // The message is compared whole: the name and the version come from the Program's own
    // arguments, with no newline at the end.
    EXPECT_EQ(vur::cmdline::format(typed::parse<Net>(vur::cmdline::Words(version)).error(), tree).message, "net 2.0");
    // The context keeps a pointer to the tree, so the tree has to live as long as the context is
    // used. Index 0 in the calls below is the root command.
    const vur::cmdline::Context context{&tree, "net", {}};
    EXPECT_NE(vur::cmdline::render_help(context, 0).find("ping  Checks a host"), std::string::npos);
}

// The tree is the descriptions' own: help is made from it like any other.
TEST(Typed, TreeShowsTheDescriptions) {
    const vur::cmdline::Tree tree = typed::tree_of<Shelf>();
    const vur::cmdline::Index add = tree.find_subcommand(0, "add");
    // The index goes straight into render_help below, so a missing command must end the test here.
    ASSERT_NE(add, vur::cmdline::none);
    const vur::cmdline::Context context{&tree, "shelf", {}};
    const std::string help = vur::cmdline::render_help(context, add);
    EXPECT_NE(help.find("-s, --shelf <SHELF>  Shelf, 1 to 5 [default: 3]"), std::string::npos) << help;
    EXPECT_EQ(vur::cmdline::render_help(context, 0).find("stats"), std::string::npos) << "hidden";
}

TEST(Typed, VisitsEachFieldInOrder) {
    const Add add{"Dune", 2, {"Herbert"}, {}};
    std::vector<std::string_view> ids;
    // The callback is generic because the members differ in type: a string, a number, a list and
    // an optional. It keeps the ids and ignores the values.
    typed::for_each_field(add, [&](std::string_view id, const auto&) { ids.push_back(id); });
    EXPECT_EQ(ids, (std::vector<std::string_view>{"title", "shelf", "authors", "note"}));
}

// The environment belongs to the whole process. The variable is removed before the first parse,
// since a value left there would replace the default height of 1 that two rows expect, and removed
// again once the two parses that need it are done.
TEST(Typed, ValueFeaturesOnFields) {
    ::unsetenv("VUR_TEST_FLY_HEIGHT");
    // Adds both the program and the command, since Air is a Program and Fly is one command under
    // it.
    const auto fly = [](std::vector<std::string> words) {
        words.insert(words.begin(), {"air", "fly"});
        return typed::parse<Air>(vur::cmdline::Words(words));
    };
    const struct {
        std::vector<std::string> words;
        Speed speed;
        unsigned verbose;
        std::uint32_t height;
    } cases[] = {
        {{}, Speed::Fast, 0, 1},
        {{"--speed", "slow-start", "-vvv"}, Speed::SlowStart, 3, 1},
        {{"--speed=warp-drive", "-v", "--verbose", "--height", "9"}, Speed::WARP_DRIVE, 2, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.words));
        const auto parsed = fly(c.words);
        ASSERT_TRUE(parsed) << vur::cmdline::format(parsed.error(), typed::tree_of<Air>()).message;
        const Fly& f = std::get<Fly>(*parsed);
        EXPECT_EQ(f.speed, c.speed);
        EXPECT_EQ(f.verbose, c.verbose);
        EXPECT_EQ(f.height, c.height);
    }

    const vur::cmdline::Tree tree = typed::tree_of<Air>();
    // "warp" is the beginning of "warp-drive" but is not taken for it. The refusal lists the names
    // in the order in which ValueEnum has them.
    EXPECT_NE(vur::cmdline::format(fly({"--speed", "warp"}).error(), tree)
                  .message.find("invalid value 'warp' for '--speed <SPEED>'\n  [possible values: fast, slow-start, "
                                "warp-drive]"),
              std::string::npos);
    // One above the upper bound of 9.
    EXPECT_EQ(fly({"--height", "10"}).error().kind(), Kind::ValueRejected);

    ::setenv("VUR_TEST_FLY_HEIGHT", "7", 1);
    EXPECT_EQ(std::get<Fly>(*fly({})).height, 7u);
    EXPECT_EQ(std::get<Fly>(*fly({"--height", "2"})).height, 2u) << "the line wins over the environment";
    ::unsetenv("VUR_TEST_FLY_HEIGHT");

    const vur::cmdline::Context context{&tree, "air", {}};
    const std::string help = vur::cmdline::render_help(context, tree.find_subcommand(0, "fly"));
    EXPECT_NE(help.find("--speed <SPEED>    How fast [default: fast] [possible values: fast, slow-start, warp-drive]"),
              std::string::npos)
        << help;
    // The closing bracket is left out of the search, so the check does not fix what may follow the
    // variable's name.
    EXPECT_NE(help.find("[env: VUR_TEST_FLY_HEIGHT"), std::string::npos) << help;
}

TEST(Typed, NegatableFlagField) {
    // The last two rows give the same two words in both orders. If either word won by its kind and
    // not by its place, one of these rows would fail.
    const struct {
        std::vector<std::string> words;
        bool color;
    } cases[] = {{{}, false}, {{"--color"}, true}, {{"--no-color"}, false}, {{"--color", "--no-color"}, false},
                 {{"--no-color", "--color"}, true}};
    for (const auto& c : cases) {
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), {"easel", "paint"});
        SCOPED_TRACE(show(words));
        const auto parsed = typed::parse<Easel>(vur::cmdline::Words(words));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(std::get<Paint>(*parsed).color, c.color);
    }
    const vur::cmdline::Tree tree = typed::tree_of<Easel>();
    const vur::cmdline::Context context{&tree, "easel", {}};
    EXPECT_NE(vur::cmdline::render_help(context, tree.find_subcommand(0, "paint")).find("--[no-]color"), std::string::npos);
}

// A notes tool's settings on typed fields: globals given on either side of
// the subcommand, a count, an environment source, a list of one value per
// occurrence, a comma list, a visible alias, an optional value.
namespace notes {
struct Add : typed::Subcommand<"Add", "add", "Add a note"> {
    std::string title;
    std::vector<std::string> tags;
    // The limit of one value per occurrence keeps the title free. In "-t work 'My title' -t home"
    // the first -t stops after "work", so "My title" goes to the positional, and the second -t
    // adds "home" to the same list.
    static constexpr auto fields = typed::field_list(
        typed::positional<&Add::title>({.help = "Title"}),
        typed::option<&Add::tags>({.short_name = 't', .value_name = "TAG", .min_values = 1, .max_values = 1}));
};
// Carries no description of its own. It is given one from outside by a specialization of Describe,
// so structs of both styles stand side by side in the variant below.
struct List {
    std::vector<std::string> tags;
};
struct Export : typed::Subcommand<"Export", "export", "Export the notes"> {
    std::optional<std::string> output;
    // Three outcomes: no option leaves nullopt, a bare "--output" gives "-", and "--output=x.md"
    // gives the file. As the equals sign is required, a separate word after "--output" is not its
    // value.
    static constexpr auto fields = typed::field_list(
        typed::option<&Export::output>({.value_name = "FILE", .default_missing = "-", .require_equals = true}));
};
struct Notes : typed::Subcommand<"Notes", "notes", "Keeps notes"> {
    std::uint8_t verbose = 0;
    std::optional<std::string> dir;
    std::variant<Add, List, Export> command;
    // Being global, verbose and dir may follow the subcommand and still land in Notes: "add ... -C
    // /d" sets the dir of Notes, not a field of Add.
    static constexpr auto fields = typed::field_list(
        typed::option<&Notes::verbose, typed::Counter>({.short_name = 'v', .global = true}),
        typed::option<&Notes::dir>({.env = "NOTES_TEST_DIR", .short_name = 'C', .value_name = "DIR", .global = true}),
        typed::nested<&Notes::command>());
};
} // namespace notes
} // namespace

template <> struct vur::cmdline::typed::Describe<notes::List> : typed::Subcommand<"List", "list"> {
    // Names used in the body are looked up in the template's own namespace, so SubcommandText,
    // field_list and option stand here without a prefix. The alias makes "ls" select the same
    // alternative as "list".
    static constexpr SubcommandText text{.about = "List notes", .visible_alias = "ls"};
    // The delimiter splits one word into several values: "--tags a,b" gives a list of two.
    static constexpr auto fields = field_list(option<&notes::List::tags>({.value_name = "TAG", .delimiter = ','}));
};

namespace {

TEST(Typed, SettingsOfTheBuilderOnFields) {
    ::unsetenv("NOTES_TEST_DIR");
    const auto parse = [](std::vector<std::string> words) {
        words.insert(words.begin(), "notes");
        return typed::parse<notes::Notes>(vur::cmdline::Words(words));
    };
    const vur::cmdline::Tree tree = typed::tree_of<notes::Notes>();
    // On a refusal this records a failure and returns a default Notes, so that the checks after it
    // can go on. That value holds notes::Add, the first alternative, so a std::get of another one
    // would then throw.
    const auto accepted = [&](std::vector<std::string> words) {
        auto parsed = parse(words);
        EXPECT_TRUE(parsed) << show(words) << ": " << vur::cmdline::format(parsed.error(), tree).message;
        return parsed ? *parsed : notes::Notes{};
    };
    {
        // Settings stand on both sides of the subcommand: "-vv" before it counts 2, and "-C /d"
        // comes after both the command and its title.
        const notes::Notes n = accepted({"-vv", "add", "-t", "work", "My title", "-t", "home", "-C", "/d"});
        EXPECT_EQ(n.verbose, 2);
        EXPECT_EQ(n.dir, std::optional<std::string>("/d"));
        const auto& add = std::get<notes::Add>(n.command);
        EXPECT_EQ(add.title, "My title");
        EXPECT_EQ(add.tags, (std::vector<std::string>{"work", "home"}));
    }
    EXPECT_EQ(std::get<notes::List>(accepted({"ls", "--tags", "a,b"}).command).tags,
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(std::get<notes::Export>(accepted({"export", "--output"}).command).output, std::optional<std::string>("-"));
    EXPECT_EQ(std::get<notes::Export>(accepted({"export", "--output=x.md"}).command).output,
              std::optional<std::string>("x.md"));
    EXPECT_EQ(std::get<notes::Export>(accepted({"export"}).command).output, std::nullopt);
    ::setenv("NOTES_TEST_DIR", "/env", 1);
    // The environment fills dir when the line says nothing of it, and in the next check "-C /cli"
    // goes before it.
    EXPECT_EQ(accepted({"list"}).dir, std::optional<std::string>("/env"));
    EXPECT_EQ(accepted({"-C", "/cli", "list"}).dir, std::optional<std::string>("/cli"));
    ::unsetenv("NOTES_TEST_DIR");

    const vur::cmdline::Context context{&tree, "notes", {}};
    const std::string help = vur::cmdline::render_help(context, 0);
    EXPECT_NE(help.find("list    List notes [alias: ls]"), std::string::npos) << help;
    EXPECT_NE(help.find("-C, --dir <DIR>"), std::string::npos) << help;
}

TEST(Typed, MembersHoldTheirValues) {
    // The last row takes the ends of what the kinds allow: 200 is the upper bound of level, and
    // -2147483648 is the least 32-bit int. Its leading minus must not make the word an option.
    const struct {
        std::vector<std::string> words;
        std::optional<bool> loud;
        unsigned level;
        std::int64_t offset;
    } cases[] = {
        {{}, std::nullopt, 7, 0},
        {{"--loud"}, true, 7, 0},
        {{"--level", "200", "--offset", "-2147483648"}, std::nullopt, 200, -2147483648},
    };
    const vur::cmdline::Tree tree = typed::tree_of<Tune>();
    // Each line as the common path reads it, and with a "--" after it, which
    // only the full match takes.
    for (const bool full : {false, true})
        for (const auto& c : cases) {
            std::vector<std::string> words = c.words;
            words.insert(words.begin(), "tune");
            // The added "--" holds no value of its own and leaves the expected result as it was,
            // so both ways of reading must agree on each row.
            if (full) words.push_back("--");
            SCOPED_TRACE(show(words));
            const auto tune = typed::parse<Tune>(vur::cmdline::Words(words));
            ASSERT_TRUE(tune) << vur::cmdline::format(tune.error(), tree).message;
            EXPECT_EQ(tune->loud, c.loud);
            EXPECT_EQ(tune->level, c.level);
            EXPECT_EQ(tune->offset, c.offset);
        }
    // 201 would still fit in the std::uint8_t, so it must be the bound that refuses it. 300 would
    // not fit and would wrap to 44 if it were narrowed before being checked.
    for (const char* level : {"201", "300"}) {
        const std::vector<std::string> words = {"tune", "--level", level};
        EXPECT_EQ(typed::parse<Tune>(vur::cmdline::Words(words)).error().kind(), Kind::ValueRejected) << level;
    }
}

// A list field with several defaults, and several values for a bare
// occurrence: absent, bare and given.
struct Hosts : typed::Subcommand<"Hosts", "hosts"> {
    // The two arrays come before the field list because its initializer names them.
    static constexpr std::string_view local[] = {"localhost", "::1"};
    static constexpr std::string_view every[] = {"all", "*"};
    std::vector<std::string> host;
    std::vector<std::string> only;
    static constexpr auto fields = typed::field_list(typed::option<&Hosts::host>({.default_values = local}),
                                                     typed::option<&Hosts::only>({.default_missing_values = every}));
};

TEST(Typed, SeveralDefaultsOnAListField) {
    using Strings = std::vector<std::string>;
    struct Row {
        std::vector<std::string> words;
        Strings host, only;
    };
    // A given value takes the place of all the defaults and is not added to them: "--host h"
    // leaves just "h". The defaults for a missing value apply only when the option is there
    // without one, so "--only" gives both words while host keeps its own defaults.
    const Row rows[] = {
        {{}, {"localhost", "::1"}, {}},
        {{"--host", "h"}, {"h"}, {}},
        {{"--only"}, {"localhost", "::1"}, {"all", "*"}},
        {{"--only", "x"}, {"localhost", "::1"}, {"x"}},
    };
    const vur::cmdline::Tree tree = typed::tree_of<Hosts>();
    for (const Row& r : rows) {
        std::vector<std::string> words = r.words;
        words.insert(words.begin(), "hosts");
        const auto hosts = typed::parse<Hosts>(vur::cmdline::Words(words));
        ASSERT_TRUE(hosts) << show(words) << ": " << vur::cmdline::format(hosts.error(), tree).message;
        EXPECT_EQ(hosts->host, r.host) << show(words);
        EXPECT_EQ(hosts->only, r.only) << show(words);
    }
}

// The shapes beyond one value or one list: a list that tells "not given"
// from "given", a value that may be given bare, and lists kept apart per
// occurrence, as clap's Option<Vec<T>>, Option<Option<T>> and Vec<Vec<T>>.
struct Shapes : typed::Subcommand<"Shapes", "shapes", "Every shape of a field"> {
    std::optional<std::vector<std::string>> tags;
    // The outer optional tells whether the option was given, the inner one whether it had a value:
    // absent is nullopt, "--color" holds an empty optional, and "--color=red" holds "red".
    std::optional<std::optional<std::string>> color;
    // One inner list per occurrence: "-p 1 2 -p 3" gives {{1, 2}, {3}}, where tags, with a single
    // list, joins what its occurrences bring.
    std::vector<std::vector<int>> points;
    static constexpr auto fields = typed::field_list(typed::option<&Shapes::tags>(), typed::option<&Shapes::color>(),
                                                     typed::option<&Shapes::points>({.short_name = 'p'}));
};

TEST(Typed, ShapesOfOptionalsAndLists) {
    using Tags = std::optional<std::vector<std::string>>;
    using Color = std::optional<std::optional<std::string>>;
    using Points = std::vector<std::vector<int>>;
    // Color(std::optional<std::string>()) is a value that holds an empty optional, and differs
    // from std::nullopt in the same column. In the last row "-2" is read as a number and not as an
    // option, and "-p4" carries its value in the same word.
    const struct {
        std::vector<std::string> words;
        Tags tags;
        Color color;
        Points points;
    } cases[] = {
        {{}, std::nullopt, std::nullopt, {}},
        {{"--tags", "a", "b"}, Tags({"a", "b"}), std::nullopt, {}},
        {{"--tags", "a", "--tags", "b"}, Tags({"a", "b"}), std::nullopt, {}},
        {{"--color"}, std::nullopt, Color(std::optional<std::string>()), {}},
        {{"--color", "red"}, std::nullopt, Color("red"), {}},
        {{"--color=red", "--tags", "x"}, Tags({"x"}), Color("red"), {}},
        {{"-p", "1", "2", "-p", "3"}, std::nullopt, std::nullopt, Points{{1, 2}, {3}}},
        {{"--points", "1", "--color", "--points", "-2", "3", "-p4"}, std::nullopt, Color(std::optional<std::string>()),
         Points{{1}, {-2, 3}, {4}}},
    };
    const vur::cmdline::Tree tree = typed::tree_of<Shapes>();
    // Each line as the common path may read it, and with a "--" after it,
    // which only the full match takes.
    for (const bool full : {false, true})
        for (const auto& c : cases) {
            std::vector<std::string> words = c.words;
            words.insert(words.begin(), "shapes");
            // After the row with a bare "--color" this also checks that the "--" ends the options
            // and is not taken for the missing color.
            if (full) words.push_back("--");
            SCOPED_TRACE(show(words));
            const auto parsed = typed::parse<Shapes>(vur::cmdline::Words(words));
            ASSERT_TRUE(parsed) << vur::cmdline::format(parsed.error(), tree).message;
            EXPECT_EQ(parsed->tags, c.tags);
            EXPECT_EQ(parsed->color, c.color);
            EXPECT_EQ(parsed->points, c.points);
        }
    const vur::cmdline::Context context{&tree, "shapes", {}};
    const std::string help = vur::cmdline::render_help(context, 0);
    // The brackets around the value mark it as one that may be left out, and the dots in the next
    // check mark an option that takes more than one.
    EXPECT_NE(help.find("--color [<COLOR>]"), std::string::npos) << help;
    EXPECT_NE(help.find("-p, --points <POINTS>..."), std::string::npos) << help;
}

// A struct's fields named in the case its description gives, as clap's
// rename_all; an id given in full is renamed too, a long name given is not.
template <typed::Case C> struct Renamed : typed::Subcommand<"Renamed", "renamed"> {
    // A template parameter, so one struct serves to test all the cases below. The setting is a
    // static member that stands beside the fields.
    static constexpr typed::Case rename_all = C;
    bool dry_run = false;
    std::optional<std::string> HTTPProxy, out;
    // Shows three ways to get a name: from the member, from an id given in full, and from a long
    // name. The first two are renamed, and "Out_File" stays as written under each case.
    static constexpr auto fields = typed::field_list(typed::option<&Renamed::dry_run>(),
                                                     typed::option<"HTTPProxy">(&Renamed::HTTPProxy),
                                                     typed::option<&Renamed::out>({.long_name = "Out_File"}));
};
struct Described {
    bool dry_run = false;
};

} // namespace

template <> struct typed::Describe<Described> : typed::Subcommand<"Described"> {
    static constexpr typed::SubcommandText text{"Takes its options in capitals"};
    // The same setting placed in a description outside the struct, where it works as it does in
    // Renamed: dry_run is given as "--DRY_RUN".
    static constexpr typed::Case rename_all = typed::Case::ScreamingSnake;
    static constexpr auto fields = typed::field_list(typed::option<&Described::dry_run>());
};

namespace {

// Looks the arguments up by their ids, which are the same under all the cases; the renaming
// touches the long name. The 0 is the root command, where these fields belong.
template <typed::Case C> std::vector<std::string_view> long_names() {
    const vur::cmdline::Tree tree = typed::tree_of<Renamed<C>>();
    std::vector<std::string_view> names;
    for (std::string_view id : {"dry_run", "HTTPProxy", "out"}) names.push_back(tree.arg(tree.find_arg(0, id)).long_name);
    return names;
}

TEST(Typed, RenameAllNamesTheFields) {
    using Names = std::vector<std::string_view>;
    // A run of capitals counts as one word up to the capital that begins the next, so HTTPProxy
    // splits into "http" and "proxy" and not into single letters.
    EXPECT_EQ(long_names<typed::Case::Kebab>(), (Names{"dry-run", "http-proxy", "Out_File"}));
    EXPECT_EQ(long_names<typed::Case::Snake>(), (Names{"dry_run", "http_proxy", "Out_File"}));
    EXPECT_EQ(long_names<typed::Case::ScreamingSnake>(), (Names{"DRY_RUN", "HTTP_PROXY", "Out_File"}));
    EXPECT_EQ(long_names<typed::Case::Camel>(), (Names{"dryRun", "httpProxy", "Out_File"}));
    EXPECT_EQ(long_names<typed::Case::Pascal>(), (Names{"DryRun", "HttpProxy", "Out_File"}));
    // Lower and Upper change the letters and split nothing: dry_run keeps its underscore, and
    // HTTPProxy gets no separator and becomes "httpproxy".
    EXPECT_EQ(long_names<typed::Case::Lower>(), (Names{"dry_run", "httpproxy", "Out_File"}));
    EXPECT_EQ(long_names<typed::Case::Upper>(), (Names{"DRY_RUN", "HTTPPROXY", "Out_File"}));
    EXPECT_EQ(long_names<typed::Case::Verbatim>(), (Names{"dry_run", "HTTPProxy", "Out_File"}));

    // The renamed words must also be accepted on a line, not just stand in the tree.
    const std::vector<std::string> words{"renamed", "--dryRun", "--httpProxy", "p"};
    const auto parsed = typed::parse<Renamed<typed::Case::Camel>>(vur::cmdline::Words(words));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->dry_run);
    EXPECT_EQ(parsed->HTTPProxy, std::optional<std::string>("p"));
    const std::vector<std::string> shouted{"described", "--DRY_RUN"};
    EXPECT_TRUE(typed::parse<Described>(vur::cmdline::Words(shouted)).value().dry_run);
}

// A member's initializer as its default, which help shows and the line
// overrides: a number of either sign, an enumerator by its name. (A text
// too, where the standard library makes a std::string at compile time.)
struct Init : typed::Subcommand<"Init", "init", "Starts over"> {
    unsigned level = 3;
    std::int64_t offset = -12;
    std::optional<std::string> name;
    Speed speed = Speed::SlowStart;
    // With default_from_initializer the number is written once, at the member: a change to level =
    // 3 would change both the help and the parsed default. The name takes a text default, so a
    // line without it gives "anon" and not an empty optional.
    static constexpr auto fields = typed::field_list(
        typed::option<&Init::level>({.default_from_initializer = true}),
        typed::option<&Init::offset>({.default_from_initializer = true}),
        typed::option<&Init::name>({.default_value = "anon"}),
        typed::option<&Init::speed, typed::ValueEnum<Speed::Fast, Speed::SlowStart, Speed::WARP_DRIVE>>(
            {.default_from_initializer = true}));
};
// Each value written as the text its kind reads back.
template <class K, class V> constexpr bool writes(V v, std::string_view text) {
    // The longest numbers checked below, the least signed and the largest unsigned of 64 bits,
    // take 20 characters each, so 32 leaves room.
    char out[32]{};
    const std::size_t n = typed::detail::text_of<K>(v, out);
    // With a null buffer text_of writes nothing and just returns the length. Both calls must
    // agree, or a buffer sized by the first would not fit the text of the second.
    return n == typed::detail::text_of<K>(v, nullptr) && std::string_view(out, n) == text;
}
// Written as a subtraction because 9223372036854775808 without its sign does not fit in a signed
// 64-bit number.
static_assert(writes<vur::cmdline::I64>(std::int64_t{-9223372036854775807 - 1}, "-9223372036854775808"));
static_assert(writes<vur::cmdline::U64>(std::uint64_t{18446744073709551615u}, "18446744073709551615"));
static_assert(writes<vur::cmdline::U32>(0u, "0"));
static_assert(writes<typed::Text>(std::string_view("anon"), "anon"));
static_assert(writes<typed::ValueEnum<Speed::Fast, Speed::WARP_DRIVE>>(Speed::WARP_DRIVE, "warp-drive"));
// SlowStart is a value of the enum but not in this kind's list, so the length is 0.
static_assert(writes<typed::ValueEnum<Speed::Fast, Speed::WARP_DRIVE>>(Speed::SlowStart, ""), "no name: no text");

TEST(Typed, InitializerIsTheDefault) {
    const vur::cmdline::Tree tree = typed::tree_of<Init>();
    const vur::cmdline::Context context{&tree, "init", {}};
    const std::string help = vur::cmdline::render_help(context, 0);
    // The defaults appear as words that could be typed on the line, the enumerator as "slow-start"
    // and not as a number.
    for (const char* shown : {"--level <LEVEL>    [default: 3]", "--offset <OFFSET>  [default: -12]",
                              "--name <NAME>      [default: anon]", "--speed <SPEED>    [default: slow-start]"})
        EXPECT_NE(help.find(shown), std::string::npos) << shown << "\n" << help;
    // The second row gives a level of 0, which must count as given and not fall back to the
    // default of 3.
    const struct {
        std::vector<std::string> words;
        unsigned level;
        std::int64_t offset;
        std::optional<std::string> name;
        Speed speed;
    } cases[] = {
        {{}, 3, -12, "anon", Speed::SlowStart},
        {{"--level", "0", "--offset=7", "--name", "x", "--speed", "fast"}, 0, 7, "x", Speed::Fast},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), "init");
        SCOPED_TRACE(show(words));
        const auto init = typed::parse<Init>(vur::cmdline::Words(words));
        ASSERT_TRUE(init) << vur::cmdline::format(init.error(), tree).message;
        EXPECT_EQ(init->level, c.level);
        EXPECT_EQ(init->offset, c.offset);
        EXPECT_EQ(init->name, c.name);
        EXPECT_EQ(init->speed, c.speed);
    }
}

// Flattened structs: options several commands share, declared once and
// joined to each command's own (clap's #[command(flatten)]); and a struct
// whose fields form a group (clap's #[group]), one of them required, given
// together or not.
struct Output : typed::Args<"Output"> {
    // A part to be built into commands: it has fields but no command word of its own.
    bool json = false;
    std::optional<std::string> color;
    static constexpr auto fields =
        typed::field_list(typed::option<&Output::json>({.help = "Write JSON"}), typed::option<&Output::color>());
};
template <bool Multiple> struct Target : typed::Args<"Target"> {
    // Required applies to the group as a whole, so one of the two fields must be there, though
    // each alone is optional. The parameter decides whether both may come together.
    static constexpr typed::GroupSettings group{.required = true, .multiple = Multiple};
    std::optional<std::string> name;
    std::optional<unsigned> id;
    static constexpr auto fields = typed::field_list(typed::option<&Target::name>(), typed::option<&Target::id>());
};
template <bool Multiple> struct Show : typed::Subcommand<"Show", "show", "Shows a thing"> {
    bool all = false;
    Output output;
    Target<Multiple> target;
    // The flattened fields take the place where flatten stands, so a visit gives all, json, color,
    // name and id, in one row and without a level for output or target.
    static constexpr auto fields = typed::field_list(typed::option<&Show::all>(), typed::flatten<&Show::output>(),
                                                     typed::flatten<&Show::target>());
};
// Flattened alone, no group: the common path reads it.
struct Plain : typed::Subcommand<"Plain", "plain", "Plain"> {
    Output output;
    std::string what;
    // The flattened options mix freely with the positional: "--color blue it --json" gives what
    // the word "it", while both options land inside output.
    static constexpr auto fields = typed::field_list(typed::flatten<&Plain::output>(), typed::positional<&Plain::what>());
};

TEST(Typed, FlattenedFieldsAreTheCommandsOwn) {
    // Each row gives exactly one of name and id, as Show<false> demands, and leaves the other
    // empty.
    const struct {
        std::vector<std::string> words;
        bool json;
        std::optional<std::string> color, name;
        std::optional<unsigned> id;
    } cases[] = {
        {{"--name", "x"}, false, std::nullopt, "x", std::nullopt},
        {{"--json", "--id", "3", "--color", "red"}, true, "red", std::nullopt, 3},
        {{"--id=4", "--all", "--json"}, true, std::nullopt, std::nullopt, 4},
    };
    for (const bool full : {false, true})
        for (const auto& c : cases) {
            std::vector<std::string> words = c.words;
            words.insert(words.begin(), "show");
            if (full) words.push_back("--");
            SCOPED_TRACE(show(words));
            const auto parsed = typed::parse<Show<false>>(vur::cmdline::Words(words));
            ASSERT_TRUE(parsed) << vur::cmdline::format(parsed.error(), typed::tree_of<Show<false>>()).message;
            EXPECT_EQ(parsed->output.json, c.json);
            EXPECT_EQ(parsed->output.color, c.color);
            EXPECT_EQ(parsed->target.name, c.name);
            EXPECT_EQ(parsed->target.id, c.id);
        }
    for (const bool full : {false, true}) {
        std::vector<std::string> words{"plain", "--color", "blue", "it", "--json"};
        if (full) words.push_back("--");
        const auto plain = typed::parse<Plain>(vur::cmdline::Words(words));
        ASSERT_TRUE(plain) << show(words);
        EXPECT_TRUE(plain->output.json);
        EXPECT_EQ(plain->output.color, std::optional<std::string>("blue"));
        EXPECT_EQ(plain->what, "it");
    }
    std::vector<std::string_view> ids;
    const Show<false> shown{};
    // The visit goes into the flattened structs and passes their members on, not the structs
    // themselves.
    typed::for_each_field(shown, [&](std::string_view id, const auto&) { ids.push_back(id); });
    EXPECT_EQ(ids, (std::vector<std::string_view>{"all", "json", "color", "name", "id"}));
}

// Turns both outcomes into text, so that the table can look for "accepted" or for part of a
// refusal in the same way.
template <bool Multiple> std::string group_refusal(std::vector<std::string> words) {
    words.insert(words.begin(), "show");
    const auto parsed = typed::parse<Show<Multiple>>(vur::cmdline::Words(words));
    return parsed ? "accepted" : vur::cmdline::format(parsed.error(), typed::tree_of<Show<Multiple>>()).message;
}

TEST(Typed, FlattenedStructFormsAGroup) {
    // In the second row "--all" is a field of Show but not of the group, so it does not meet the
    // group's demand. The third row is where the two settings part: both fields together are a
    // conflict for Show<false> and fine for Show<true>.
    const struct {
        std::vector<std::string> words;
        std::string_view one_at_most, together; // the refusals, or "accepted"
    } cases[] = {
        {{"--name", "x"}, "accepted", "accepted"},
        {{"--all"}, "the following required arguments were not provided:\n  <--name <NAME>|--id <ID>>",
         "the following required arguments were not provided:\n  <--name <NAME>|--id <ID>>"},
        {{"--name", "x", "--id", "3"}, "the argument '--name <NAME>' cannot be used with '--id <ID>'", "accepted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.words));
        const std::string one = group_refusal<false>(c.words), both = group_refusal<true>(c.words);
        EXPECT_NE(one.find(c.one_at_most), std::string::npos) << one;
        EXPECT_NE(both.find(c.together), std::string::npos) << both;
    }
    const vur::cmdline::Tree tree = typed::tree_of<Show<false>>();
    const vur::cmdline::Context context{&tree, "show", {}};
    EXPECT_NE(vur::cmdline::render_help(context, 0).find("Usage: show [OPTIONS] <--name <NAME>|--id <ID>>"),
              std::string::npos)
        << vur::cmdline::render_help(context, 0);
}

// A value parsed once and then updated from another line: only what that
// line gives changes, as clap's update_from; the subcommand held is
// updated, another one named replaces it.
TEST(Typed, UpdateChangesOnlyWhatTheLineGives) {
    // All the values differ from their defaults, so one that was reset shows up: a shelf that fell
    // back to 3 would not match the 5 kept here.
    const Shelf first{true, Add{"Dune", 5, {"A", "B"}, "signed"}};
    // An update demands less than a parse: the bare program name and "add" without a title are
    // accepted. A list given is replaced and not added to, so "add Emma C" leaves the authors as
    // {"C"}. Changing to remove or stats drops the Add but keeps verbose.
    const struct {
        std::vector<std::string> words;
        Shelf updated;
    } cases[] = {
        {{}, first},
        {{"add", "--note", "new"}, Shelf{true, Add{"Dune", 5, {"A", "B"}, "new"}}},
        {{"add", "Emma"}, Shelf{true, Add{"Emma", 5, {"A", "B"}, "signed"}}},
        {{"add", "Emma", "C", "--shelf", "2"}, Shelf{true, Add{"Emma", 2, {"C"}, "signed"}}},
        {{"remove", "--all"}, Shelf{true, Remove{{}, true}}},
        {{"stats"}, Shelf{true, Stats{}}},
    };
    for (const auto& c : cases) {
        const auto words = line(c.words);
        SCOPED_TRACE(show(words));
        Shelf value = first;
        // The result is the refusal itself, empty on success, which is why success is asserted
        // with ASSERT_FALSE here and not with ASSERT_TRUE as for parse.
        const auto refusal = typed::update_from(value, vur::cmdline::Words(words));
        ASSERT_FALSE(refusal) << vur::cmdline::format(*refusal, typed::tree_for_update<Shelf>()).message;
        EXPECT_EQ(value, c.updated);
    }
    // A flattened struct's fields, and a group no longer required.
    Show<true> shown;
    // The second line gives an id and no name. The name from the first must remain, so the value
    // ends up with both fields of the group.
    const std::vector<std::string> given{"show", "--name", "x", "--json"}, then{"show", "--id", "4"};
    ASSERT_FALSE(typed::update_from(shown, vur::cmdline::Words(given)));
    ASSERT_FALSE(typed::update_from(shown, vur::cmdline::Words(then)));
    EXPECT_EQ(shown.target.name, std::optional<std::string>("x"));
    EXPECT_EQ(shown.target.id, std::optional<unsigned>(4));
    EXPECT_TRUE(shown.output.json);
    // A root of alternatives: the one held updated in place.
    Net net = Ping{{}, "example.org", 3};
    // The host is left out, which a parse would refuse; the update keeps "example.org" and changes
    // just the count.
    const std::vector<std::string> count{"net", "ping", "--count", "5"};
    ASSERT_FALSE(typed::update_from(net, vur::cmdline::Words(count)));
    EXPECT_EQ(std::get<Ping>(net).host, "example.org");
    EXPECT_EQ(std::get<Ping>(net).count, 5u);
    // A refusal is the engine's, against the tree of the update.
    Shelf value = first;
    const auto bad = line({"add", "--shelf", "9"});
    const auto refusal = typed::update_from(value, vur::cmdline::Words(bad));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind(), Kind::ValueRejected);
    // The message is made with the update's tree, as the refusal came from matching against that
    // one and not against the tree of a parse.
    EXPECT_NE(vur::cmdline::format(*refusal, typed::tree_for_update<Shelf>()).message.find("9 is not in 1..=5"),
              std::string::npos);
}

// Subcommands named after their types, as clap's derive names them after
// their variants; a name given still wins.
namespace named {
// With no arguments the names are made from the type: SessionResume is the variant name, and
// "session-resume" is the word on the line.
struct SessionResume : typed::Subcommand<> {
    std::string id;
    static constexpr auto fields = typed::field_list(typed::positional<&SessionResume::id>());
};
// The capitals at the front stay together, so the command is "http-get", as with the proxy among
// the renamed fields.
struct HTTPGet : typed::Subcommand<"", "", "Fetches a page"> {};
// A bare struct with neither base nor fields. Its description below gives a text and no name, so
// the word "stop" is made from the type.
struct Stop {};
} // namespace named
} // namespace

template <> struct typed::Describe<named::Stop> {
    static constexpr typed::SubcommandText text{"Stops"};
};

namespace {

using Named = typed::Program<"named", "Named by their types", "1.0", named::SessionResume, named::HTTPGet, named::Stop>;

TEST(Typed, SubcommandsNamedAfterTheirTypes) {
    static_assert(typed::Describe<named::SessionResume>::variant == "SessionResume");
    static_assert(typed::Describe<named::SessionResume>::name == "session-resume");
    // Asked through the function because the description of Stop declares no name member to read,
    // unlike that of SessionResume above.
    static_assert(typed::command_name_of<named::Stop>() == "stop");
    const vur::cmdline::Tree tree = typed::tree_of<Named>();
    const vur::cmdline::Context context{&tree, "named", {}};
    const std::string help = vur::cmdline::render_help(context, 0);
    // SessionResume has no text, so its line in the help ends right after the name; the newline in
    // the search makes sure of that.
    for (const char* listed : {"  session-resume\n", "http-get        Fetches a page", "stop            Stops"})
        EXPECT_NE(help.find(listed), std::string::npos) << listed << "\n" << help;
    const std::vector<std::string> words{"named", "session-resume", "s1"};
    // The made name has to select the command on a line as well, not just appear in help.
    const auto parsed = typed::parse<Named>(vur::cmdline::Words(words));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(std::get<named::SessionResume>(*parsed).id, "s1");
}

} // namespace
