// Generated command lines, each parsed and held to what the oracle predicts:
// the exact command when the line is well formed, the kind of refusal when
// one thing was broken on purpose. The oracle fuzzer drives the same
// generator with its input bytes; here seeds drive it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "oracle.hpp"

namespace {

using vur::oracle::Case;
using vur::oracle::Mutation;
using vur::oracle::Source;

// Enough for every subcommand to meet every mutation that applies to it
// several times over, and still quick in a Debug build.
constexpr std::uint64_t seeded_cases = 4000;
constexpr std::size_t reported = 10; // failures shown before the loop gives up

// Runs `make(i)` for i in [0, count) through the parser; reports the first
// few disagreements with the words that produced them.
template <class Make> void expect_agreement(std::uint64_t count, Make make) {
    std::size_t failures = 0;
    for (std::uint64_t i = 0; i < count && failures < reported; ++i) {
        const Case c = make(i);
        const std::string why = vur::oracle::disagreement(c);
        if (why.empty()) continue;
        ++failures;
        ADD_FAILURE() << "case " << i << ": " << vur::oracle::describe(c) << "\n" << why;
    }
}

TEST(Oracle, SeededCasesAgreeWithTheParser) {
    expect_agreement(seeded_cases, [](std::uint64_t seed) {
        Source source(seed);
        return vur::oracle::generate(source);
    });
}

// The fuzzer's reading of bytes: short inputs, long ones, and bytes that
// run out half way through a choice.
TEST(Oracle, ByteDrivenCasesAgreeWithTheParser) {
    expect_agreement(seeded_cases / 2, [](std::uint64_t i) {
        Source lengths(i + 0x5EED);
        std::vector<std::uint8_t> bytes(lengths.below(i % 4 == 0 ? 8 : 200));
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(lengths.below(256));
        Source source{std::span<const std::uint8_t>(bytes)};
        return vur::oracle::generate(source);
    });
}

// A generator that stopped reaching some subcommand or mutation would still
// agree with the parser; so the seeded loop must reach all of them.
TEST(Oracle, SeededCasesReachEverySubcommandAndMutation) {
    std::set<std::pair<std::string_view, std::string_view>> variants;
    std::set<Mutation> mutations;
    for (std::uint64_t seed = 0; seed < seeded_cases; ++seed) {
        Source source(seed);
        const Case c = vur::oracle::generate(source);
        variants.emplace(c.variant, c.live_variant);
        mutations.insert(c.mutation);
    }
    for (const auto& v : vur::oracle::all_variants())
        EXPECT_TRUE(variants.contains(v)) << v.first << " " << v.second << " never generated";
    for (std::size_t m = 0; m < vur::oracle::mutation_count; ++m)
        EXPECT_TRUE(mutations.contains(static_cast<Mutation>(m)))
            << vur::oracle::to_string(static_cast<Mutation>(m)) << " never generated";
}

// An empty fuzzer input is the plainest well-formed line, so that the
// fuzzer starts from something the parser accepts.
TEST(Oracle, EmptyBytesMakeThePlainestLine) {
    Source source{std::span<const std::uint8_t>()};
    const Case c = vur::oracle::generate(source);
    EXPECT_EQ(c.args, (std::vector<std::string>{"vur", "setup", "a"}));
    EXPECT_EQ(c.mutation, Mutation::None);
    EXPECT_EQ(vur::oracle::disagreement(c), "");
}

// The comparison itself: a prediction that is wrong in any part must be
// reported, or every check above would pass vacuously.
TEST(Oracle, WrongPredictionsAreReported) {
    std::size_t accepted = 0, refused = 0;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        Source source(seed);
        const Case c = vur::oracle::generate(source);
        ASSERT_EQ(vur::oracle::disagreement(c), "") << vur::oracle::describe(c);
        // The same line predicted as another command, and as a refusal (of
        // another kind when it is one).
        EXPECT_NE(vur::oracle::disagreement(vur::oracle::predicting_another_command(c)), "")
            << vur::oracle::describe(c);
        if (c.mutation == Mutation::None) {
            EXPECT_NE(vur::oracle::disagreement(vur::oracle::predicting_refusal(
                          c, Mutation::ExtraPositional, vur::cli::ParseErrorKind::UnexpectedArgument)),
                      "")
                << vur::oracle::describe(c);
            ++accepted;
        } else {
            const auto other_kind = c.refused == vur::cli::ParseErrorKind::HelpRequested
                                        ? vur::cli::ParseErrorKind::VersionRequested
                                        : vur::cli::ParseErrorKind::HelpRequested;
            EXPECT_NE(vur::oracle::disagreement(vur::oracle::predicting_refusal(c, c.mutation, other_kind)), "")
                << vur::oracle::describe(c);
            ++refused;
        }
    }
    EXPECT_GT(accepted, 0u);
    EXPECT_GT(refused, 0u);
}

} // namespace
