// The facts of a refusal: what matching, validation or reading found wrong,
// with no wording. format.hpp turns a refusal into the text a user reads, in
// a style the caller picks, as often as it likes.
//
// A refusal refers to the tree it was made against (by index) and to the
// words of the argument vector (by view): both must outlive it, or the
// refusal must be formatted against an identical tree and words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/value_kind.hpp"

namespace vur::cmdline {

namespace detail {
// The words a match read from argument files (argument_files.cpp), which
// its values and refusals may refer to.
struct Kept;
// Holds them, counted: a copy holds them too, and the last one dropped frees
// them. Taking and dropping a hold are out of line, so that the many places
// a refusal or a match is moved or dropped test a pointer and no more.
class KeptWords {
public:
    KeptWords() noexcept = default;
    explicit KeptWords(Kept* words) noexcept : words_(words) {}
    KeptWords(const KeptWords& o) noexcept : words_(o.words_) {
        if (words_ != nullptr) hold(words_);
    }
    KeptWords(KeptWords&& o) noexcept : words_(std::exchange(o.words_, nullptr)) {}
    KeptWords& operator=(KeptWords o) noexcept {
        std::swap(words_, o.words_);
        return *this;
    }
    ~KeptWords() {
        if (words_ != nullptr) [[unlikely]]
            drop(words_);
    }

private:
    static void hold(Kept* words) noexcept;
    static void drop(Kept* words) noexcept;
    Kept* words_ = nullptr;
};
} // namespace detail

/// What was wrong, or asked for, in a command line: each names the facts of
/// the Refusal it fills in.
enum class Reason : std::uint8_t {
    HelpRequested,       ///< `command`'s help
    HelpOnEmpty,         ///< `command`'s help: given nothing
    VersionRequested,    ///< `command`'s version
    UnknownSubcommand,   ///< `word` in subcommand place (or after `help`), or naming no alternative of a typed model
    UnexpectedWord,      ///< `word` (or `-letter`): an option not declared, or a positional too many
    MissingValue,        ///< `arg` given without a value
    InvalidValue,        ///< `word` refused as the value of `arg` with `fault`
    ValueForFlag,        ///< `word` given as the value of the flag `arg`, or beyond the values `arg` takes
    WrongValueCount,     ///< `given` values for `arg`, which takes a fixed number of them
    TooFewValues,        ///< `given` values for `arg`, fewer than its minimum
    NotPossible,         ///< `word` is none of the possible values of `arg`
    NoEquals,            ///< `arg` takes its values only after '='
    Repeated,            ///< `arg` given a second time
    Conflict,            ///< `other` (given first) and `arg`, or and every one of `partners`
    Exclusive,           ///< `arg`, exclusive, given with others
    SubcommandConflict,  ///< the subcommand `word` after the arguments `partners`
    RequiredMissing,     ///< `missing` and `missing_groups` of `command` not given (or not stored, for a typed model)
    SubcommandMissing,   ///< `command` needs a subcommand
    /// A typed reading that finds the match wanting (a model that disagrees
    /// with its tree), in the words of clap's derive; `path` names `command`.
    ReadValueMissing,        ///< no value for the field `word` (its id)
    ReadSubcommandMissing,   ///< no subcommand where the model needs one
    ReadSubcommandUnknown,   ///< the subcommand `word` names no alternative of the model
    /// Argument files (argument_files.hpp); `word` is the file's path as written.
    ArgumentFileUnreadable,  ///< the file `word` cannot be read
    ArgumentFileTooDeep,     ///< the file `word` is named more than max_argument_file_depth files deep
    ArgumentFileCycle,       ///< the file `word` names itself, directly or through others
    ArgumentFileOpenQuote,   ///< the file `word` ends inside a quote
    ArgumentFilesTooMany,    ///< the file `word` is one more than max_argument_files to read
};

/// The kind of refusal a reason is: what a caller tells apart.
constexpr ParseErrorKind error_kind(Reason reason) noexcept {
    switch (reason) {
    case Reason::HelpRequested: return ParseErrorKind::HelpRequested;
    case Reason::HelpOnEmpty: return ParseErrorKind::HelpOnEmptyCommand;
    case Reason::VersionRequested: return ParseErrorKind::VersionRequested;
    case Reason::UnknownSubcommand: return ParseErrorKind::UnrecognizedSubcommand;
    case Reason::UnexpectedWord: return ParseErrorKind::UnexpectedArgument;
    case Reason::MissingValue:
    case Reason::InvalidValue:
    case Reason::ValueForFlag:
    case Reason::WrongValueCount:
    case Reason::TooFewValues:
    case Reason::NotPossible:
    case Reason::NoEquals: return ParseErrorKind::ValueRejected;
    case Reason::Repeated:
    case Reason::Exclusive:
    case Reason::SubcommandConflict:
    case Reason::Conflict: return ParseErrorKind::ConflictingArguments;
    case Reason::RequiredMissing: return ParseErrorKind::RequiredArgumentMissing;
    case Reason::SubcommandMissing: return ParseErrorKind::SubcommandMissing;
    case Reason::ReadValueMissing: return ParseErrorKind::RequiredArgumentMissing;
    case Reason::ReadSubcommandMissing: return ParseErrorKind::SubcommandMissing;
    case Reason::ReadSubcommandUnknown: return ParseErrorKind::UnrecognizedSubcommand;
    case Reason::ArgumentFileUnreadable:
    case Reason::ArgumentFileTooDeep:
    case Reason::ArgumentFileCycle:
    case Reason::ArgumentFileOpenQuote:
    case Reason::ArgumentFilesTooMany: return ParseErrorKind::ArgumentFileRefused;
    }
    return ParseErrorKind::UnexpectedArgument;
}

/// Which hint follows the message.
enum class Tip : std::uint8_t {
    None, ///< no hint
    SimilarSubcommand, ///< `suggestion` is a subcommand
    SimilarArgument,   ///< `suggestion` is a long name
    DashDash,          ///< pass `tip_word` after "--"
    SubcommandArgument, ///< `suggestion` is a long name of the subcommand `tip_word`, named later
    SubcommandAfterDashDash, ///< `tip_word` names a subcommand, but came after "--"
    SimilarValue,       ///< `suggestion` is a possible value
    SimilarArguments,   ///< `candidates`: the long names a prefix could mean
    SimilarSubcommands, ///< `candidates`: the subcommands a prefix could mean
};

/// The facts of one refusal. Which members a reason fills in is said at
/// Reason and Tip; the others keep their defaults.
struct Refusal {
    Reason reason{}; ///< what was wrong
    Tip tip = Tip::None; ///< which hint follows the message
    ValueFault fault = ValueFault::None; ///< why a kind refused `word` (InvalidValue)
    Index command = 0;     ///< the command whose usage is shown
    Index arg = none;      ///< the argument concerned
    Index other = none;    ///< the argument it clashes with
    std::string_view program;    ///< element 0 of the words: the name usage shows
    std::string_view word;       ///< the offending word, as typed
    std::string_view tip_word;   ///< the word a tip is about
    std::string_view suggestion; ///< a name the user probably meant
    char32_t letter = 0;         ///< an unknown short option, shown as "-letter"
    std::size_t given = 0;       ///< how many values were given
    std::vector<Index> missing; ///< arguments not given, in the order they are listed (positionals aside)

    // relations and help organisation
    std::vector<Index> missing_groups; ///< required groups none of whose members was given
    std::vector<Index> partners;       ///< what `other` conflicts with, when more than one argument
    std::vector<std::string_view> candidates; ///< for SimilarArguments and SimilarSubcommands
    /// A typed reading's: the names from the root's subcommand down to
    /// `command`, by which a tree built again finds the command it concerns.
    std::vector<std::string_view> path;
    /// The arguments `command` was given on the line before the refusal, in
    /// the order first given: what its usage shows, with what it requires.
    std::vector<Index> in_play;
    /// The environment the match read variables from, for help to show their
    /// values; like the words, it must outlive the refusal. None for a
    /// refusal made without a match: help names variables without values.
    std::optional<Environment> env;
    /// The words read from argument files, when the match read any: kept
    /// with the refusal, whose words may be theirs.
    detail::KeptWords kept;
    /// Conflict, Exclusive: which of the arguments named took their value
    /// from their environment variable, not the command line: bit 0 `other`,
    /// bit 1 `arg`, bit 2 + i `partners[i]` (the first 62).
    std::uint64_t from_environment = 0;
    bool unknown_long = false; ///< UnexpectedWord: a long option the command does not take, not a word too many
    bool long_form = false; ///< HelpRequested, VersionRequested: the long form was asked for
    bool as_needed = false; ///< RequiredMissing from validation: a positional listed is shown as one that must be given

    /// The kind of refusal its reason is.
    constexpr ParseErrorKind kind() const noexcept { return error_kind(reason); }

    /// The bit of `from_environment` that stands for `other`.
    static constexpr std::uint64_t other_bit = 1;
    /// The bit of `from_environment` that stands for `arg`.
    static constexpr std::uint64_t arg_bit = 2;
    /// The bit of `from_environment` that stands for `partners[i]`; none past the 62nd.
    static constexpr std::uint64_t partner_bit(std::size_t i) noexcept { return i < 62 ? std::uint64_t{4} << i : 0; }

    /// The facts every refusal has; the maker fills in the rest.
    static Refusal of(Reason reason, Index command, std::string_view program = {}) {
        Refusal r;
        r.reason = reason;
        r.command = command;
        r.program = program;
        return r;
    }
};

} // namespace vur::cmdline
