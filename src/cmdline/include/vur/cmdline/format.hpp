// The one place where a refusal becomes text. Every wording of a refusal
// lives in format.cpp; the caller picks the style, so one refusal can be
// shown plain on one stream and coloured on another without matching again.
#pragma once

#include <string_view>

#include "vur/cmdline/error.hpp"
#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/style.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/value_kind.hpp"

namespace vur::cmdline {

/// The text of `refusal`, made against `tree`: for help, help-on-empty and
/// version the text to show; otherwise "error: ", what was wrong, a tip when
/// there is one, the usage of the command concerned and a pointer to --help.
ParseError format(const Refusal& refusal, const Tree& tree, const Style& style = {});

/// How much a refusal's text says.
struct FormatOptions {
    /// What was wrong with its context (the words, the arguments, a tip, the
    /// usage, where to ask for help), as clap writes it with its
    /// `error-context` feature. Off, "error: " and the kind of refusal
    /// alone, in clap's words for it without that feature:
    /// "error: unexpected argument found". Help and version texts are as ever.
    bool error_context = true;
};
/// The text of `refusal` as `options` ask for it.
ParseError format(const Refusal& refusal, const Tree& tree, const Style& style, const FormatOptions& options);

/// What clap says of a refusal of this reason without its context
/// ("one or more required arguments were not provided"); empty for help,
/// help on an empty command and version, which have no such text.
std::string_view kind_text(Reason reason) noexcept;

/// Why a value kind refused a word, as the refusal says it.
std::string_view fault_text(ValueFault fault) noexcept;

} // namespace vur::cmdline
