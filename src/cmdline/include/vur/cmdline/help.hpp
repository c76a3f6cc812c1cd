// Help, usage and version texts, generated from the tree.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/style.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

/// Where a text is shown: the tree, the program name for usage lines, and how.
struct Context {
    const Tree* tree; ///< the tree the texts are of; must outlive the context
    std::string_view bin_name; ///< shown in place of the root command's name
    Style style; ///< width and colour of the stream the text goes to
    /// Where help reads the values of environment variables: the match's
    /// environment. Without one, help names a variable without a value.
    const Environment* env = nullptr;
};

/// The name shown for the program: the last path component of element 0 of
/// the argument vector when it is valid UTF-8 and not empty, else `fallback`.
std::string_view display_name(std::string_view argv0, std::string_view fallback) noexcept;

/// The short help (-h) or the long help (--help, the help subcommand). The
/// long form is laid out long, each help below its name, as clap's
/// render_long_help; --help asks for it only where the long help says more
/// than the short one (has_long_help), and shows the short help elsewhere.
enum class HelpForm : unsigned char {
    Short, ///< -h: each argument's short help, no long about
    Long   ///< --help and the help subcommand: long texts where given
};
/// The short help of `command`, as -h shows it.
std::string render_help(const Context& ctx, Index command);
/// The help of `command` in `form`.
std::string render_help(const Context& ctx, Index command, HelpForm form);
/// Whether the long help of `command` says more than the short one: a long
/// about or before/after text, or an argument shown with a long help or
/// hidden from one of the two.
bool has_long_help(const Tree& tree, Index command);
/// `prog sub [OPTIONS] --required <R> <group|--member> <POSITIONAL> [COMMAND]`:
/// [OPTIONS] when an option may be left out; then what must be given, each
/// required option and required group; then the positionals not in such a
/// group; then [COMMAND] (`<COMMAND>` when one is needed) where a subcommand is
/// listed in help or external subcommands are taken.
std::string render_usage(const Context& ctx, Index command);
/// The same with `path` shown in place of the command's path.
std::string render_usage(const Context& ctx, Index command, std::string_view path);
/// The usage a refusal shows, as clap's does, when arguments are in play:
/// `prog sub --required <R> --given <G> <POSITIONAL> [OPTIONAL]`: what the
/// command requires, as its usage shows it, then the options in `in_play`
/// (given, in that order), then every positional (one given shown as
/// needed), then `<COMMAND>` where a subcommand is needed; no [OPTIONS].
std::string render_usage_in_play(const Context& ctx, Index command, std::span<const Index> in_play);
/// "prog sub subsub": the names from the root down to `command`.
std::string command_path(const Context& ctx, Index command);
/// "prog 1.0", a subcommand's "prog-sub 1.0": the version as -V shows it.
std::string render_version(const Context& ctx, Index command);
/// The version (-V) or the long version (--version), each falling back on the other.
std::string render_version(const Context& ctx, Index command, HelpForm form);

/// How an argument is named everywhere (messages, usage, help): "--long <VALUE>",
/// "-s <VALUE>", "--flag"; a positional "<NAME>" when it must be given,
/// "[NAME]" when not; "..." after one that takes a list.
std::string arg_display(const Tree& t, const ArgNode& arg);

/// The visible aliases of an argument, short ones first: "[alias: --x]",
/// "[aliases: -a, --x, --y]"; empty when none.
std::string alias_display(const Tree& tree, const ArgNode& arg);

/// How a group of `command` is named: "<name|--long <VALUE>|--flag>", a
/// positional member by its bare name since the group's brackets speak for
/// it. Hidden members are left out; empty when no member is shown.
std::string group_display(const Tree& tree, Index command, const GroupNode& group);

/// How a default is shown: "[default: fast]"; one that would not show, or
/// not as one word, in quotes: "[default: \"\"]", "[default: \"a b\"]".
std::string default_display(std::string_view value);
/// Several defaults, apart by spaces: "[default: a b]"; one is the case above.
std::string default_display(std::span<const std::string_view> values);

/// An argument's range as refusals state it: "0..=255"; an open start is the
/// 64-bit extreme ("-9223372036854775808", or 0 for a 64-bit unsigned kind),
/// an open end the 64-bit extreme after ".." ("1..9223372036854775807").
std::string range_display(const Tree& t, const ArgNode& arg);

/// A value as lists show it: bare, or when empty or holding whitespace, as a
/// quoted literal with escapes ("", "fast mode", "\n").
void append_listed_value(std::string& out, std::string_view value);

/// "[possible values: fast, slow]": the visible possible values; empty when
/// the argument has none.
std::string possible_values_display(const Tree& t, const ArgNode& arg);

/// What help shows after an argument's help text, in this order: its
/// environment variable, its default, its aliases and its possible values
/// ("[env: NAME=v] [default: x] [possible values: a, b]").
/// An environment variable is shown with its value in `env`, escaped; by
/// its name alone when not set there, without `env` (a text kept for later,
/// like a manual page) or for a secret ("[env: NAME]"). Without `possible`,
/// the possible values are left to a list of their own (value_help_list).
std::string arg_fragments(const Tree& t, const ArgNode& arg, const Environment* env, std::string_view aliases = {},
                          bool possible = true);
/// Whether the long help lists `arg`'s possible values one per line with
/// their help ("Possible values:\n- fast: Skip checks"), as clap's does:
/// when one that help shows has a help text of its own.
bool lists_value_help(const Tree& t, const ArgNode& arg);
/// That list: "Possible values:" and a line per visible value.
std::string value_help_list(const Tree& t, const ArgNode& arg);

} // namespace vur::cmdline
