// The style of a stream, chosen the way terminal users expect: colour on a
// terminal unless they say otherwise, text wrapped at the width they set or
// the terminal has.
//
// The decision itself is a pure function of the environment and of what the
// stream is, so that every rule can be tried without a terminal; a thin
// wrapper reads both for a real file descriptor.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "vur/cmdline/style.hpp"

namespace vur::cmdline {

/// The environment variables the style depends on; nothing when unset.
struct TerminalEnvironment {
    std::optional<std::string_view> no_color;       ///< present and not empty: no colour, whatever else is set
    std::optional<std::string_view> clicolor_force; ///< not empty and not "0": colour even off a terminal
    std::optional<std::string_view> term;           ///< "dumb": no colour unless forced
    std::optional<std::string_view> columns;        ///< a positive number: the width
};

/// What the stream is.
struct StreamFacts {
    bool terminal = false; ///< whether it is a terminal
    std::size_t terminal_width = 0; ///< columns of the terminal; 0 when unknown
};

/// The width help is wrapped at when neither COLUMNS nor the terminal says.
inline constexpr std::size_t fallback_width = 100;

/// Colour: never with a non-empty NO_COLOR; otherwise always with
/// CLICOLOR_FORCE set to something other than "0" (or empty); otherwise never
/// with TERM=dumb; otherwise exactly on a terminal.
/// Width: COLUMNS when it is a positive number, else the terminal's width when
/// known, else fallback_width.
Style decide_style(const TerminalEnvironment& env, const StreamFacts& stream) noexcept;

/// The process's own variables. The views point into the environment and stay
/// valid while it is not changed.
TerminalEnvironment read_terminal_environment() noexcept;

/// Whether `fd` is a terminal, and its width when it is one.
StreamFacts read_stream_facts(int fd) noexcept;

/// decide_style for the file descriptor `fd` in this process's environment.
Style stream_style(int fd) noexcept;

} // namespace vur::cmdline
