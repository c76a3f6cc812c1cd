/*
 * Checks the escaping of text for display and the Unicode tables declared in unicode_tables.hpp. A
 * table of inputs and expected outputs runs through both append_escaped and quoted, so the two
 * must agree on each row. The remaining tests look at the tables themselves: first that their
 * entries are in strictly rising order, then that their lookups give what a plain binary search
 * over whole code points gives. That search relies on the order the earlier tests assert, so an
 * ordering failure should be looked into before a lookup failure.
 */
#include "vur/cli/escape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/unicode_tables.hpp"

namespace {

using vur::cli::detail::append_escaped;
using vur::cmdline::escape_runs;
using vur::cli::detail::quoted;

// `expected` is the escaped text alone, without the prefix or the quotes that the two tests put
// around it. `name` also becomes the test's name, so it must stay unique once its punctuation is
// replaced.
struct Row {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

// sv literals so embedded NULs are kept.
using namespace std::string_view_literals;

constexpr Row rows[] = {
    {"empty", ""sv, ""sv},
    {"plain ascii", "hello, world ~'"sv, "hello, world ~'"sv},
    {"double quote", "a\"b"sv, "a\\\"b"sv},
    {"backslash", "a\\b"sv, "a\\\\b"sv},
    {"tab", "\t"sv, "\\t"sv},
    {"line feed", "a\nb"sv, "a\\nb"sv},
    {"carriage return", "\r"sv, "\\r"sv},
    {"nul", "a\0b"sv, "a\\0b"sv},
    {"escape control", "\x1b[0m"sv, "\\u{1b}[0m"sv},
    {"other c0 control", "\x01"sv, "\\u{1}"sv},
    {"delete", "\x7f"sv, "\\u{7f}"sv},
    {"c1 control", "\u0085"sv, "\\u{85}"sv},
    {"no-break space", "\u00a0"sv, "\\u{a0}"sv},
    {"ideographic space", "\u3000"sv, "\\u{3000}"sv},
    {"line separator", "\u2028"sv, "\\u{2028}"sv},
    {"combining mark after letter", "e\u0301"sv, "e\\u{301}"sv},
    {"soft hyphen", "\u00ad"sv, "\\u{ad}"sv},
    {"zero width space", "\u200b"sv, "\\u{200b}"sv},
    {"zero width joiner", "\u200d"sv, "\\u{200d}"sv},
    {"unassigned", "\xcd\xb8"sv, "\\u{378}"sv},
    {"private use", "\ue000"sv, "\\u{e000}"sv},
    {"variation selector", "\u2764\ufe0f"sv, "\u2764\\u{fe0f}"sv},
    {"tag character", "\U000E0041"sv, "\\u{e0041}"sv},
    {"hangul filler", "\u3164\uffa0"sv, "\\u{3164}\\u{ffa0}"sv},
    {"joiner between emoji", "\U0001F468\u200d\U0001F469"sv, "\U0001F468\\u{200d}\U0001F469"sv},
    {"last code point", "\xf4\x8f\xbf\xbf"sv, "\\u{10ffff}"sv},
    {"two-byte letter", "caf\u00e9"sv, "caf\u00e9"sv},
    {"three-byte letters", "\u65e5\u672c"sv, "\u65e5\u672c"sv},
    {"four-byte emoji", "\U0001F600!"sv, "\U0001F600!"sv},
    {"stray continuation", "a\x80z"sv, "a\\x80z"sv},
    {"truncated two-byte", "\xc3"sv, "\\xc3"sv},
    {"truncated four-byte", "\xf0\x9f\x98"sv, "\\xf0\\x9f\\x98"sv},
    {"interrupted sequence", "\xe6\x97z"sv, "\\xe6\\x97z"sv},
    {"overlong two-byte", "\xc0\xaf"sv, "\\xc0\\xaf"sv},
    {"overlong three-byte", "\xe0\x80\xaf"sv, "\\xe0\\x80\\xaf"sv},
    {"overlong four-byte", "\xf0\x8f\xbf\xbf"sv, "\\xf0\\x8f\\xbf\\xbf"sv},
    {"encoded surrogate", "\xed\xa0\x80"sv, "\\xed\\xa0\\x80"sv},
    {"above U+10FFFF", "\xf4\x90\x80\x80"sv, "\\xf4\\x90\\x80\\x80"sv},
    {"never-valid bytes", "\xc1\xf5\xfe\xff"sv, "\\xc1\\xf5\\xfe\\xff"sv},
    {"invalid then valid", "\xff\u00e9"sv, "\\xff\u00e9"sv},
};

// A row is shown by its name, so that test names and their parameters read the
// same in every build.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class EscapeTest : public testing::TestWithParam<Row> {};

TEST_P(EscapeTest, AppendsEscaped) {
    const Row& row = GetParam();
    // Starting from a filled string shows that the text is appended and what was there stays.
    std::string out = "prefix:";
    append_escaped(out, row.input);
    EXPECT_EQ(out, "prefix:" + std::string(row.expected));
}

TEST_P(EscapeTest, Quotes) {
    const Row& row = GetParam();
    EXPECT_EQ(quoted(row.input), "\"" + std::string(row.expected) + "\"");
}

INSTANTIATE_TEST_SUITE_P(Rows, EscapeTest, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) {
                             // GoogleTest takes only ASCII letters, digits and underscores here,
                             // and refuses duplicates: "above U+10FFFF" becomes "above_U_10FFFF".
                             std::string name;
                             for (char c : info.param.name) {
                                 name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                                 (c >= '0' && c <= '9')
                                             ? c
                                             : '_';
                             }
                             return name;
                         });

TEST(EscapeTable, RunsCoverEveryCodePointInOrder) {
    // Stops the test on an empty table, where size() - 1 would wrap around.
    ASSERT_NE(escape_runs.size(), 0u);
    const std::size_t last = escape_runs.size() - 1;
    EXPECT_EQ(escape_runs.code_point(0), 0u);
    // The final run starts one past the last code point, U+10FFFF, so every real code point has a
    // run that starts after it.
    EXPECT_EQ(escape_runs.code_point(last), 0x110000u);
    EXPECT_EQ(escape_runs.value(last), vur::cmdline::Escape::Never);
    for (std::size_t i = 1; i < escape_runs.size(); ++i) {
        EXPECT_GT(escape_runs.code_point(i), escape_runs.code_point(i - 1)) << "run " << i;
        // Neighbours of one kind would have been one run.
        EXPECT_NE(escape_runs.value(i), escape_runs.value(i - 1)) << "run " << i;
    }
}

TEST(EscapeTable, ContextRunsAndVariationBasesAreSorted) {
    using vur::cmdline::context_runs;
    using vur::cmdline::variation_bases;
    ASSERT_NE(context_runs.size(), 0u);
    EXPECT_EQ(context_runs.code_point(0), 0u);
    EXPECT_EQ(context_runs.value(context_runs.size() - 1), 0u);
    for (std::size_t i = 1; i < context_runs.size(); ++i) {
        EXPECT_GT(context_runs.code_point(i), context_runs.code_point(i - 1)) << "run " << i;
        EXPECT_NE(context_runs.value(i), context_runs.value(i - 1)) << "run " << i;
    }
    // A base's value is an index into variation_sets, so it must lie below that table's size.
    for (std::size_t i = 0; i < variation_bases.size(); ++i)
        EXPECT_LT(variation_bases.value(i), vur::cmdline::variation_sets.size()) << "base " << i;
    // Only the order is checked here: unlike runs, neighbouring bases may share a value.
    for (std::size_t i = 1; i < variation_bases.size(); ++i)
        EXPECT_GT(variation_bases.code_point(i), variation_bases.code_point(i - 1)) << "base " << i;
}

// The tables keep 16 bits of each code point and the start of each plane:
// a lookup is checked against a search of the whole code points, at every
// entry, on either side of it, and at each plane's first and last code
// point, where a run that starts in an earlier plane holds what comes first.
template <class Table>
void expect_lookups_match_a_search(const Table& table, const char* name) {
    std::vector<std::uint32_t> whole;
    for (std::size_t i = 0; i < table.size(); ++i) whole.push_back(table.code_point(i));
    // Index of the last entry not above `cp`, or size() when all entries are above it. With
    // entries 0x0, 0x20 and 0x7f, 0x41 gives index 1: upper_bound stops at index 2, and the entry
    // before it is the answer.
    const auto search = [&](std::uint32_t cp) {
        const auto past = std::upper_bound(whole.begin(), whole.end(), cp);
        return past == whole.begin() ? table.size() : static_cast<std::size_t>(past - whole.begin()) - 1;
    };
    std::vector<std::uint32_t> points;
    // Unicode ends with plane 0x10; plane 0x11 holds the closing entry of escape_runs at 0x110000,
    // and 0x12 lies beyond it.
    for (std::uint32_t plane = 0; plane <= 0x12; ++plane) {
        points.push_back(plane << 16);
        points.push_back((plane << 16) + 0xFFFF);
    }
    points.push_back(0xFFFFFFFFu);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t cp = table.code_point(i);
        points.insert(points.end(), {cp, cp + 1});
        // Below code point 0 there is nothing to probe, and the subtraction would wrap.
        if (cp != 0) points.push_back(cp - 1);
    }
    for (std::uint32_t cp : points) {
        const std::size_t expected = search(cp);
        EXPECT_EQ(table.at_or_before(cp), expected) << name << " at U+" << std::hex << cp;
        // The size comparison comes first because `whole` has no element at size(). at_or_before
        // accepts an earlier entry, whereas find must report size() unless the entry is exactly
        // `cp`.
        const bool exact = expected != table.size() && whole[expected] == cp;
        EXPECT_EQ(table.find(cp), exact ? expected : table.size()) << name << " at U+" << std::hex << cp;
    }
}

TEST(EscapeTable, LookupsAgreeWithASearchOfTheWholeCodePoints) {
    expect_lookups_match_a_search(escape_runs, "escape_runs");
    expect_lookups_match_a_search(vur::cmdline::context_runs, "context_runs");
    expect_lookups_match_a_search(vur::cmdline::variation_bases, "variation_bases");
}

} // namespace
