// A generator of vur command lines that knows what each one means.
//
// Every choice (subcommand, spelling, values, where options go among the
// positionals, whether and how to break the line) is drawn from a Source: the
// bytes of a fuzzer input, or a seeded generator in the unit tests. What the
// generator knows of the grammar it reads from the same descriptions that
// declare it (cli/commands.hpp), never from a list of its own, so a new
// subcommand or option is generated and predicted as soon as it is described.
//
// A case either predicts the exact Cli that the parse yields, or, when one
// mutation with a known outcome was applied (a required value dropped, an
// option repeated, a number too large, a misspelt name, ...), the kind of the
// refusal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vur/cli/cli.hpp"

namespace vur::oracle {

// Where choices come from. A byte source reads from the front, as few bytes
// as the range needs, and answers 0 once the bytes run out, so that an empty
// input is the plainest command line and a short one stays simple.
class Source {
public:
    explicit Source(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}
    explicit Source(std::uint64_t seed) noexcept : state_(seed), seeded_(true) {}

    // A number in [0, n); 0 when n is 0 or 1.
    std::uint64_t below(std::uint64_t n) noexcept;
    // The rarer outcome is the one that needs a non-zero choice.
    bool one_in(std::uint64_t n) noexcept { return below(n) == n - 1; }
    bool coin() noexcept { return below(2) != 0; }

private:
    std::uint64_t next_byte() noexcept;

    std::span<const std::uint8_t> bytes_;
    std::uint64_t state_ = 0;
    bool seeded_ = false;
};

// Which of the three entries of try_parse_args the case goes through.
enum class Entry : unsigned char { Strings, Views, Argv };

// What was broken on purpose; None for a line that must be accepted.
enum class Mutation : unsigned char {
    None,
    MissingRequired,    // a required positional left out, and all after it
    MissingValue,       // an option's name without its value, at the end or before "--"
    RepeatOption,       // an option that takes one occurrence given twice
    AddConflict,        // both of two arguments that exclude each other
    FlagWithValue,      // "--flag=value"
    MisspellSubcommand, // a word naming no subcommand where one is expected
    MisspellOption,     // an option the command does not have
    BadNumber,          // too large, empty, or not digits
    BadText,            // invalid UTF-8 in a text value
    EmptyPath,          // an empty word for a path
    ExtraPositional,    // one word more than the positionals take
    DropSubcommand,     // "vur" or "vur live" with nothing (or only "--") after
    Help,               // -h, --help or "help NAME..." somewhere it is honoured
    Version,            // -V or --version before the subcommand
};
inline constexpr std::size_t mutation_count = 15;
std::string_view to_string(Mutation m) noexcept;

struct Case {
    std::vector<std::string> args; // element 0 is the program's name
    Entry entry = Entry::Strings;
    cli::OutputStyle style{};
    Mutation mutation = Mutation::None;
    std::optional<cli::Cli> accepted;  // the result, when mutation is None
    cli::ParseErrorKind refused{};     // the kind of refusal otherwise
    std::string_view variant;          // the variant generated, e.g. "Live"
    std::string_view live_variant;     // and inside vur live, e.g. "Fork"; empty otherwise

    // Out of line: copying, comparing and destroying the model (a variant of
    // 29 alternatives) is compiled once, with the oracle, not in each user.
    Case();
    Case(const Case&);
    Case(Case&&) noexcept;
    Case& operator=(const Case&);
    Case& operator=(Case&&) noexcept;
    ~Case();
};

Case generate(Source& source);

// Parses the case's words through its entry and style: empty when the
// result is what the case predicts, otherwise what differs.
std::string disagreement(const Case& c);

// The same words with a wrong prediction, to show that it is reported: a
// refusal of `kind` (by `mutation`), or acceptance as a command other than
// the one the case predicts.
Case predicting_refusal(Case c, Mutation mutation, cli::ParseErrorKind kind);
Case predicting_another_command(Case c);

// The case for a report: its words as a C++ initializer list, which can be
// pasted into a regression test, its entry, and what it predicts.
std::string describe(const Case& c);

// Every (variant, live variant) pair the generator can pick, as in Case.
std::vector<std::pair<std::string_view, std::string_view>> all_variants();

} // namespace vur::oracle
