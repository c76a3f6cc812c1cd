// A manual page generated from a command tree, like help and completion:
// roff with the man(7) macros, for man, groff and mandoc alike.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

/// One entry of a list section: an exit status, a variable, a file.
struct ManItem {
    std::string_view term{}; ///< shown in bold
    std::string_view text{}; ///< what it means, a paragraph
};

/// What the tree does not know. Lists left empty leave their section out.
struct ManPageInfo {
    std::string_view name{}; ///< the program: title, NAME, and every usage line
    std::string_view section = "1"; ///< the manual section
    std::string_view date{};   ///< of this version, e.g. "2026-12-16"
    std::string_view source{}; ///< e.g. "tool 1.2.3"
    std::string_view manual = "User Commands"; ///< the title of the manual it belongs to
    std::string_view description{};         ///< paragraphs after the root's about, separated by blank lines
    std::span<const ManItem> exit_status{}; ///< "EXIT STATUS"
    std::span<const ManItem> environment{}; ///< "ENVIRONMENT"
    std::span<const ManItem> files{};       ///< "FILES"
};

/// The page: NAME and DESCRIPTION from the root's about; SYNOPSIS and
/// OPTIONS of the root; under COMMANDS every visible subcommand, nested ones
/// too, in declaration order, each with its about, usage, visible aliases,
/// arguments and options, and the built-in help subcommand where help lists
/// it; then EXIT STATUS, ENVIRONMENT and FILES. Hidden subcommands (with all
/// beneath them), hidden arguments and hidden aliases never appear. Every
/// text is escaped: a line never starts a request, backslashes stay
/// backslashes, '-' is the minus sign that can be typed, and characters
/// beyond ASCII are named by code point (invalid UTF-8 becomes U+FFFD).
std::string manual_page(const Tree& tree, const ManPageInfo& info);

/// Answers `VAR=1 program` with the manual page on standard output, status 0
/// (1 when it cannot be written). A variable unset, empty or "0" leaves the
/// run alone. `info.name` left empty is the root command's name. Pass it to
/// run (run.hpp).
struct ManualEnv {
    std::string_view var; ///< the environment variable that asks, "TOOL_MAN"
    ManPageInfo info{};   ///< what the page says beside the tree

    /// Whether the variable asks for the page: set, and neither empty nor "0".
    bool asked() const;
    /// Writes the page of `tree` and gives the status to exit with.
    int answer(const Tree& tree) const;
};

} // namespace vur::cmdline
