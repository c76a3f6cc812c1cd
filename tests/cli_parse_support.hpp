// What the parse-check program is made of, apart from the checks themselves:
// the registry entry, the assertions the checks make (each returns a
// testing::AssertionResult whose message is the exact failure text), and the
// glue that hands registry entries to GoogleTest.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "vur/cli/cli.hpp"

// Ends the running check with exactly the message of `result` when it failed.
// Use it in check bodies only: a fatal failure returns from the enclosing
// function, so inside a helper it would end the helper, not the check.
#define VUR_ASSERT(result) ASSERT_PRED_FORMAT1(::vur::cli_parse::holds, result)

namespace vur::cli_parse {

// ---------------------------------------------------------------------------
// Registry entry

enum class CheckKind : unsigned char { integration };

constexpr const char* to_string(CheckKind kind) noexcept {
    switch (kind) {
    case CheckKind::integration: return "integration";
    }
    return "unknown";
}

enum class ExpectFailure : unsigned char { no, any, with_message };

struct ShouldFail {
    ExpectFailure kind = ExpectFailure::no;
    std::string_view message{}; // with_message: a failure message must contain it
};

struct SourceSpan {
    const char* file = "";
    unsigned start_line = 0;
    unsigned start_column = 0;
    unsigned end_line = 0;
    unsigned end_column = 0; // one past the last character
};

struct Entry {
    std::string_view name{}; // views a string literal, so name.data() is NUL-terminated
    bool ignored = false;
    std::optional<std::string_view> ignore_message{};
    SourceSpan span{};
    ShouldFail should_fail{};
    bool compile_fail = false;
    bool no_run = false;
    CheckKind kind = CheckKind::integration;
    void (*check)() = nullptr;
};

// The path of a source file from the top of the tree ("tests/x.cpp"), however
// the build spelled it in __FILE__ (absolute, or relative with "../").
consteval const char* tree_path(const char* file) {
    const std::string_view path{file};
    const auto at = path.rfind("/tests/");
    return at == std::string_view::npos ? file : file + at + 1;
}

// A check whose name is written at `line`, from `column` on.
consteval Entry make_entry(std::string_view name, const char* file, unsigned line, unsigned column,
                           void (*check)()) {
    const auto end_column = column + static_cast<unsigned>(name.size());
    return Entry{.name = name,
                 .span = {.file = tree_path(file),
                          .start_line = line,
                          .start_column = column,
                          .end_line = line,
                          .end_column = end_column},
                 .check = check};
}

// Every check of the program, in ascending byte order of the names.
std::span<const Entry> registry();

// ---------------------------------------------------------------------------
// Assertions

using Parsed = std::expected<cli::Cli, cli::ParseError>;

// Parses "vur" followed by `words`.
inline Parsed parse(std::initializer_list<std::string_view> words) {
    std::vector<std::string_view> args{"vur"};
    args.insert(args.end(), words);
    return cli::try_parse_args(std::span<const std::string_view>{args});
}

// The predicate-formatter behind VUR_ASSERT: the result is already the verdict.
inline testing::AssertionResult holds(const char* /*expression*/, const testing::AssertionResult& result) {
    return result;
}

// Equality of a field with its expected value, both shown as their kind renders.
// The expected value converts to the field's type, so the rendering follows
// the field's kind (`Some("from")` for an optional text, not `"from"`).
template <class T>
testing::AssertionResult equals(const T& left, const std::type_identity_t<T>& right) {
    if (left == right) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "assertion `left == right` failed\n  left: " << cli::render_value(left)
                                       << "\n right: " << cli::render_value(right);
}

inline testing::AssertionResult is_set(bool flag, std::string_view name) {
    if (flag) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "assertion failed: " << name;
}

inline testing::AssertionResult is_clear(bool flag, std::string_view name) {
    if (!flag) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "assertion failed: !" << name;
}

// Accepted, and naming a command: what every check but the refusal check needs
// before it looks at the variant.
inline testing::AssertionResult command_of(const Parsed& parsed, const cli::Commands*& command) {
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

// Points `out` at the command when it is of variant T; otherwise fails with
// `wrong_variant` followed by the rendering of the whole command.
template <class T>
testing::AssertionResult take(const Parsed& parsed, const T*& out, std::string_view wrong_variant) {
    out = nullptr;
    const cli::Commands* command = nullptr;
    if (auto accepted = command_of(parsed, command); !accepted) {
        return accepted;
    }
    out = std::get_if<T>(command);
    if (out == nullptr) {
        return testing::AssertionFailure() << wrong_variant << cli::render_command(*command);
    }
    return testing::AssertionSuccess();
}

// As take, for a `Live` command holding the live variant T; when `exactly` is
// given, the inner command must also equal it, or it counts as the wrong variant.
template <class T>
testing::AssertionResult take_live(const Parsed& parsed, const T*& out, std::string_view wrong_variant,
                                   const std::optional<std::type_identity_t<T>>& exactly = std::nullopt) {
    out = nullptr;
    const cli::Commands* command = nullptr;
    if (auto accepted = command_of(parsed, command); !accepted) {
        return accepted;
    }
    if (const auto* live = std::get_if<cli::Live>(command)) {
        out = std::get_if<T>(&live->command);
    }
    if (out != nullptr && exactly && !(*out == *exactly)) {
        out = nullptr;
    }
    if (out == nullptr) {
        return testing::AssertionFailure() << wrong_variant << cli::render_command(*command);
    }
    return testing::AssertionSuccess();
}

// `out` would point into the parse result, so that result must outlive it.
template <class T> testing::AssertionResult take(const Parsed&&, const T*&, std::string_view) = delete;
template <class T, class... Rest> testing::AssertionResult take_live(const Parsed&&, const T*&, Rest&&...) = delete;

// The command equals `pattern`, which fixes a variant and every field it has.
inline testing::AssertionResult matches(const Parsed& parsed, const cli::Commands& pattern) {
    const cli::Commands* command = nullptr;
    if (auto accepted = command_of(parsed, command); !accepted) {
        return accepted;
    }
    if (*command == pattern) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "assertion failed: command matches " << cli::render_command(pattern);
}

// The parse was refused; any refusal will do.
inline testing::AssertionResult refused(const Parsed& parsed, std::string_view text_if_accepted) {
    if (!parsed) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << text_if_accepted;
}

// ---------------------------------------------------------------------------
// Running entries under GoogleTest

// Runs one entry as the body of the current test, honouring its flags.
inline void run_entry(const Entry& entry) {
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

class CheckTest : public testing::Test {
public:
    explicit CheckTest(const Entry& entry) : entry_(entry) {}
    void TestBody() override { run_entry(entry_); }

private:
    const Entry& entry_;
};

// Registers each entry as test suite <name> with the single test <kind>, so
// that a filter on check names (`--gtest_filter=parse_live_*`) selects checks.
// The entries must outlive the run.
inline void register_checks(std::span<const Entry> entries) {
    for (const Entry& entry : entries) {
        testing::RegisterTest(entry.name.data(), to_string(entry.kind), nullptr, nullptr, entry.span.file,
                              static_cast<int>(entry.span.start_line),
                              [&entry]() -> CheckTest* { return new CheckTest(entry); });
    }
}

} // namespace vur::cli_parse
