// Shell completion scripts generated from a command tree. The script is
// static: the shell walks the words before the cursor through a table of the
// tree's commands, so completing never runs the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vur/cmdline/expected.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

/// A shell that completion scripts are written for.
enum class Shell : unsigned char {
    Bash, ///< GNU bash
    Zsh,  ///< the Z shell
    Fish  ///< the friendly interactive shell
};

/// The shell called `name` ("bash", "zsh", "fish"), or nothing.
std::optional<Shell> shell_named(std::string_view name) noexcept;

/// The names shell_named accepts, for messages.
inline constexpr std::string_view shell_names = "bash, zsh, fish";

/// Why completion_script wrote no script: the name it refused.
enum class ScriptFault : unsigned char {
    UnsafeBinName,   ///< `bin_name` is not a plain command name
    UnsafeEnvSwitch  ///< `env_switch` is not a shell variable name
};

/// A script that, sourced in `shell`, completes `bin_name` (a plain command
/// name such as "git") from the tree rooted at its command 0: the subcommand
/// names and, after a '-', the long and short options of the command being
/// typed, including the built-in help subcommand and the -h and -V options;
/// file names for the value of a path option, given as the next word or after
/// '=' in the same word. `env_switch` names the environment variable with
/// which the program prints the script, for the loading instructions at its
/// top (`source <(SWITCH=bash git)`).
/// Hidden subcommands, hidden options and aliases are never offered, though
/// an alias or hidden name already typed is followed to its command. Names that
/// a shell could not take as one plain word are left out.
///
/// The two names are written into the script as code, so only safe ones are
/// taken: `bin_name` of ASCII letters, digits and "-_.+", not starting with
/// '-' (no path: completion is registered for a command's name); `env_switch`
/// a shell variable name, a letter or '_' then letters, digits or '_'.
/// Another name is refused, and no script written.
Expected<std::string, ScriptFault> completion_script(const Tree& tree, Shell shell, std::string_view bin_name,
                                                     std::string_view env_switch);

/// Whether completion_script takes the name as `bin_name`.
bool safe_bin_name(std::string_view name) noexcept;
/// Whether completion_script takes the name as `env_switch`.
bool safe_env_switch(std::string_view name) noexcept;

/// Answers `VAR=bash|zsh|fish program` with the program's completion script,
/// as clap_complete's CompleteEnv answers `COMPLETE=bash`: the script on
/// standard output, status 0; a shell it has no script for is refused on
/// standard error, status 2. A variable unset, empty or "0" leaves the run
/// alone, so that `VAR= program ...` parses. The script completes `bin_name`,
/// or the root command's name when none is given; a program name or a `var`
/// that completion_script does not take is refused alike, naming which, with
/// status 2. What a refusal shows of a name is escaped (text.hpp). Pass it
/// to run (run.hpp).
struct CompleteEnv {
    std::string_view var;        ///< the environment variable that asks, "TOOL_COMPLETE"
    std::string_view bin_name{}; ///< the command completed; empty: the root command's name

    /// Whether the variable asks for a script: set, and neither empty nor "0".
    bool asked() const;
    /// Writes the script of `tree` (or the refusal) and gives the status to exit with.
    int answer(const Tree& tree) const;
};

} // namespace vur::cmdline
