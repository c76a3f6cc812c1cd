// Shell completion from a command tree, two ways. Dynamic: a small script
// registers the program, and the shell asks the program itself at each
// completion, handing it the words typed so far (complete_words answers).
// Static: the script walks the words before the cursor through a table of
// the tree's commands, so completing never runs the program.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

/// One value dynamic completion offers, with what a listing shows beside it.
struct Candidate {
    std::string value; ///< the word offered
    std::string help{}; ///< its description; empty for none
};

/// What dynamic completion answers for the word at the cursor.
struct Completions {
    /// What the shell offers besides the candidates: FilePath, DirPath,
    /// ExecutablePath (files), CommandName, Username, Hostname; the others
    /// offer nothing more.
    ValueHint hint = ValueHint::Unknown;
    /// The start of the word that stays as typed: "--out=" in "--out=ab",
    /// "-vo" in "-voab". The candidates and the shell's own names complete
    /// what follows it.
    std::string prefix;
    std::vector<Candidate> candidates; ///< in the tree's order, each once
};

/// What the command line `words` (element 0 the program) offers for the
/// word at `index`, which is being typed (empty when past the end): the
/// words before it are matched against the tree as a parse reads them (the
/// lexer's shapes; subcommands by name or alias; options by long or short
/// name or alias, globals too; `--` ends options; values skipped). Offered,
/// when they start with the word: subcommands and their visible aliases;
/// after '-', the visible options that may still be given (not one given
/// already that cannot repeat, nor one that conflicts with what was given);
/// for an option's value (the next word, after '=', or the rest of a short
/// cluster) or a positional, its visible possible values with their help,
/// its completer's candidates (ArgRef::completer) and its value hint.
Completions complete_words(const Tree& tree, std::span<const std::string_view> words, std::size_t index);

/// The answer the dynamic scripts read, for `shell`: a first line
/// `WHAT:PREFIX` (WHAT one of values, files, dirs, commands, users,
/// hosts), then a line per candidate, its value, a tab and its help when it
/// has one. It is data: each script quotes what it puts on the line. A
/// candidate whose value is empty, holds a control character or is not
/// valid UTF-8 cannot be one line of it and is left out; a help is put on
/// one line and escaped as text.hpp shows text.
std::string completion_answer(const Completions& completions);

/// completion_answer for the words a `shell`'s script hands over (element
/// 0 the program, `index` the word at the cursor): each word's quotes taken
/// away as the shell reads them (for fish, which hands over the others
/// unquoted, the cursor's only), and for bash the "--opt" "=" "value" that
/// its word breaks make of "--opt=value" joined, the prefix then left out as
/// bash replaces only what follows the '='.
std::string shell_reply(const Tree& tree, Shell shell, std::span<const std::string_view> words, std::size_t index);

/// The registration script of dynamic completion for `shell`: at each
/// completion of `bin_name` it runs `SWITCH=complete:<shell>:<index>
/// bin_name -- <words>` and offers what the program answers (CompleteEnv).
/// The names are taken as completion_script takes them.
Expected<std::string, ScriptFault> registration_script(Shell shell, std::string_view bin_name,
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
///
/// Given the program's argument vector (`args`, or with_args), the script
/// is the dynamic one (registration_script), and the calls it makes,
/// `VAR=complete:<shell>:<index> program -- <words>`, are answered with
/// completion_answer of complete_words(words, index), status 0. Without
/// `args`, the script is the static one (completion_script).
struct CompleteEnv {
    std::string_view var;        ///< the environment variable that asks, "TOOL_COMPLETE"
    std::string_view bin_name{}; ///< the command completed; empty: the root command's name
    std::span<const char* const> args{}; ///< the program's argument vector; empty: static scripts

    /// Asked through `var`, answering dynamically from the argument vector.
    static CompleteEnv with_args(std::string_view var, int argc, const char* const* argv) noexcept {
        return {var, {}, {argv, argc > 0 ? static_cast<std::size_t>(argc) : 0}};
    }

    /// Whether the variable asks for a script: set, and neither empty nor "0".
    bool asked() const;
    /// Writes the script of `tree` (or the refusal) and gives the status to exit with.
    int answer(const Tree& tree) const;
};

} // namespace vur::cmdline
