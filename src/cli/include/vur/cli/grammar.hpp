// The vur grammar on the command-line parser engine: building the tree and
// extracting the typed model from a match. Most callers want cli/cli.hpp.
#pragma once

#include <expected>
#include <string_view>

#include "vur/cli/model.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cli {

using ParseError = cmdline::ParseError;
using ParseErrorKind = cmdline::ParseErrorKind;
using cmdline::to_string;

inline constexpr std::string_view program_name = "vur";
inline constexpr std::string_view program_about = "Carrier vur messaging for Claude Code";
inline constexpr std::string_view program_version = "1.10.13";

// Builds the whole vur command into `tree` (which must be empty) and returns
// its root. Every call builds anew; nothing is cached.
cmdline::CommandRef build_vur_command(cmdline::Tree& tree);

// Append the subcommands of Commands, and of LiveCommands, in their order.
cmdline::CommandRef declare_commands(cmdline::CommandRef command);
cmdline::CommandRef declare_live_commands(cmdline::CommandRef command);

std::expected<Cli, ParseError> extract_cli(cmdline::ArgMatches& matches);
std::expected<Commands, ParseError> extract_commands(cmdline::ArgMatches& matches);
std::expected<LiveCommands, ParseError> extract_live_commands(cmdline::ArgMatches& matches);

// True exactly for the 29 subcommand names of Commands (aliases excluded).
bool is_known_command(std::string_view name) noexcept;

} // namespace vur::cli
