// vur::cmdline::Expected, what the engine's refusable calls return: a value
// or a reason, kept apart even when both have one type, moved rather than
// copied, and carried over to and from std::expected unchanged.
#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "vur/cmdline/expected.hpp"

namespace {

using vur::cmdline::Expected;
using vur::cmdline::Unexpected;

TEST(Expected, AValueAndAReasonOfOneTypeStayApart) {
    const Expected<int, int> value = 7;
    const Expected<int, int> reason = Unexpected(7);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, 7);
    ASSERT_FALSE(reason);
    EXPECT_EQ(reason.error(), 7);
    EXPECT_NE(value, reason);
    EXPECT_EQ(value, 7);
    EXPECT_NE(reason, 7);
    EXPECT_EQ(reason, Unexpected(7));
    EXPECT_NE(value, Unexpected(7));
    EXPECT_EQ(reason.value_or(1), 1);
    EXPECT_EQ(value.value_or(1), 7);
}

TEST(Expected, MovesWhatItHolds) {
    Expected<std::unique_ptr<int>, std::unique_ptr<std::string>> value = std::make_unique<int>(3);
    const std::unique_ptr<int> taken = *std::move(value);
    EXPECT_EQ(*taken, 3);
    Expected<std::unique_ptr<int>, std::unique_ptr<std::string>> reason =
        Unexpected(std::make_unique<std::string>("no"));
    const std::unique_ptr<std::string> why = std::move(reason).error();
    EXPECT_EQ(*why, "no");
}

// Assigned across, it holds the other side's and nothing of its own (the
// sanitizer builds see a string left behind or freed twice).
TEST(Expected, AssignsAValueOverAReasonAndBack) {
    using Result = Expected<std::string, std::string>;
    const Result value = std::string(40, 'v');
    const Result reason = Unexpected(std::string(40, 'r'));
    Result held = value;
    held = reason;
    ASSERT_FALSE(held);
    EXPECT_EQ(held.error(), std::string(40, 'r'));
    held = value;
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, std::string(40, 'v'));
    held = Result(Unexpected(std::string(40, 's')));
    EXPECT_EQ(held.error(), std::string(40, 's'));
    held = Result(std::string(40, 'w'));
    EXPECT_EQ(*held, std::string(40, 'w'));
    const Result& same = held;
    held = same; // itself
    EXPECT_EQ(*held, std::string(40, 'w'));
    Result moved = std::move(held);
    EXPECT_EQ(*moved, std::string(40, 'w'));
}

TEST(Expected, DefaultsToADefaultValue) {
    const Expected<std::string, int> made;
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->size(), 0u);
}

// Code written for std::expected keeps working on the engine's results.
TEST(Expected, CarriesOverToAndFromStdExpected) {
    const auto make = [](bool ok) -> Expected<std::string, int> {
        if (!ok) return std::unexpected(4);
        return std::string("text");
    };
    const std::expected<std::string, int> value = make(true);
    const std::expected<std::string, int> reason = make(false);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, "text");
    ASSERT_FALSE(reason.has_value());
    EXPECT_EQ(reason.error(), 4);
    const std::expected<std::unique_ptr<int>, int> moved =
        Expected<std::unique_ptr<int>, int>(std::make_unique<int>(9));
    EXPECT_EQ(**moved, 9);
}

TEST(ExpectedDeathTest, ValueWithoutOneStopsTheProgram) {
    const Expected<int, std::string> reason = Unexpected(std::string("refused"));
    EXPECT_DEATH((void)reason.value(), "called without a value");
}

} // namespace
