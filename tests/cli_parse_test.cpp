// Tests of the parse-check program itself: that its registry tells the truth
// about the checks, that the shared table of check vectors holds what the
// checks parse, that each kind of failure reads exactly as intended, and that
// entry flags change how a check is reported.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "check_vectors.hpp"
#include "cli_parse_support.hpp"

namespace {

using namespace vur::cli;
using namespace vur::cli_parse;

// Runs `body` with the results it reports captured instead of failing this test.
std::vector<testing::TestPartResult> captured(const std::function<void()>& body) {
    // Declared outside the inner block because the reporter writes into it and must be gone first;
    // the copy below then runs with the normal reporter back in place.
    testing::TestPartResultArray results;
    {
        const testing::ScopedFakeTestPartResultReporter capture(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // A fatal assertion returns only from the function it is written in, so a body that stops
        // early comes back here and its results are still collected.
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
    // Fatal, because the fixed positions below, up to 42, must exist.
    ASSERT_EQ(entries.size(), 43u);
    // Strictly less on each neighbouring pair gives both order and uniqueness: a repeated name
    // fails as well as a misplaced one. The position printed is that of the later name, counted
    // from 1.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_LT(entries[i - 1].name, entries[i].name) << "at position " << i + 1;
    }
    EXPECT_EQ(entries[0].name, "parse_ask_alias");
    // 's' sorts before 'v' byte-wise, wherever a shorter-first order would differ.
    EXPECT_EQ(entries[7].name, "parse_list");
    EXPECT_EQ(entries[8].name, "parse_live_amend_signoff");
    EXPECT_EQ(entries[42].name, "reject_unknown_subcommand");
}

// With these values run_entry is given no reason to skip a check or turn its result round; the
// CliParseFlags tests below set some of the same fields and show the effect.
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

// The lines of a source file named from the top of the tree, read once each.
class Sources {
public:
    // The reference stays good while other files are added, since std::map does not move its
    // elements. A file that cannot be opened gives an empty list, which is kept too, so callers
    // assert that the list is not empty before indexing it.
    const std::vector<std::string>& lines(const std::string& file) {
        auto [at, added] = files_.try_emplace(file);
        if (added) {
            std::ifstream in(std::string(VUR_SOURCE_DIR) + "/" + file);
            for (std::string line; std::getline(in, line);) {
                at->second.push_back(line);
            }
        }
        return at->second;
    }

private:
    std::map<std::string, std::vector<std::string>> files_;
};

// Spans count lines and columns from 1 and the end column is exclusive: a 10-letter name at column
// 5 ends at column 15 and is read back as substr(4, 10). The fatal checks come before the indexing
// and the subtraction of 1 that rely on them.
TEST(CliParseRegistry, EverySpanPointsAtItsNameInTheSource) {
    Sources sources;
    for (const Entry& entry : registry()) {
        SCOPED_TRACE(entry.name);
        const SourceSpan& span = entry.span;
        const auto& lines = sources.lines(span.file);
        ASSERT_FALSE(lines.empty()) << "cannot read " << span.file;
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

// The words of the one `parse({...})` in the check that starts on line
// `start` (from 1) and ends at the first line that is "}": the string
// literals between the braces, in order. None when the check has no such
// call or more than one, or a word is written with an escape.
std::optional<std::vector<std::string>> parsed_words(const std::vector<std::string>& lines, unsigned start) {
    std::string body;
    // The starting line is taken whatever it holds; after it, only a line that is exactly "}" ends
    // the check, so the indented braces of inner blocks are kept.
    for (std::size_t i = start - 1; i < lines.size() && (i == start - 1 || lines[i] != "}"); ++i) {
        body += lines[i];
        body += '\n';
    }
    const std::size_t open = body.find("parse({");
    // The second search starts one character past the first match, so it finds a further call and
    // not the same one again.
    if (open == std::string::npos || body.find("parse({", open + 1) != std::string::npos) {
        return std::nullopt;
    }
    // Takes the first "})" after the call. If that stood inside a word, as in parse({"a})"}), the
    // text cut out would be parse({"a with an unpaired quote, and the loop below would give none.
    const std::size_t close = body.find("})", open);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::vector<std::string> words;
    const std::string_view list = std::string_view(body).substr(open, close - open);
    // Goes from quote to quote in pairs: in "stop", "--all" the first pair gives stop, the search
    // resumes after its closing quote, and the next pair gives --all.
    for (std::size_t at = list.find('"'); at != std::string_view::npos; at = list.find('"', at + 1)) {
        const std::size_t end = list.find('"', at + 1);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view word = list.substr(at + 1, end - at - 1);
        // With a backslash the source text is not the value of the word. An escaped quote would
        // also end the word too early: "a\"b" is cut just after the backslash, which this test
        // then sees.
        if (word.find('\\') != std::string_view::npos) {
            return std::nullopt;
        }
        words.emplace_back(word);
        at = end;
    }
    return words;
}

// tests/check_vectors.hpp, which the benchmarks and the concurrency test
// parse, holds the vector of every check under the check's name, in the
// order the checks are written.
TEST(CliParseRegistry, CheckVectorsTableHoldsWhatEachCheckParses) {
    // Pointers let the sort reorder without touching the registry; they hold only while the
    // entries that registry() hands out outlive the loop.
    std::vector<const Entry*> written;
    for (const Entry& entry : registry()) {
        written.push_back(&entry);
    }
    // Orders by file, then by line within a file. Going through string_view compares the
    // characters of the file names even where these are plain char pointers.
    std::ranges::sort(written, [](const Entry* a, const Entry* b) {
        return std::string_view(a->span.file) != b->span.file ? std::string_view(a->span.file) < b->span.file
                                                               : a->span.start_line < b->span.start_line;
    });
    ASSERT_EQ(std::size(vur::test::check_vectors), written.size());
    Sources sources;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Entry& entry = *written[i];
        const vur::test::CheckVector& vector = vur::test::check_vectors[i];
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(vector.name, entry.name) << "at position " << i + 1;
        const auto& lines = sources.lines(entry.span.file);
        ASSERT_FALSE(lines.empty()) << "cannot read " << entry.span.file;
        const auto words = parsed_words(lines, entry.span.start_line);
        ASSERT_TRUE(words) << "the check has no single parse({...}) of plain string literals";
        ASSERT_FALSE(vector.args.empty());
        EXPECT_EQ(vector.args[0], "vur");
        // The program's own name leads the table's vector but is not written in the check's parse
        // call: vur, list in the table matches parse({"list"}). Copying the rest into a vector of
        // strings gives both sides one type.
        const std::vector<std::string> after_vur(vector.args.begin() + 1, vector.args.end());
        EXPECT_EQ(after_vur, *words);
    }
}

// --------------------------------------------------------------------------
// Failure messages, each shown with values that the grammar never yields for
// the check concerned (the parse of another command line, or a made-up
// refusal), so that the message is all that is under test.

struct MessageCase {
    const char* what;
    // A plain function pointer, which a lambda without captures converts to; this lets the table
    // be constexpr while the parsing happens only when a case is run.
    testing::AssertionResult (*assertion)();
    std::string_view message;
};

constexpr MessageCase message_cases[] = {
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
         const Parsed parsed = parse({"live", "stop", "--all"});
         const Setup* setup = nullptr;
         return take(parsed, setup, "expected Setup, got ");
     },
     "expected Setup, got Live { command: Stop { id: None, all: true } }"},
    {"wrong top-level variant for a live check",
     [] {
         const Parsed parsed = parse({"stop", "myid"});
         const live::Stop* stop = nullptr;
         return take_live(parsed, stop, "expected Live Stop, got ");
     },
     "expected Live Stop, got Stop { id: Some(\"myid\"), all: false }"},
    {"wrong live variant",
     [] {
         const Parsed parsed = parse({"live", "list-psyches"});
         const live::Start* start = nullptr;
         return take_live(parsed, start, "expected Live Start, got ");
     },
     "expected Live Start, got Live { command: ListPsyches }"},
    {"live variant with other field values than required",
     [] {
         // The variant is right here; the fourth argument, a List with its default fields, is what
         // fails, because --here sets one field that the default leaves false.
         const Parsed parsed = parse({"live", "list", "--here"});
         const live::List* list = nullptr;
         return take_live(parsed, list, "expected Live List, got ", live::List{});
     },
     "expected Live List, got Live { command: List { all: false, offline: false, here: true } }"},
    {"refused parse comes before the variant",
     [] {
         // The quotes and the newline in the made-up text come out escaped in the message, which
         // keeps it on one line.
         const Parsed parsed = std::unexpected(ParseError{ParseErrorKind::ValueRejected, "error: \"x\"\n"});
         const Setup* setup = nullptr;
         return take(parsed, setup, "expected Setup, got ");
     },
     "the parse was refused: ParseError { kind: ValueRejected, message: \"error: \\\"x\\\"\\n\" }"},
    {"absent command",
     [] {
         const Parsed parsed = Parsed::without_command();
         const live::Start* start = nullptr;
         return take_live(parsed, start, "expected Live Start, got ");
     },
     "the command is absent: the argument vector named no subcommand"},
    {"absent command comes before the pattern",
     [] { return matches(Parsed::without_command(), GsdSetup{}); },
     "the command is absent: the argument vector named no subcommand"},
    {"pattern mismatch",
     [] { return matches(parse({"list", "--offline"}), List{}); },
     "assertion failed: command matches List { all: false, offline: false, here: false }"},
    {"unit pattern mismatch",
     [] { return matches(parse({"whoami"}), SessionResume{}); },
     "assertion failed: command matches SessionResume"},
    {"accepted where a refusal was required",
     [] { return refused(parse({"whoami"}), "unknown subcommand 'foobar' should fail to parse"); },
     "unknown subcommand 'foobar' should fail to parse"},
};

// Runs each assertion inside a capturing lambda: VUR_ASSERT returns from that lambda on failure,
// so went_on stays false and exactly one result is left, whose kind and text are then compared.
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
    // Kept in a variable because take_live makes start point at the command inside it; a temporary
    // would be gone before the fields are read.
    const Parsed parsed = parse({"live", "start", "waffle", "--period", "600"});
    const live::Start* start = nullptr;
    EXPECT_TRUE(take_live(parsed, start, "expected Live Start, got "));
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(equals(start->period, 600));
    EXPECT_TRUE(equals(start->id, "waffle"));
    EXPECT_TRUE(is_clear(false, "all"));
    EXPECT_TRUE(is_set(true, "all"));
    EXPECT_TRUE(matches(parse({"list"}), List{}));
    EXPECT_TRUE(refused(std::unexpected(ParseError{ParseErrorKind::UnrecognizedSubcommand, "x"}), "accepted"));
}

// --------------------------------------------------------------------------
// How entry flags map onto the runner's outcomes

void check_that_passes() {}

void check_that_fails() {
    VUR_ASSERT(testing::AssertionFailure() << "boom");
}

enum class Outcome { passed, failed, skipped };

// A failure decides at once, even after a skip; a skip counts only when nothing failed, and no
// results at all means passed.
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
    // Fields not named keep their defaults, so an entry differs from a plain one only in what its
    // row spells out. The skipped cases hold a check that fails: if run_entry ran it, the outcome
    // would be failed, not skipped.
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
    // One result alone also shows that the check did not run, as it would have added its own
    // failure.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].skipped());
    // Made a std::string so that the characters are compared; two char pointers would be compared
    // by address.
    EXPECT_EQ(std::string(results[0].message()), "waits for the network");
}

} // namespace
