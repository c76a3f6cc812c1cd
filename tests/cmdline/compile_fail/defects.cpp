// Mistakes in a tree that must not compile. Built once per DEFECT value by
// tests/CMakeLists.txt: 0 is the sound tree (it must compile, so that the
// others are known to fail for their own reason), every other value one
// mistake.
#include <cstdint>
#include <string>
#include <string_view>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/enum.hpp"

#if DEFECT == 12
#include <vector>

#include "vur/cli/cli.hpp"
#endif
#if DEFECT == 13 || DEFECT == 15 || DEFECT >= 18
#include <vector>

#include "vur/cmdline/typed.hpp"
#endif

namespace {

// The example kind of value_kind.hpp: its conversion is constexpr, so a
// constant grammar converts its default when compiled.
struct Celsius {
    using type = std::int64_t;
    static constexpr std::string_view name = "celsius";
    static constexpr bool negative_numbers = true;
    static constexpr vur::cmdline::ValueFault convert(std::string_view word, type& out) noexcept {
        const vur::cmdline::ValueFault fault = vur::cmdline::I64::convert(word, out);
        return fault == vur::cmdline::ValueFault::None && out < -273 ? vur::cmdline::ValueFault::OutOfRange : fault;
    }
};
static_assert(vur::cmdline::ConstantConversion<Celsius>);

#if DEFECT == 14
// The same kind with a conversion that only runs at run time.
struct RuntimeCelsius : Celsius {
    static vur::cmdline::ValueFault convert(std::string_view word, type& out) noexcept;
};
static_assert(!vur::cmdline::ConstantConversion<RuntimeCelsius>);
#endif

constexpr std::string_view ghost[] = {"ghost"};
constexpr std::string_view name_twice[] = {"name", "name"};

#if DEFECT == 11
const std::string text();
#endif

constexpr void build(vur::cmdline::Tree& tree) {
    auto root = tree.root("tool");
    // A view that is a temporary is taken: what it shows outlives it.
    root.arg("name").long_name("name").help(std::string_view("The name"));
    auto sub = root.subcommand("fetch");
    sub.arg("url").required();
    sub.arg("cold").long_name("cold").kind<Celsius>().default_value("-40");
    sub.arg("acute").short_name(U'\u00e9').flag(); // a short name past ASCII: the check takes it at compile time
#if DEFECT == 1 // a duplicate long name
    root.arg("label").long_name("name");
#elif DEFECT == 2 // a conflict that names no argument
    sub.arg("fast").long_name("fast").flag().conflicts_with_all(ghost);
#elif DEFECT == 3 // a default that its own kind refuses
    sub.arg("retries").long_name("retries").kind<vur::cmdline::U32>().default_value("many");
#elif DEFECT == 4 // a required positional after an optional one
    sub.arg("mirror"), sub.arg("target").required();
#elif DEFECT == 5 // a flag kind paired with a value-taking action
    sub.arg("quiet").long_name("quiet").flag().action(vur::cmdline::Action::Append);
#elif DEFECT == 6 // a subcommand name taken twice
    root.subcommand("fetch");
#elif DEFECT == 8 // a group member named twice
    root.group("names").members(name_twice);
#elif DEFECT == 9 // a subcommand that would be read as an option
    root.subcommand("--run");
#elif DEFECT == 14 // a default of a kind that cannot convert at compile time
    sub.arg("hot").long_name("hot").kind<RuntimeCelsius>().default_value("40");
#elif DEFECT == 10 // a default on a flag
    sub.arg("quiet").long_name("quiet").flag().default_value("true");
#elif DEFECT == 21 // an environment name holding '=': it would read TOKEN
    sub.arg("token").long_name("token").env("TOKEN=prod");
#elif DEFECT == 25 // an argument without help where every one needs some
    root.help_expected();
    root.arg("quiet").long_name("quiet").flag();
#elif DEFECT == 30 // a short name help would show escaped: a no-break space
    sub.arg("space").short_name(U'\u00a0').flag();
#endif
}

} // namespace

#if DEFECT == 13 // a typed description whose conflict names no field
struct Fetch : vur::cmdline::typed::Subcommand<"Fetch"> {
    bool fast = false;
    static constexpr vur::cmdline::typed::SubcommandText text{"Fetch"};
    static constexpr auto fields =
        vur::cmdline::typed::field_list(vur::cmdline::typed::option<"fast">(&Fetch::fast, {.conflicts_with = "quick"}));
};
#endif

#if DEFECT == 15 // a description read over a tree whose arguments are in another order
struct Copy {
    std::string from, to;
};
template <> struct vur::cmdline::typed::Describe<Copy> {
    static constexpr auto fields = vur::cmdline::typed::field_list(vur::cmdline::typed::positional<"from">(&Copy::from),
                                                                   vur::cmdline::typed::positional<"to">(&Copy::to));
};
constexpr void swapped(vur::cmdline::Tree& t) {
    auto root = t.root("copy");
    root.arg("to").required();
    root.arg("from").required();
}
bool read(vur::cmdline::Words words, Copy& out) { return vur::cmdline::typed::read_common<swapped>(words, out); }
#endif

#if DEFECT == 16 // two enumerators with one name on the command line
enum class Mode { Fast, FAST };
inline constexpr vur::cmdline::KindInfo mode_kind = vur::cmdline::kind_of<vur::cmdline::ValueEnum<Mode::Fast, Mode::FAST>>;
#elif DEFECT == 17 // a value that no enumerator names
enum class Mode { Fast };
inline constexpr vur::cmdline::KindInfo mode_kind =
    vur::cmdline::kind_of<vur::cmdline::ValueEnum<Mode::Fast, static_cast<Mode>(7)>>;
#endif

#if DEFECT == 18 // a field of 16 bits over an argument declared as a 32-bit integer
struct Count {
    std::int16_t n = 0;
};
template <> struct vur::cmdline::typed::Describe<Count> {
    static constexpr auto fields = vur::cmdline::typed::field_list(vur::cmdline::typed::option<"n">(&Count::n));
};
constexpr void wide(vur::cmdline::Tree& t) { t.root("count").arg("n").long_name("n").kind<vur::cmdline::Integer<std::int32_t>>(); }
bool read(vur::cmdline::Words words, Count& out) { return vur::cmdline::typed::read_common<wide>(words, out); }
#elif DEFECT == 19 || DEFECT == 20 // a member narrower than its kind's values, or of another sign
struct Level : vur::cmdline::typed::Subcommand<"Level", "level", "Sets the level"> {
#if DEFECT == 19
    std::uint8_t level = 0;
    static constexpr auto fields = vur::cmdline::typed::field_list(
        vur::cmdline::typed::option<&Level::level, vur::cmdline::Bounded<unsigned, 0, 1000>>());
#else
    int level = 0;
    static constexpr auto fields =
        vur::cmdline::typed::field_list(vur::cmdline::typed::option<&Level::level, vur::cmdline::U32>());
#endif
};
bool read(vur::cmdline::Words words) { return vur::cmdline::typed::parse<Level>(words).has_value(); }
#elif DEFECT == 22 // a list whose initializer would be its default
struct Tags : vur::cmdline::typed::Subcommand<"Tags", "tags", "Tags"> {
    std::vector<unsigned> sizes = {1, 2};
    static constexpr auto fields = vur::cmdline::typed::field_list(
        vur::cmdline::typed::option<&Tags::sizes>({.default_from_initializer = true}));
};
bool read(vur::cmdline::Words words) { return vur::cmdline::typed::parse<Tags>(words).has_value(); }
#elif DEFECT == 23 // two fields of subcommands, one of them in a flattened struct
struct Stop : vur::cmdline::typed::Subcommand<"Stop", "stop", "Stops"> {};
struct Common : vur::cmdline::typed::Args<"Common"> {
    std::optional<std::variant<Stop>> then;
    static constexpr auto fields = vur::cmdline::typed::field_list(vur::cmdline::typed::nested<&Common::then>());
};
struct Run : vur::cmdline::typed::Subcommand<"Run", "run", "Runs"> {
    Common common;
    std::optional<std::variant<Stop>> after;
    static constexpr auto fields = vur::cmdline::typed::field_list(vur::cmdline::typed::flatten<&Run::common>(),
                                                                   vur::cmdline::typed::nested<&Run::after>());
};
bool read(vur::cmdline::Words words) { return vur::cmdline::typed::parse<Run>(words).has_value(); }
#elif DEFECT == 27 // a flattened struct inside a flattened struct
struct Inner : vur::cmdline::typed::Args<"Inner"> {
    bool deep = false;
    static constexpr auto fields = vur::cmdline::typed::field_list(vur::cmdline::typed::option<&Inner::deep>());
};
struct Outer : vur::cmdline::typed::Args<"Outer"> {
    Inner inner;
    static constexpr auto fields = vur::cmdline::typed::field_list(vur::cmdline::typed::flatten<&Outer::inner>());
};
struct Run : vur::cmdline::typed::Subcommand<"Run", "run", "Runs"> {
    Outer outer;
    static constexpr auto fields = vur::cmdline::typed::field_list(vur::cmdline::typed::flatten<&Run::outer>());
};
bool read(vur::cmdline::Words words) { return vur::cmdline::typed::parse<Run>(words).has_value(); }
#elif DEFECT == 26 // a variable named and taken from the id too
struct Login : vur::cmdline::typed::Subcommand<"Login", "login", "Logs in"> {
    std::optional<std::string> token;
    static constexpr auto fields = vur::cmdline::typed::field_list(
        vur::cmdline::typed::option<&Login::token>({.env = "LOGIN_TOKEN", .env_from_id = true}));
};
bool read(vur::cmdline::Words words) { return vur::cmdline::typed::parse<Login>(words).has_value(); }
#elif DEFECT == 28 // two alternatives for external subcommands
struct Other : vur::cmdline::typed::External<> {};
using Hub = vur::cmdline::typed::Program<"hub", "Runs tools", "1.0", Other, vur::cmdline::typed::External<>>;
bool read(vur::cmdline::Words words) { return vur::cmdline::typed::parse<Hub>(words).has_value(); }
#elif DEFECT == 29 // external words read as numbers, which the name is not
using Hub = vur::cmdline::typed::Program<"hub", "Runs tools", "1.0",
                                         vur::cmdline::typed::External<vur::cmdline::Integer<int>>>;
bool read(vur::cmdline::Words words) { return vur::cmdline::typed::parse<Hub>(words).has_value(); }
#elif DEFECT == 32 || DEFECT == 33 // a member that is not what its kind makes; a default it refuses
struct Point {
    int x = 0, y = 0;
};
constexpr vur::cmdline::Expected<Point, std::string_view> point(std::string_view word) {
    if (word != "0,0") return vur::cmdline::Unexpected(std::string_view("only the origin"));
    return Point{};
}
struct Plot : vur::cmdline::typed::Subcommand<"Plot", "plot", "Plots"> {
#if DEFECT == 32
    int at = 0;
    static constexpr auto fields =
        vur::cmdline::typed::field_list(vur::cmdline::typed::option<&Plot::at, vur::cmdline::Parsed<&point>>());
#else
    Point at;
    static constexpr auto fields = vur::cmdline::typed::field_list(
        vur::cmdline::typed::option<&Plot::at, vur::cmdline::Parsed<&point>>({.default_value = "1,1"}));
#endif
};
bool read(vur::cmdline::Words words) { return vur::cmdline::typed::parse<Plot>(words).has_value(); }
#elif DEFECT == 24 // an enum field that names no kind
enum class Shade { Light, Dark };
struct Paint : vur::cmdline::typed::Subcommand<"Paint", "paint", "Paints"> {
    Shade shade = Shade::Light;
    static constexpr auto fields = vur::cmdline::typed::field_list(vur::cmdline::typed::option<&Paint::shade>());
};
bool read(vur::cmdline::Words words) { return vur::cmdline::typed::parse<Paint>(words).has_value(); }
#elif DEFECT == 31 // a typed command that asks every argument for help, and a field without any
struct Ask : vur::cmdline::typed::Subcommand<"Ask", "ask"> {
    static constexpr vur::cmdline::typed::SubcommandText text{.about = "Asks", .help_expected = true};
    bool loud = false;
    static constexpr auto fields = vur::cmdline::typed::field_list(vur::cmdline::typed::option<&Ask::loud>());
};
bool read(vur::cmdline::Words words) { return vur::cmdline::typed::parse<Ask>(words).has_value(); }
#endif

vur::cmdline::Tree make() {
#if DEFECT == 7 // a name that would dangle: a temporary string
    vur::cmdline::Tree tree;
    tree.root("tool").arg(std::string("temporary"));
    return tree;
#elif DEFECT == 11 // a help text that would dangle: a const temporary string
    vur::cmdline::Tree tree;
    tree.root("tool").arg("name").help(text());
    return tree;
#elif DEFECT == 12 // a refusal that would dangle: the words of a temporary vector
    (void)vur::cli::parse_args(std::vector<std::string>{"vur", "--bogus"});
    return {};
#elif DEFECT == 13
    return vur::cmdline::typed::tree_of<vur::cmdline::typed::Program<"tool", "", "", Fetch>>();
#else
    return vur::cmdline::build_checked<build>(nullptr);
#endif
}
