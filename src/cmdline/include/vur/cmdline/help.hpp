// Help, usage and version texts, generated from the tree.
#pragma once

#include <string>
#include <string_view>

#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/style.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

// Where a text is shown: the tree, the program name for usage lines, and how.
struct Context {
    const Tree* tree;
    std::string_view bin_name; // shown in place of the root command's name
    Style style;
    // Where help reads the values of environment variables: the match's
    // environment. Without one, help names a variable without a value.
    const Environment* env = nullptr;
};

// The name shown for the program: the last path component of element 0 of
// the argument vector when it is valid UTF-8 and not empty, else `fallback`.
std::string_view display_name(std::string_view argv0, std::string_view fallback) noexcept;

// The short help (-h) or the long help (--help, the help subcommand). A
// command without anything more to say in the long help shows the short one.
enum class HelpForm : unsigned char { Short, Long };
std::string render_help(const Context& ctx, Index command);
std::string render_help(const Context& ctx, Index command, HelpForm form);
// Whether the long help of `command` says more than the short one: a long
// about or before/after text, or an argument shown with a long help or
// hidden from one of the two.
bool has_long_help(const Tree& tree, Index command);
// "prog sub [OPTIONS] --required <R> <group|--member> <POSITIONAL> [COMMAND]":
// [OPTIONS] when an option may be left out; then what must be given, each
// required option and required group; then the positionals not in such a
// group; then [COMMAND] (<COMMAND> when one is needed) where a subcommand is
// listed in help or external subcommands are taken.
std::string render_usage(const Context& ctx, Index command);
// The same with `path` shown in place of the command's path.
std::string render_usage(const Context& ctx, Index command, std::string_view path);
// "prog sub subsub": the names from the root down to `command`.
std::string command_path(const Context& ctx, Index command);
std::string render_version(const Context& ctx, Index command);
// The version (-V) or the long version (--version), each falling back on the other.
std::string render_version(const Context& ctx, Index command, HelpForm form);

// How an argument is named everywhere (messages, usage, help): "--long <VALUE>",
// "-s <VALUE>", "--flag"; a positional "<NAME>" when it must be given,
// "[NAME]" when not; "..." after one that takes a list.
std::string arg_display(const ArgNode& arg);

// The visible aliases of an argument, short ones first: "[alias: --x]",
// "[aliases: -a, --x, --y]"; empty when none.
std::string alias_display(const Tree& tree, const ArgNode& arg);

// How a group of `command` is named: "<name|--long <VALUE>|--flag>", a
// positional member by its bare name since the group's brackets speak for
// it. Hidden members are left out; empty when no member is shown.
std::string group_display(const Tree& tree, Index command, const GroupNode& group);

// How a default is shown: "[default: fast]"; one that would not show, or
// not as one word, in quotes: "[default: \"\"]", "[default: \"a b\"]".
std::string default_display(std::string_view value);

// An argument's range as refusals state it: "0..=255"; an open start is the
// 64-bit extreme ("-9223372036854775808", or 0 for a 64-bit unsigned kind),
// an open end the 64-bit extreme after ".." ("1..9223372036854775807").
std::string range_display(const ArgNode& arg);

// A value as lists show it: bare, or when empty or holding whitespace, as a
// quoted literal with escapes ("", "fast mode", "\n").
void append_listed_value(std::string& out, std::string_view value);

// "[possible values: fast, slow]": the visible possible values; empty when
// the argument has none.
std::string possible_values_display(const ArgNode& arg);

// What help shows after an argument's help text, in this order: its
// environment variable, its default, its aliases and its possible values
// ("[env: NAME=v] [default: x] [possible values: a, b]").
// An environment variable is shown with its value in `env` ("[env: NAME=]"
// when not set there, as clap shows it), escaped; by its name alone without
// `env` (a text kept for later, like a manual page) or for a secret
// ("[env: NAME]").
std::string arg_fragments(const ArgNode& arg, const Environment* env, std::string_view aliases = {});

} // namespace vur::cmdline
