// Fields whose kind is a function of the program's that makes the member's
// whole value from one word (Parsed): a point, a range, a list of numbers
// from one word, a duration; each alone, optional or a list of them.
#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/help.hpp"
#include "vur/cmdline/typed.hpp"

namespace {

namespace cl = vur::cmdline;
namespace typed = cl::typed;

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

constexpr std::optional<int> number(std::string_view word) {
    int n = 0;
    if (cl::Integer<int>::convert(word, n) != cl::ValueFault::None) return std::nullopt;
    return n;
}
// "3,4". A constexpr function, whose reason is a std::string_view:
// clang 19 cannot move a std::string of libstdc++ 12 in a constant expression.
constexpr cl::Expected<Point, std::string_view> parse_point(std::string_view word) {
    const std::size_t comma = word.find(',');
    const auto x = number(word.substr(0, comma));
    const auto y = comma == std::string_view::npos ? std::nullopt : number(word.substr(comma + 1));
    if (!x || !y) return cl::Unexpected(std::string_view("a point is two numbers, as 3,4"));
    return Point{*x, *y};
}
// "1..5", its start not after its end
constexpr cl::Expected<std::pair<int, int>, std::string_view> parse_range(std::string_view word) {
    const std::size_t dots = word.find("..");
    const auto from = number(word.substr(0, dots));
    const auto to = dots == std::string_view::npos ? std::nullopt : number(word.substr(dots + 2));
    if (!from || !to) return cl::Unexpected(std::string_view("a range is written 1..5"));
    if (*from > *to) return cl::Unexpected(std::string_view("a range that ends before it starts"));
    return std::pair{*from, *to};
}
// "1,2,3": one word, one list
constexpr cl::Expected<std::vector<int>, std::string_view> parse_numbers(std::string_view word) {
    std::vector<int> out;
    for (std::size_t at = 0;;) {
        const std::size_t comma = word.find(',', at);
        const auto n = number(word.substr(at, comma - at));
        if (!n) return cl::Unexpected(std::string_view("numbers apart by commas"));
        out.push_back(*n);
        if (comma == std::string_view::npos) return out;
        at = comma + 1;
    }
}
// "90s", "2m": not constexpr, so a typed field of it takes no default.
cl::Expected<std::chrono::seconds, std::string_view> parse_seconds(std::string_view word) {
    if (word.empty()) return cl::Unexpected(std::string_view("no duration"));
    const auto n = number(word.substr(0, word.size() - 1));
    if (!n || (word.back() != 's' && word.back() != 'm')) return cl::Unexpected(std::string_view("a duration is 90s or 2m"));
    return std::chrono::seconds(word.back() == 'm' ? *n * 60 : *n);
}
#ifdef __cpp_lib_expected
// A std::expected does as well.
std::expected<int, std::string> parse_level(std::string_view word) {
    if (const auto n = number(word)) return *n;
    return std::unexpected(std::string("not a level"));
}
static_assert(cl::ParsedKind<cl::Parsed<&parse_level>>);
#endif
static_assert(cl::ConstantConversion<cl::Parsed<&parse_point>>);
static_assert(!cl::ConstantConversion<cl::Parsed<&parse_seconds>>);

struct Plot {
    Point at;
    std::optional<std::pair<int, int>> range;
    std::vector<Point> marks;
    std::vector<int> weights;
    std::optional<std::chrono::seconds> timeout;
    friend bool operator==(const Plot&, const Plot&) = default;
};

} // namespace

template <> struct typed::Describe<Plot> : typed::Subcommand<"Plot", "plot"> {
    static constexpr typed::SubcommandText text{"Plots points"};
    static constexpr auto fields = typed::field_list(
        typed::option<&Plot::at, cl::Parsed<&parse_point>>({.help = "Where", .default_value = "0,0"}),
        typed::option<&Plot::range, cl::Parsed<&parse_range>>(),
        typed::option<&Plot::marks, cl::Parsed<&parse_point>>({.short_name = 'm'}),
        typed::option<&Plot::weights, cl::Parsed<&parse_numbers>>({.default_value = "1"}),
        typed::option<&Plot::timeout, cl::Parsed<&parse_seconds>>());
};

namespace {

std::string show(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST(TypedParsed, MakesTheWholeMemberOrRefusesWithTheFunctionsReason) {
    const Point origin{};
    const struct {
        std::vector<std::string> words;
        Plot plot;          // when read
        std::string_view refused = {}; // else the refusal's first line
    } cases[] = {
        {{}, Plot{origin, {}, {}, {1}, {}}},
        {{"--at", "3,4"}, Plot{{3, 4}, {}, {}, {1}, {}}},
        {{"--at=-3,4", "--range", "1..5"}, Plot{{-3, 4}, std::pair{1, 5}, {}, {1}, {}}},
        {{"-m", "1,2", "-m", "3,4", "5,6"}, Plot{origin, {}, {{1, 2}, {3, 4}, {5, 6}}, {1}, {}}},
        {{"--weights", "1,2,3"}, Plot{origin, {}, {}, {1, 2, 3}, {}}},
        {{"--timeout", "2m"}, Plot{origin, {}, {}, {1}, std::chrono::seconds(120)}},
        {{"--at", "3"}, {}, "error: invalid value '3' for '--at <AT>': a point is two numbers, as 3,4\n"},
        {{"--range", "5..1"}, {}, "error: invalid value '5..1' for '--range <RANGE>': a range that ends before it starts\n"},
        {{"-m", "1,2", "x"}, {}, "error: invalid value 'x' for '--marks <MARKS>...': a point is two numbers, as 3,4\n"},
        {{"--weights", "1,,2"}, {}, "error: invalid value '1,,2' for '--weights <WEIGHTS>': numbers apart by commas\n"},
        {{"--timeout", "soon"}, {}, "error: invalid value 'soon' for '--timeout <TIMEOUT>': a duration is 90s or 2m\n"},
        // the function's words shown so that they cannot steer the terminal
        {{"--weights", "\x1b"}, {}, "error: invalid value '\\u{1b}' for '--weights <WEIGHTS>': numbers apart by commas\n"},
    };
    const cl::Tree tree = typed::tree_of<Plot>();
    // Each line as the common path may read it, and with a "--" after it,
    // which only the full match takes.
    for (const bool full : {false, true})
        for (const auto& c : cases) {
            std::vector<std::string> words = c.words;
            words.insert(words.begin(), "plot");
            if (full) words.push_back("--");
            SCOPED_TRACE(show(words));
            const auto plot = typed::parse<Plot>(cl::Words(words));
            if (c.refused.empty()) {
                ASSERT_TRUE(plot) << cl::format(plot.error(), tree).message;
                EXPECT_EQ(*plot, c.plot);
            } else {
                ASSERT_FALSE(plot);
                EXPECT_EQ(plot.error().kind(), cl::ParseErrorKind::ValueRejected);
                const std::string message = cl::format(plot.error(), tree).message;
                EXPECT_EQ(message.substr(0, message.find('\n') + 1), c.refused);
            }
        }
    const std::string help = cl::render_help({&tree, "plot", {}}, 0);
    for (const char* shown : {"--at <AT>            Where [default: 0,0]", "-m, --marks <MARKS>...",
                              "--weights <WEIGHTS>  [default: 1]", "--timeout <TIMEOUT>"})
        EXPECT_NE(help.find(shown), std::string::npos) << shown << "\n" << help;
}

// update_from makes the values the line gives and keeps the others, its
// list's included.
TEST(TypedParsed, UpdateMakesOnlyWhatTheLineGives) {
    const Plot before{{1, 1}, std::pair{0, 9}, {{2, 2}}, {7, 7}, std::chrono::seconds(5)};
    const struct {
        std::vector<std::string> words;
        Plot after;
    } cases[] = {
        {{"plot"}, before},
        {{"plot", "--at", "5,6", "--weights", "3"}, Plot{{5, 6}, std::pair{0, 9}, {{2, 2}}, {3}, std::chrono::seconds(5)}},
        {{"plot", "-m", "4,4", "--range", "2..3", "--timeout", "1m"},
         Plot{{1, 1}, std::pair{2, 3}, {{4, 4}}, {7, 7}, std::chrono::seconds(60)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.words));
        Plot plot = before;
        const auto refusal = typed::update_from(plot, cl::Words(c.words));
        ASSERT_FALSE(refusal) << cl::format(*refusal, typed::tree_for_update<Plot>()).message;
        EXPECT_EQ(plot, c.after);
    }
}

// The builder takes the same kind: the match holds the word, which the
// kind makes into the value; a default the function refuses is a defect
// found when the tree is checked, constexpr function or not.
TEST(TypedParsed, TheBuildersKind) {
    const auto tree_with = [](std::string_view at, std::string_view timeout) {
        cl::Tree tree;
        cl::CommandRef root = tree.root("plot");
        root.arg("at").long_name("at").kind<cl::Parsed<&parse_point>>().default_value(at);
        root.arg("timeout").long_name("timeout").kind<cl::Parsed<&parse_seconds>>().default_value(timeout);
        return tree;
    };
    const struct {
        std::string_view at, timeout;
        bool sound;
    } defaults[] = {{"0,0", "90s", true}, {"0", "90s", false}, {"0,0", "90", false}};
    for (const auto& d : defaults) {
        const auto defect = cl::find_defect(tree_with(d.at, d.timeout));
        EXPECT_EQ(!defect, d.sound) << d.at << " " << d.timeout;
        if (defect) {
            EXPECT_EQ(defect->what, "a default that its value kind refuses, argument");
        }
    }
    const cl::Tree tree = tree_with("0,0", "90s");
    const std::vector<std::string> words{"plot", "--at", "3,4"};
    auto matched = cl::match(tree, cl::Words(words));
    ASSERT_TRUE(matched);
    cl::ArgMatches root = matched->root();
    const auto at = root.remove_one<cl::Parsed<&parse_point>>("at");
    const auto timeout = root.remove_one<cl::Parsed<&parse_seconds>>("timeout");
    ASSERT_TRUE(at && timeout);
    EXPECT_EQ(*at, "3,4");
    EXPECT_EQ(cl::Parsed<&parse_point>::make(*at), (Point{3, 4}));
    EXPECT_EQ(cl::Parsed<&parse_seconds>::make(*timeout), std::chrono::seconds(90));
}

} // namespace
