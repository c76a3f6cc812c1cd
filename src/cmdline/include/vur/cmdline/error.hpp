// Refusals of the command-line parser: a kind and the text to show.
#pragma once

#include <string>
#include <string_view>

namespace vur::cmdline {

enum class ParseErrorKind : unsigned char {
    RequiredArgumentMissing,
    SubcommandMissing,
    UnrecognizedSubcommand,
    UnexpectedArgument,
    ValueRejected,
    ConflictingArguments,
    HelpRequested,
    HelpOnEmptyCommand,
    VersionRequested,
};

inline constexpr ParseErrorKind all_parse_error_kinds[] = {
    ParseErrorKind::RequiredArgumentMissing, ParseErrorKind::SubcommandMissing,
    ParseErrorKind::UnrecognizedSubcommand,  ParseErrorKind::UnexpectedArgument,
    ParseErrorKind::ValueRejected,           ParseErrorKind::ConflictingArguments,
    ParseErrorKind::HelpRequested,           ParseErrorKind::HelpOnEmptyCommand,
    ParseErrorKind::VersionRequested,
};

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
    }
    return "Unknown";
}

/// Help, version and help-on-empty are refusals too: their message is the text
/// to show, and the caller decides where it goes and with which exit status.
struct ParseError {
    ParseErrorKind kind;
    std::string message;

    friend bool operator==(const ParseError&, const ParseError&) = default;
};

constexpr bool is_informational(ParseErrorKind kind) noexcept {
    return kind == ParseErrorKind::HelpRequested || kind == ParseErrorKind::VersionRequested ||
           kind == ParseErrorKind::HelpOnEmptyCommand;
}

} // namespace vur::cmdline
