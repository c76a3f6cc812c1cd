// Refusals of the command-line parser: a kind and the text to show.
#pragma once

#include <string>
#include <string_view>

namespace vur::cmdline {

/// The kinds of refusal a caller tells apart, each a family of Reason.
enum class ParseErrorKind : unsigned char {
    RequiredArgumentMissing, ///< a required argument or group was not given
    SubcommandMissing,       ///< the command needs a subcommand
    UnrecognizedSubcommand,  ///< a word in subcommand place names none
    UnexpectedArgument,      ///< an option not declared, or a positional too many
    ValueRejected,           ///< a value missing, refused by its kind, or of the wrong count
    ConflictingArguments,    ///< arguments that may not be given together, or one repeated
    HelpRequested,           ///< -h, --help or the help subcommand: the message is the help
    HelpOnEmptyCommand,      ///< nothing given to a command that shows its help then
    VersionRequested,        ///< -V or --version: the message is the version
    ArgumentFileRefused,     ///< an argument file could not be read, or names files too deep, in a cycle or too many
};

/// Every kind, in declaration order: for tables and tests that go through them all.
inline constexpr ParseErrorKind all_parse_error_kinds[] = {
    ParseErrorKind::RequiredArgumentMissing, ParseErrorKind::SubcommandMissing,
    ParseErrorKind::UnrecognizedSubcommand,  ParseErrorKind::UnexpectedArgument,
    ParseErrorKind::ValueRejected,           ParseErrorKind::ConflictingArguments,
    ParseErrorKind::HelpRequested,           ParseErrorKind::HelpOnEmptyCommand,
    ParseErrorKind::VersionRequested,        ParseErrorKind::ArgumentFileRefused,
};

/// The kind's name as the code spells it, "ValueRejected".
constexpr std::string_view to_string(ParseErrorKind kind) noexcept {
    switch (kind) {
    case ParseErrorKind::RequiredArgumentMissing: return "RequiredArgumentMissing";
    case ParseErrorKind::SubcommandMissing: return "SubcommandMissing";
    case ParseErrorKind::UnrecognizedSubcommand: return "UnrecognizedSubcommand";
    case ParseErrorKind::UnexpectedArgument: return "UnexpectedArgument";
    case ParseErrorKind::ValueRejected: return "ValueRejected";
    case ParseErrorKind::ConflictingArguments: return "ConflictingArguments";
    case ParseErrorKind::HelpRequested: return "HelpRequested";
    case ParseErrorKind::HelpOnEmptyCommand: return "HelpOnEmptyCommand";
    case ParseErrorKind::VersionRequested: return "VersionRequested";
    case ParseErrorKind::ArgumentFileRefused: return "ArgumentFileRefused";
    }
    return "Unknown";
}

/// Help, version and help-on-empty are refusals too: their message is the text
/// to show, and the caller decides where it goes and with which exit status.
struct ParseError {
    ParseErrorKind kind; ///< what sort of refusal
    std::string message; ///< the text to show, formatted for its stream

    friend bool operator==(const ParseError&, const ParseError&) = default;
};

/// Whether the kind is help or version, asked for or shown on an empty
/// line: its message is a text to show rather than an error. run() shows
/// what was asked for on standard output, with success, and the help of an
/// empty line on standard error, with exit_usage.
constexpr bool is_informational(ParseErrorKind kind) noexcept {
    return kind == ParseErrorKind::HelpRequested || kind == ParseErrorKind::VersionRequested ||
           kind == ParseErrorKind::HelpOnEmptyCommand;
}

} // namespace vur::cmdline
