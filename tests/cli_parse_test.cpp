// Tests of the parse-check program itself: that its registry tells the truth
// about the checks, that each kind of failure reads exactly as intended, and
// that entry flags change how a check is reported.
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "cli_parse_support.hpp"

namespace {

using namespace vur::cli;
using namespace vur::cli_parse;

// Runs `body` with the results it reports captured instead of failing this test.
std::vector<testing::TestPartResult> captured(const std::function<void()>& body) {
    testing::TestPartResultArray results;
    {
        const testing::ScopedFakeTestPartResultReporter capture(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        body();
    }
    std::vector<testing::TestPartResult> out;
    for (int i = 0; i < results.size(); ++i) {
        out.push_back(results.GetTestPartResult(i));
    }
    return out;
}

// --------------------------------------------------------------------------
// The registry

TEST(CliParseRegistry, HoldsEachCheckOnceInByteOrderOfNames) {
    const auto entries = registry();
    ASSERT_EQ(entries.size(), 43u);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_LT(entries[i - 1].name, entries[i].name) << "at position " << i + 1;
    }
    EXPECT_EQ(entries[0].name, "parse_ask_alias");
    // 's' sorts before 'v' byte-wise, wherever a shorter-first order would differ.
    EXPECT_EQ(entries[7].name, "parse_list");
    EXPECT_EQ(entries[8].name, "parse_live_amend_signoff");
    EXPECT_EQ(entries[42].name, "reject_unknown_subcommand");
}

TEST(CliParseRegistry, NoEntryIsSkippedOrReversedByItsFlags) {
    for (const Entry& entry : registry()) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(entry.ignored);
        EXPECT_FALSE(entry.ignore_message.has_value());
        EXPECT_EQ(entry.should_fail.kind, ExpectFailure::no);
        EXPECT_FALSE(entry.compile_fail);
        EXPECT_FALSE(entry.no_run);
        EXPECT_EQ(entry.kind, CheckKind::integration);
        EXPECT_NE(entry.check, nullptr);
    }
}

TEST(CliParseRegistry, EverySpanPointsAtItsNameInTheSource) {
    std::map<std::string, std::vector<std::string>> sources;
    for (const Entry& entry : registry()) {
        SCOPED_TRACE(entry.name);
        const SourceSpan& span = entry.span;
        auto [at, added] = sources.try_emplace(span.file);
        if (added) {
            std::ifstream in(std::string(VUR_SOURCE_DIR) + "/" + span.file);
            ASSERT_TRUE(in) << "cannot open " << span.file;
            for (std::string line; std::getline(in, line);) {
                at->second.push_back(line);
            }
        }
        const auto& lines = at->second;
        EXPECT_EQ(span.end_line, span.start_line);
        EXPECT_EQ(span.end_column - span.start_column, entry.name.size());
        ASSERT_GE(span.start_line, 1u);
        ASSERT_LE(span.start_line, lines.size());
        ASSERT_GE(span.start_column, 1u);
        const std::string& line = lines[span.start_line - 1];
        ASSERT_LE(span.end_column - 1, line.size()) << line;
        EXPECT_EQ(line.substr(span.start_column - 1, span.end_column - span.start_column), entry.name) << line;
    }
}

// --------------------------------------------------------------------------
// Failure messages, each shown with values that the grammar never yields for
// the check concerned, so that the message is all that is under test.

Parsed accepted(Commands command) {
    return Cli{std::move(command)};
}

struct MessageCase {
    const char* what;
    std::function<testing::AssertionResult()> assertion;
    std::string message;
};

const MessageCase message_cases[] = {
    {"equality of texts",
     [] { return equals(std::string("waffle"), "waffel"); },
     "assertion `left == right` failed\n  left: \"waffle\"\n right: \"waffel\""},
    {"equality of an absent optional text with a present one",
     [] { return equals(std::optional<std::string>{}, "from"); },
     "assertion `left == right` failed\n  left: None\n right: Some(\"from\")"},
    {"equality of numbers",
     [] { return equals(std::uint64_t{18446744073709551615u}, 500); },
     "assertion `left == right` failed\n  left: 18446744073709551615\n right: 500"},
    {"equality of optional numbers",
     [] { return equals(std::optional<std::uint64_t>{0}, std::nullopt); },
     "assertion `left == right` failed\n  left: Some(0)\n right: None"},
    {"equality of lists gives both in full, the actual first",
     [] { return equals(std::vector<std::string>{"extra", "work"}, {"extra", "work", "done"}); },
     "assertion `left == right` failed\n  left: [\"extra\", \"work\"]\n right: [\"extra\", \"work\", \"done\"]"},
    {"flag asserted false", [] { return is_clear(true, "deferred"); }, "assertion failed: !deferred"},
    {"flag asserted true", [] { return is_set(false, "all"); }, "assertion failed: all"},
    {"wrong variant",
     [] {
         const Parsed parsed = accepted(Live{live::Stop{.id = std::nullopt, .all = true}});
         const Setup* setup = nullptr;
         return take(parsed, setup, "expected Setup, got ");
     },
     "expected Setup, got Live { command: Stop { id: None, all: true } }"},
    {"wrong top-level variant for a live check",
     [] {
         const Parsed parsed = accepted(Stop{.id = "myid", .all = false});
         const live::Stop* stop = nullptr;
         return take_live(parsed, stop, "expected Live Stop, got ");
     },
     "expected Live Stop, got Stop { id: Some(\"myid\"), all: false }"},
    {"wrong live variant",
     [] {
         const Parsed parsed = accepted(Live{live::ListPsyches{}});
         const live::Start* start = nullptr;
         return take_live(parsed, start, "expected Live Start, got ");
     },
     "expected Live Start, got Live { command: ListPsyches }"},
    {"live variant with other field values than required",
     [] {
         const Parsed parsed = accepted(Live{live::List{.all = false, .offline = false, .here = true}});
         const live::List* list = nullptr;
         return take_live(parsed, list, "expected Live List, got ", live::List{});
     },
     "expected Live List, got Live { command: List { all: false, offline: false, here: true } }"},
    {"refused parse comes before the variant",
     [] {
         const Parsed parsed = std::unexpected(ParseError{ParseErrorKind::ValueRejected, "error: \"x\"\n"});
         const Setup* setup = nullptr;
         return take(parsed, setup, "expected Setup, got ");
     },
     "the parse was refused: ParseError { kind: ValueRejected, message: \"error: \\\"x\\\"\\n\" }"},
    {"absent command",
     [] {
         const Parsed parsed = Cli{};
         const live::Start* start = nullptr;
         return take_live(parsed, start, "expected Live Start, got ");
     },
     "the command is absent: the argument vector named no subcommand"},
    {"absent command comes before the pattern",
     [] { return matches(Cli{}, GsdSetup{}); },
     "the command is absent: the argument vector named no subcommand"},
    {"pattern mismatch",
     [] { return matches(accepted(List{.all = false, .offline = true, .here = false}), List{}); },
     "assertion failed: command matches List { all: false, offline: false, here: false }"},
    {"unit pattern mismatch",
     [] { return matches(accepted(Whoami{}), SessionResume{}); },
     "assertion failed: command matches SessionResume"},
    {"accepted where a refusal was required",
     [] { return refused(accepted(Whoami{}), "unknown subcommand 'foobar' should fail to parse"); },
     "unknown subcommand 'foobar' should fail to parse"},
};

TEST(CliParseMessages, FailureIsFatalAndReadsExactly) {
    for (const MessageCase& c : message_cases) {
        bool went_on = false;
        const auto results = captured([&] {
            VUR_ASSERT(c.assertion());
            went_on = true;
        });
        SCOPED_TRACE(c.what); // only now: a trace is appended to every message reported under it
        ASSERT_EQ(results.size(), 1u);
        const testing::TestPartResult& result = results[0];
        EXPECT_TRUE(result.fatally_failed());
        EXPECT_EQ(result.message(), c.message);
        EXPECT_FALSE(went_on) << "the check went on after its first failure";
    }
}

TEST(CliParseMessages, MatchingValuesPassAndPointAtTheCommand) {
    const Parsed parsed = accepted(Live{live::Start{.id = "waffle", .period = 600}});
    const live::Start* start = nullptr;
    EXPECT_TRUE(take_live(parsed, start, "expected Live Start, got "));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(equals(start->period, 600));
    EXPECT_TRUE(equals(start->id, "waffle"));
    EXPECT_TRUE(is_clear(false, "all"));
    EXPECT_TRUE(is_set(true, "all"));
    EXPECT_TRUE(matches(accepted(List{}), List{}));
    EXPECT_TRUE(refused(std::unexpected(ParseError{ParseErrorKind::UnrecognizedSubcommand, "x"}), "accepted"));
}

// --------------------------------------------------------------------------
// How entry flags map onto the runner's outcomes

void check_that_passes() {}

void check_that_fails() {
    VUR_ASSERT(testing::AssertionFailure() << "boom");
}

enum class Outcome { passed, failed, skipped };

Outcome outcome_of(const Entry& entry) {
    const auto results = captured([&] { run_entry(entry); });
    bool skipped = false;
    for (const testing::TestPartResult& result : results) {
        if (result.failed()) {
            return Outcome::failed;
        }
        skipped = skipped || result.skipped();
    }
    return skipped ? Outcome::skipped : Outcome::passed;
}

TEST(CliParseFlags, DecideWhetherACheckRunsAndWhatCountsAsPassing) {
    struct Case {
        const char* what;
        Entry entry;
        Outcome outcome;
    };
    const Case cases[] = {
        {"no flags, check returns", {.check = check_that_passes}, Outcome::passed},
        {"no flags, check fails", {.check = check_that_fails}, Outcome::failed},
        {"ignored", {.ignored = true, .ignore_message = "slow", .check = check_that_fails}, Outcome::skipped},
        {"compile-fail", {.compile_fail = true, .check = check_that_fails}, Outcome::skipped},
        {"no-run", {.no_run = true, .check = check_that_fails}, Outcome::skipped},
        {"any failure expected, fails", {.should_fail = {ExpectFailure::any}, .check = check_that_fails},
         Outcome::passed},
        {"any failure expected, returns", {.should_fail = {ExpectFailure::any}, .check = check_that_passes},
         Outcome::failed},
        {"failure with text expected, message contains it",
         {.should_fail = {ExpectFailure::with_message, "oo"}, .check = check_that_fails},
         Outcome::passed},
        {"failure with text expected, message lacks it",
         {.should_fail = {ExpectFailure::with_message, "bang"}, .check = check_that_fails},
         Outcome::failed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome_of(c.entry), c.outcome) << c.what;
    }
}

TEST(CliParseFlags, IgnoredCheckIsReportedWithItsMessage) {
    const Entry entry{.ignored = true, .ignore_message = "waits for the network", .check = check_that_fails};
    const auto results = captured([&] { run_entry(entry); });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].skipped());
    EXPECT_EQ(std::string(results[0].message()), "waits for the network");
}

} // namespace
