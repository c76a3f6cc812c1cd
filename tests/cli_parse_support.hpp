// What the parse-check program is made of, apart from the checks themselves:
// the registry entry, the assertions the checks make (each returns a
// testing::AssertionResult whose message is the exact failure text), and the
// glue that hands registry entries to GoogleTest.
//
// Whatever does not depend on a check's own types is compiled once, in
// cli_parse_support.cpp: 43 checks and their two hundred assertions then
// expand to little more than calls, and the templates below only pick the
// variant and compare the field.
#pragma once

#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include <gtest/gtest.h>

#include "vur/cli/cli.hpp"

// Ends the running check with exactly the message of `result` when it failed.
// Use it in check bodies only: a fatal failure returns from the enclosing
// function, so inside a helper it would end the helper, not the check.
#define VUR_ASSERT(result)                                                        \
    GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                 \
    if (const ::testing::AssertionResult vur_assertion_result = (result))         \
        ;                                                                         \
    else                                                                          \
        return ::vur::cli_parse::fail_check(vur_assertion_result, __FILE__, __LINE__)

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

// The result of a parse, as try_parse_args returns it. Made and destroyed
// out of line, in cli_parse_support.cpp, and never moved or copied: the
// destructor of the model's variants is compiled there once, not inlined
// into every check, and their moves are not compiled at all.
class Parsed {
public:
    // Parses `args`, element 0 the program's name.
    explicit Parsed(std::span<const std::string_view> args);
    // A refusal made up by a test.
    Parsed(std::unexpected<cli::ParseError> refused);
    // Accepted, naming no command: what the grammar never yields.
    static Parsed without_command();

    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    ~Parsed();

    explicit operator bool() const noexcept { return result_.has_value(); }
    const cli::Cli& operator*() const noexcept { return *result_; }
    const cli::Cli* operator->() const noexcept { return &*result_; }
    const cli::ParseError& error() const noexcept { return result_.error(); }

private:
    explicit Parsed(std::in_place_t);

    std::expected<cli::Cli, cli::ParseError> result_;
};

// Reports the fatal failure of `result` at `file`:`line`, as ASSERT_* does.
void fail_check(const testing::AssertionResult& result, const char* file, int line);

// Parses "vur" followed by `words`.
Parsed parse(std::initializer_list<std::string_view> words);

// The failure of `equals`: both values as their kind renders them.
testing::AssertionResult unequal(const std::string& left, const std::string& right);

// Equality of a field with its expected value, both shown as their kind renders.
// The expected value converts to the field's type, so the rendering follows
// the field's kind (`Some("from")` for an optional text, not `"from"`).
template <class T>
testing::AssertionResult equals(const T& left, const std::type_identity_t<T>& right) {
    if (left == right) {
        return testing::AssertionSuccess();
    }
    return unequal(cli::render_value(left), cli::render_value(right));
}

testing::AssertionResult is_set(bool flag, std::string_view name);
testing::AssertionResult is_clear(bool flag, std::string_view name);

// Accepted, and naming a command: what every check but the refusal check needs
// before it looks at the variant.
testing::AssertionResult command_of(const Parsed& parsed, const cli::Commands*& command);

// The failure of `take` and `take_live`: `wrong_variant` followed by the
// rendering of the whole command.
testing::AssertionResult other_variant(std::string_view wrong_variant, const cli::Commands& command);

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
        return other_variant(wrong_variant, *command);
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
        return other_variant(wrong_variant, *command);
    }
    return testing::AssertionSuccess();
}

// `out` would point into the parse result, so that result must outlive it.
template <class T> testing::AssertionResult take(const Parsed&&, const T*&, std::string_view) = delete;
template <class T, class... Rest> testing::AssertionResult take_live(const Parsed&&, const T*&, Rest&&...) = delete;

// The command equals `pattern`, which fixes a variant and every field it has.
testing::AssertionResult matches(const Parsed& parsed, const cli::Commands& pattern);

// The parse was refused; any refusal will do.
testing::AssertionResult refused(const Parsed& parsed, std::string_view text_if_accepted);

// ---------------------------------------------------------------------------
// Running entries under GoogleTest

// Runs one entry as the body of the current test, honouring its flags.
void run_entry(const Entry& entry);

// Registers each entry as test suite <name> with the single test <kind>, so
// that a filter on check names (`--gtest_filter=parse_live_*`) selects checks.
// The entries must outlive the run.
void register_checks(std::span<const Entry> entries);

// The check program: GoogleTest's options from the command line, every check
// of the registry registered, all run; returns the exit status.
int run_checks(int argc, char** argv);

} // namespace vur::cli_parse
