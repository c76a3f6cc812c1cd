/*
 * Runs registry entries as GoogleTest tests and supplies the assertions their bodies use.
 * `run_checks` registers each entry with a factory; when a test runs, its CheckTest passes the
 * entry to `run_entry`, which skips it, calls it directly, or calls it with its failures captured
 * and judged. Inside a check, `parse` builds a Parsed, the assertion functions return results
 * without reporting anything, and `fail_check` turns a failed one into a GoogleTest failure.
 */
#include "cli_parse_support.hpp"

#include <utility>
#include <vector>

#include <gtest/gtest-spi.h>

namespace vur::cli_parse {

// Takes the caller's file and line so that the report points at the assertion in the check. It
// only records the failure; the `return` in VUR_ASSERT is what ends the check.
void fail_check(const testing::AssertionResult& result, const char* file, int line) {
    GTEST_MESSAGE_AT_(file, line, result.failure_message(), testing::TestPartResult::kFatalFailure);
}

Parsed::Parsed(std::span<const std::string_view> args) : result_(cli::try_parse_args(args)) {}
Parsed::Parsed(std::unexpected<cli::ParseError> refused) : result_(std::move(refused)) {}
// Value-initialises the Cli without parsing, which gives an accepted result whose command
// `command_of` reports as absent.
Parsed::Parsed(std::in_place_t) : result_(std::in_place) {}
Parsed Parsed::without_command() { return Parsed(std::in_place); }
Parsed::~Parsed() = default;

Parsed parse(std::initializer_list<std::string_view> words) {
    std::vector<std::string_view> args{"vur"};
    args.insert(args.end(), words);
    return Parsed(std::span<const std::string_view>{args});
}

testing::AssertionResult unequal(const std::string& left, const std::string& right) {
    return testing::AssertionFailure() << "assertion `left == right` failed\n  left: " << left << "\n right: " << right;
}

testing::AssertionResult is_set(bool flag, std::string_view name) {
    if (flag) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "assertion failed: " << name;
}

testing::AssertionResult is_clear(bool flag, std::string_view name) {
    if (!flag) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "assertion failed: !" << name;
}

// Clears the pointer first, so it is null after either failure. On success it points into `parsed`
// and is valid only while that lives.
testing::AssertionResult command_of(const Parsed& parsed, const cli::Commands*& command) {
    command = nullptr;
    if (!parsed) {
        return testing::AssertionFailure() << "the parse was refused: " << cli::render_parse_error(parsed.error());
    }
    if (!parsed->command) {
        return testing::AssertionFailure() << "the command is absent: the argument vector named no subcommand";
    }
    command = &*parsed->command;
    return testing::AssertionSuccess();
}

testing::AssertionResult other_variant(std::string_view wrong_variant, const cli::Commands& command) {
    return testing::AssertionFailure() << wrong_variant << cli::render_command(command);
}

testing::AssertionResult matches(const Parsed& parsed, const cli::Commands& pattern) {
    const cli::Commands* command = nullptr;
    if (auto accepted = command_of(parsed, command); !accepted) {
        return accepted;
    }
    // The rendering names the variant and shows every field, escaped: equal
    // renderings are equal commands, and the variant's own comparison is not
    // compiled for this one use.
    if (cli::render_command(*command) == cli::render_command(pattern)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "assertion failed: command matches " << cli::render_command(pattern);
}

testing::AssertionResult refused(const Parsed& parsed, std::string_view text_if_accepted) {
    if (!parsed) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << text_if_accepted;
}

// GTEST_SKIP returns from this function, so a skipped check's function is not called. The first
// matching flag wins: an ignored entry shows its ignore message even if it is also marked no-run.
void run_entry(const Entry& entry) {
    if (entry.ignored) {
        GTEST_SKIP() << entry.ignore_message.value_or("ignored");
    }
    if (entry.compile_fail) {
        GTEST_SKIP() << "compile-fail check: proven by the build failing, never run";
    }
    if (entry.no_run) {
        GTEST_SKIP() << "no-run check: built, never run";
    }
    if (entry.should_fail.kind == ExpectFailure::no) {
        entry.check();
        return;
    }

    // The check's own failures are the expected outcome, so they are caught
    // here instead of reaching the runner.
    testing::TestPartResultArray results;
    {
        const testing::ScopedFakeTestPartResultReporter capture(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        entry.check();
    }
    bool failed = false;
    bool matched = false;
    std::string messages;
    for (int i = 0; i < results.size(); ++i) {
        const testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed()) {
            continue;
        }
        failed = true;
        const std::string_view message = result.message();
        // One failing part that contains the text is enough; an empty expected text matches any
        // failure.
        matched = matched || message.find(entry.should_fail.message) != std::string_view::npos;
        messages += "\n  ";
        messages += message;
    }
    if (!failed) {
        ADD_FAILURE() << "the check passed but should have failed";
    } else if (entry.should_fail.kind == ExpectFailure::with_message && !matched) {
        ADD_FAILURE() << "the check failed, but no failure message contains \"" << entry.should_fail.message
                      << "\"; the messages were:" << messages;
    }
}

namespace {

class CheckTest : public testing::Test {
public:
    explicit CheckTest(const Entry& entry) : entry_(entry) {}
    void TestBody() override { run_entry(entry_); }

private:
    // A reference, not a copy, so the entry must outlive the test object.
    const Entry& entry_;
};

} // namespace

void register_checks(std::span<const Entry> entries) {
    for (const Entry& entry : entries) {
        // The lambda's reference binds to the element of the span, not to something local to the
        // loop, so it stays valid when GoogleTest calls the factory later.
        testing::RegisterTest(entry.name.data(), to_string(entry.kind), nullptr, nullptr, entry.span.file,
                              static_cast<int>(entry.span.start_line),
                              [&entry]() -> CheckTest* { return new CheckTest(entry); });
    }
}

int run_checks(int argc, char** argv) {
    // Must come first: it takes GoogleTest's own options, such as the filter, out of the
    // arguments. Registration has to be finished before RUN_ALL_TESTS.
    testing::InitGoogleTest(&argc, argv);
    register_checks(registry());
    return RUN_ALL_TESTS();
}

} // namespace vur::cli_parse
