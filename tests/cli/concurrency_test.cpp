// try_parse_args keeps no state between calls, so threads may parse at once.
// Many threads parse the same vectors over and over, each starting at another
// place in the list, and every result must equal the one computed alone: the
// same rendering of the command, or the same kind and text of refusal.
//
// Rounds per thread: VUR_CONCURRENCY_ROUNDS from the environment when set;
// otherwise fewer under a sanitizer, which slows parsing tenfold or more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <latch>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "check_vectors.hpp"
#include "test_support.hpp"
#include "words.hpp"

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VUR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VUR_SANITIZED 1
#endif
#endif

namespace {

using vur::test::Outcome;
using vur::test::Words;
using Kind = vur::test::Kind;

struct Case {
    std::vector<std::string> args; // element 0 is "vur"
    std::optional<Kind> refused;   // the kind of refusal, or none for a success
};

// Refusals of every sort, help and version texts included.
struct Refusal {
    Words args;
    Kind kind;
};
constexpr Refusal refusals[] = {
    {{"vur"}, Kind::HelpOnEmptyCommand},
    {{"vur", "live"}, Kind::HelpOnEmptyCommand},
    {{"vur", "--help"}, Kind::HelpRequested},
    {{"vur", "-h"}, Kind::HelpRequested},
    {{"vur", "help", "live", "signoff"}, Kind::HelpRequested},
    {{"vur", "send", "--help"}, Kind::HelpRequested},
    {{"vur", "--version"}, Kind::VersionRequested},
    {{"vur", "-V"}, Kind::VersionRequested},
    {{"vur", "sned", "target"}, Kind::UnrecognizedSubcommand},
    {{"vur", "live", "foobar"}, Kind::UnrecognizedSubcommand},
    {{"vur", "live", "pulse-wait", "soon"}, Kind::ValueRejected},
    {{"vur", "_psyche-wrapper", "self", "600", "4294967296", "name"}, Kind::ValueRejected},
    {{"vur", "live", "start", "waffle", "--period"}, Kind::ValueRejected},
    {{"vur", "list", "--all", "--offline"}, Kind::ConflictingArguments},
    {{"vur", "stop", "--all", "--all"}, Kind::ConflictingArguments},
    {{"vur", "send"}, Kind::RequiredArgumentMissing},
    {{"vur", "_spine-wrapper", "spine"}, Kind::RequiredArgumentMissing},
    {{"vur", "send", "target", "from", "extra"}, Kind::UnexpectedArgument},
    {{"vur", "send", "\xff\xfe"}, Kind::ValueRejected},
    {{"vur", "send", "ok", "caf\xc3"}, Kind::ValueRejected},
};

// The vectors of the 43 named checks, then the refusals.
std::vector<Case> cases() {
    std::vector<Case> all;
    for (const auto& check : vur::test::check_vectors)
        all.push_back({{check.args.begin(), check.args.end()}, check.refusal});
    for (const Refusal& refusal : refusals) all.push_back({{refusal.args.begin(), refusal.args.end()}, refusal.kind});
    return all;
}

// Plain, and wrapped with colour: the styled layout must be as stable.
struct Style {
    std::size_t width;
    bool color;
};
constexpr Style styles[] = {{0, false}, {80, true}};

Outcome parse(const Case& c, const Style& style) {
    return vur::test::parse_args(std::span<const std::string>(c.args), style.width, style.color);
}

std::size_t rounds() {
    if (const char* env = std::getenv("VUR_CONCURRENCY_ROUNDS")) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(env, &end, 10);
        if (end != env && *end == '\0' && n > 0) return n;
    }
#ifdef VUR_SANITIZED
    return 25;
#else
    return 3000;
#endif
}

struct Mismatch {
    std::size_t count = 0;
    std::string first; // what the first mismatch was
};

TEST(Concurrency, ThreadsParsingAtOnceGetTheSingleThreadedResults) {
    const std::vector<Case> all = cases();
    const std::size_t per_round = all.size() * std::size(styles);

    // The single-threaded results, and a check that they are what they seem.
    std::vector<Outcome> expected;
    expected.reserve(per_round);
    for (const auto& style : styles) {
        for (const Case& c : all) {
            expected.push_back(parse(c, style));
            const Outcome& r = expected.back();
            if (c.refused) {
                ASSERT_FALSE(r.accepted) << r.line;
                EXPECT_EQ(r.kind, *c.refused) << r.line;
            } else {
                ASSERT_TRUE(r.accepted) << r.line;
                EXPECT_TRUE(r.has_command);
            }
        }
    }

    const std::size_t threads = std::max<std::size_t>(8, std::thread::hardware_concurrency());
    const std::size_t n_rounds = rounds();
    std::vector<Mismatch> mismatches(threads);
    std::latch start(static_cast<std::ptrdiff_t>(threads));
    {
        std::vector<std::jthread> pool;
        for (std::size_t t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                Mismatch& mine = mismatches[t];
                start.arrive_and_wait();
                for (std::size_t round = 0; round < n_rounds; ++round) {
                    for (std::size_t k = 0; k < per_round; ++k) {
                        // Each thread walks the list from another place, so that
                        // different vectors are in flight at the same time.
                        const std::size_t i = (k + t * 7 + round) % per_round;
                        const Outcome r = parse(all[i % all.size()], styles[i / all.size()]);
                        if (r == expected[i]) continue;
                        if (mine.count++ == 0)
                            mine.first = "vector " + std::to_string(i) + ": got " + r.line + ", alone " +
                                         expected[i].line;
                    }
                }
            });
        }
    }

    for (std::size_t t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[t].count, 0u) << "thread " << t << ", first: " << mismatches[t].first;
    RecordProperty("parses", static_cast<int>(threads * n_rounds * per_round));
}

} // namespace
