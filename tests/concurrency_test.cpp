// try_parse_args keeps no state between calls, so threads may parse at once.
// Many threads parse the same vectors over and over, each starting at another
// place in the list, and every result must equal the one computed alone.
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

#include "vur/cli/cli.hpp"

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// These two macros are how GCC announces its sanitizers. Clang is asked through __has_feature
// instead, in a nested #if, because a preprocessor without __has_feature could not parse the call
// even behind a defined() test on the same line.
#define VUR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VUR_SANITIZED 1
#endif
#endif

namespace {

using vur::cli::Cli;
using vur::cli::ParseError;
using vur::cli::render_command;
using vur::cli::render_parse_error;
using Kind = vur::cli::ParseErrorKind;
using Words = std::vector<std::string>;
using Result = std::expected<Cli, ParseError>;

// One command line and its expected outcome. An empty second brace in a row means that the line
// must be accepted.
struct Case {
    Words args;                  // after element 0, "vur"
    std::optional<Kind> refused; // the kind of refusal, or none for a success
};

const std::vector<Case>& cases() {
    // Built once, on the first call, which the test makes before it starts any thread. Afterwards
    // the threads only read the rows.
    static const std::vector<Case> rows = [] {
        std::vector<Case> v = {
            // The vectors of the 43 named checks.
            {{"setup", "testid"}, {}},
            {{"setup", "testid", "wait"}, {}},
            {{"poll", "myid"}, {}},
            {{"poll", "myid", "listen", "--setup", "--live", "--psyche"}, {}},
            {{"poll", "myid", "--session-id", "abc-123-uuid"}, {}},
            {{"doctor"}, {}},
            {{"doctor", "--fix"}, {}},
            {{"send", "target", "from"}, {}},
            {{"send", "target"}, {}},
            {{"send", "target", "--reply-to", "myid"}, {}},
            {{"send", "target", "from", "--deferred"}, {}},
            {{"deliver", "target", "from"}, {}},
            {{"ring", "target", "from"}, {}},
            {{"ring", "target"}, {}},
            {{"ask", "target", "from"}, {}},
            {{"reply", "sender", "myid"}, {}},
            {{"list"}, {}},
            {{"stop", "myid"}, {}},
            {{"stop", "--all"}, {}},
            {{"cleanup-session"}, {}},
            {{"cleanup-session", "sess123"}, {}},
            {{"gsd-setup"}, {}},
            {{"reboot", "myid"}, {}},
            {{"reboot"}, {}},
            {{"stash", "myid"}, {}},
            {{"stash", "myid", "has_psyche"}, {}},
            {{"session-resume"}, {}},
            {{"live", "start", "waffle"}, {}},
            {{"live", "start", "waffle", "--period", "600"}, {}},
            {{"live", "stop", "myid"}, {}},
            {{"live", "stop", "--all"}, {}},
            {{"live", "list"}, {}},
            {{"live", "commune", "selfid"}, {}},
            {{"live", "commune"}, {}},
            {{"live", "amend-signoff", "zorvo", "extra", "work", "done"}, {}},
            {{"live", "pulse-wait", "120"}, {}},
            {{"live", "list-psyches"}, {}},
            {{"live", "context-save", "selfid", "summary", "text"}, {}},
            {{"live", "psyche-download", "selfid"}, {}},
            {{"live", "clear-psyche", "selfid"}, {}},
            {{"live", "revive", "myid"}, {}},
            {{"live", "revive", "myid", "--period", "300"}, {}},
            {{"foobar"}, Kind::UnrecognizedSubcommand},
            // Refusals of every sort, help and version texts included.
            {{}, Kind::HelpOnEmptyCommand},
            {{"live"}, Kind::HelpOnEmptyCommand},
            {{"--help"}, Kind::HelpRequested},
            {{"-h"}, Kind::HelpRequested},
            {{"help", "live", "signoff"}, Kind::HelpRequested},
            {{"send", "--help"}, Kind::HelpRequested},
            {{"--version"}, Kind::VersionRequested},
            {{"-V"}, Kind::VersionRequested},
            {{"sned", "target"}, Kind::UnrecognizedSubcommand},
            {{"live", "foobar"}, Kind::UnrecognizedSubcommand},
            {{"live", "pulse-wait", "soon"}, Kind::ValueRejected},
            {{"_psyche-wrapper", "self", "600", "4294967296", "name"}, Kind::ValueRejected},
            {{"live", "start", "waffle", "--period"}, Kind::ValueRejected},
            {{"list", "--all", "--offline"}, Kind::ConflictingArguments},
            {{"stop", "--all", "--all"}, Kind::ConflictingArguments},
            {{"send"}, Kind::RequiredArgumentMissing},
            {{"_spine-wrapper", "spine"}, Kind::RequiredArgumentMissing},
            {{"send", "target", "from", "extra"}, Kind::UnexpectedArgument},
            {{"send", "\xff\xfe"}, Kind::ValueRejected},
            {{"send", "ok", "caf\xc3"}, Kind::ValueRejected},
        };
        // Done here once, so the rows can leave out the program name that the parser expects as
        // element 0.
        for (Case& c : v) c.args.insert(c.args.begin(), "vur");
        return v;
    }();
    return rows;
}

// Plain, and wrapped with colour: the styled layout must be as stable.
const vur::cli::OutputStyle styles[] = {{}, {80, true}};

Result parse(const Case& c, const vur::cli::OutputStyle& style) {
    // The span refers to the shared row without copying it, so all threads really do read the same
    // strings at the same time.
    return vur::cli::try_parse_args(std::span<const std::string>(c.args), style);
}

// Turns either outcome into text for a failure message. The error is read only when there is no
// value, and the command only when it is present.
std::string describe(const Result& r) {
    if (!r) return render_parse_error(r.error());
    return r->command ? render_command(*r->command) : "Cli without a command";
}

std::size_t rounds() {
    if (const char* env = std::getenv("VUR_CONCURRENCY_ROUNDS")) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(env, &end, 10);
        // Takes the number only if it is the whole text and not zero. An empty text leaves end at
        // env, "50x" leaves end at the x, and "0" fails the last test; all three fall through to
        // the built-in counts.
        if (end != env && *end == '\0' && n > 0) return n;
    }
#ifdef VUR_SANITIZED
    return 25;
#else
    return 3000;
#endif
}

// Each thread has one of these to itself, so counting needs neither a lock nor an atomic.
struct Mismatch {
    std::size_t count = 0;
    std::string first; // what the first mismatch was
};

TEST(Concurrency, ThreadsParsingAtOnceGetTheSingleThreadedResults) {
    const std::vector<Case>& all = cases();
    // One round parses each case once in each style.
    const std::size_t per_round = all.size() * std::size(styles);

    // The single-threaded results, and a check that they are what they seem.
    std::vector<Result> expected;
    expected.reserve(per_round);
    // Style outside, case inside: this nesting fixes the layout of expected, and the threads rely
    // on it. Index i is case i % all.size() in style i / all.size(), so with N cases index N is
    // the first case again in the second style. Swapping the loops would compare results with the
    // wrong entries.
    for (const auto& style : styles) {
        for (const Case& c : all) {
            expected.push_back(parse(c, style));
            const Result& r = expected.back();
            if (c.refused) {
                // An assertion rather than an expectation, because the next line reads the error,
                // which exists only in a refusal.
                ASSERT_FALSE(r.has_value()) << describe(r);
                EXPECT_EQ(r.error().kind, *c.refused) << describe(r);
            } else {
                ASSERT_TRUE(r.has_value()) << describe(r);
                EXPECT_TRUE(r->command.has_value());
            }
        }
    }

    // hardware_concurrency may return 0 when the number is unknown; the minimum of 8 covers that
    // and keeps several threads competing on a small machine.
    const std::size_t threads = std::max<std::size_t>(8, std::thread::hardware_concurrency());
    const std::size_t n_rounds = rounds();
    // Given its full size before any thread starts, so the reference each thread takes to its own
    // element stays valid.
    std::vector<Mismatch> mismatches(threads);
    std::latch start(static_cast<std::ptrdiff_t>(threads));
    {
        // The enclosing block is the join: leaving it destroys the pool, and each jthread waits
        // for its thread. Only then may the main thread read mismatches.
        std::vector<std::jthread> pool;
        for (std::size_t t = 0; t < threads; ++t) {
            // t is captured by value because the loop goes on changing it while the threads run.
            // The rest is captured by reference and outlives the pool.
            pool.emplace_back([&, t] {
                Mismatch& mine = mismatches[t];
                // Holds each thread until the last one has arrived, so that the early ones do not
                // finish much of their work before the others exist.
                start.arrive_and_wait();
                for (std::size_t round = 0; round < n_rounds; ++round) {
                    for (std::size_t k = 0; k < per_round; ++k) {
                        // Each thread walks the list from another place, so that
                        // different vectors are in flight at the same time.
                        const std::size_t i = (k + t * 7 + round) % per_round;
                        const Result r = parse(all[i % all.size()], styles[i / all.size()]);
                        // Compares the complete outcome, the parsed value or the error, and not
                        // merely whether it succeeded.
                        if (r == expected[i]) continue;
                        // Only the first mismatch is put into words; later ones are just counted,
                        // so a broken parser does not spend the run building strings.
                        if (mine.count++ == 0)
                            mine.first = "vector " + std::to_string(i) + ": got " + describe(r) + ", alone " +
                                         describe(expected[i]);
                    }
                }
            });
        }
    }

    // Reported here, after the join, with one check for each thread, so a failure names the thread
    // and the first vector that went wrong.
    for (std::size_t t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[t].count, 0u) << "thread " << t << ", first: " << mismatches[t].first;
    RecordProperty("parses", static_cast<int>(threads * n_rounds * per_round));
}

} // namespace
