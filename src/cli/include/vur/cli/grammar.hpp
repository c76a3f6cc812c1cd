// The vur grammar on the command-line parser engine: building the tree and
// extracting the typed model from a match. Most callers want cli/cli.hpp.
#pragma once

#include <cstddef>
#include <expected>
#include <memory_resource>
#include <string_view>

#include "vur/cli/model.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace vur::cli {

inline constexpr std::string_view program_name = "vur";
inline constexpr std::string_view program_about = "Carrier vur messaging for Claude Code";
inline constexpr std::string_view program_version = "1.10.13";

// Builds the whole vur command into `tree` (which must be empty) and returns
// its root. Every call builds anew; nothing is cached.
cmdline::CommandRef build_vur_command(cmdline::Tree& tree);

// The vur tree: its nodes are a constant made and checked at compile time,
// which the tree refers to, so making it costs nothing and matching does not
// check it again. Only a change to the tree copies the nodes into `memory`.
cmdline::Tree make_vur_tree(std::pmr::memory_resource* memory);
// What that copy takes from the memory resource.
std::size_t vur_tree_bytes() noexcept;

// Reads `words` straight into `out` (which holds no command) when the line
// takes the engine's common path (cmdline/fast.hpp); false when it needs the
// full match, which gives the result or the refusal, and `out` is then to be
// discarded. Either way the outcome is the full match's.
bool read_common(cmdline::Words words, Cli& out);


// Reading a match into the model. A refusal here means the model and the
// grammar disagree; it is formatted like any other (cmdline/format.hpp).
std::expected<Cli, cmdline::Refusal> extract_cli(cmdline::ArgMatches& matches);
std::expected<Commands, cmdline::Refusal> extract_commands(cmdline::ArgMatches& matches);
std::expected<LiveCommands, cmdline::Refusal> extract_live_commands(cmdline::ArgMatches& matches);

// True exactly for the 29 subcommand names of Commands (aliases excluded).
bool is_known_command(std::string_view name) noexcept;

} // namespace vur::cli
