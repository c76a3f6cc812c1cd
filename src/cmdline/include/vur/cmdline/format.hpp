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

/// Why a value kind refused a word, as the refusal says it.
std::string_view fault_text(ValueFault fault) noexcept;

} // namespace vur::cmdline
