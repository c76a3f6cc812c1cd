// What a word is by its shape alone: the lexer's whole table, including the
// words on its edges ("-", "--", "--=", "-=", empty, non-ASCII).
#include <gtest/gtest.h>

#include <string_view>

#include "vur/cmdline/lexer.hpp"

namespace {

using vur::cmdline::lex;
using vur::cmdline::Shape;

// One word and everything lex must report for it. has_value is kept apart from value because
// "--name" and "--name=" both have an empty value and differ only in that flag.
struct Row {
    std::string_view word;
    Shape shape;
    std::string_view name, value;
    bool has_value;
    bool option_like;
};

// A long word splits at its first '=', so "--name=v=w" gives the name "name" and the value "v=w".
// A short word is not split: "-o=v" keeps "o=v" as its name and has no value. "--" counts as
// option-like while "-" does not.
constexpr Row rows[] = {
    {"", Shape::Plain, "", "", false, false},
    {"file", Shape::Plain, "", "", false, false},
    {"a-b", Shape::Plain, "", "", false, false},
    {"=x", Shape::Plain, "", "", false, false},
    {"-", Shape::Dash, "", "", false, false},
    {"--", Shape::Escape, "", "", false, true},
    {"---", Shape::Long, "-", "", false, true},
    {"--name", Shape::Long, "name", "", false, true},
    {"--name=", Shape::Long, "name", "", true, true},
    {"--name=v=w", Shape::Long, "name", "v=w", true, true},
    {"--=x", Shape::Long, "", "x", true, true},
    {"--é", Shape::Long, "é", "", false, true},
    {"-a", Shape::Short, "a", "", false, true},
    {"-abc", Shape::Short, "abc", "", false, true},
    {"-o=v", Shape::Short, "o=v", "", false, true},
    {"-=", Shape::Short, "=", "", false, true},
    {"-5", Shape::Short, "5", "", false, true},
};

TEST(Lexer, EveryShape) {
    // The checks are EXPECTs that print the word, so one bad row names itself and the remaining
    // rows still run.
    for (const Row& r : rows) {
        const auto l = lex(r.word);
        EXPECT_EQ(l.shape, r.shape) << r.word;
        EXPECT_EQ(l.name, r.name) << r.word;
        EXPECT_EQ(l.value, r.value) << r.word;
        EXPECT_EQ(l.has_value, r.has_value) << r.word;
        EXPECT_EQ(l.option_like(), r.option_like) << r.word;
    }
    // Checked at compile time: a lexer that stopped being usable in constant expressions would
    // break the build, not just this test.
    static_assert(lex("--x=1").value == "1", "the lexer works in constant evaluation");
}

TEST(Lexer, NegativeNumbersByShape) {
    using vur::cmdline::looks_like_negative_number;
    EXPECT_TRUE(looks_like_negative_number("-5"));
    // A dash followed by a digit is enough, and what comes after is not judged. The table above
    // gives "-5" the shape Short, so shape alone does not tell a number from a short option.
    EXPECT_TRUE(looks_like_negative_number("-0x"));
    EXPECT_FALSE(looks_like_negative_number("-"));
    EXPECT_FALSE(looks_like_negative_number("-a5"));
    EXPECT_FALSE(looks_like_negative_number("--5"));
    EXPECT_FALSE(looks_like_negative_number("5"));
}

} // namespace
