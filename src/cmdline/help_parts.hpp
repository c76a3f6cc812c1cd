// The parts of a command's help that a help template places (help_template.cpp)
// and the default layout puts in its own order (help.cpp): one rendering of
// each part for both.
#pragma once

#include <string>
#include <string_view>

#include "vur/cmdline/help.hpp"

namespace vur::cmdline {

namespace detail {
// Reached through a command's settings once a help template is set
// (CommandSetters::help_template).
struct TemplateOps {
    std::string (*render)(const Context& ctx, Index command, HelpForm form);
};
// Reached through a command's settings once flatten_help is set: the
// usage lines of the command and those below, and their sections.
struct FlatOps {
    void (*usage)(std::string& out, const Context& ctx, Index command);
    void (*sections)(std::string& out, const Context& ctx, Index command, HelpForm form);
};
} // namespace detail

/// Which sections of a command's help: every one with its heading (what the
/// default layout shows after the usage), or the rows of one sort alone.
enum class HelpPart : unsigned char {
    AllArgs,     ///< Commands, Arguments, Options and the headings, each with its heading
    Options,     ///< every option's row, whatever its heading, sorted as Options are
    Positionals, ///< every positional's row, in declared order
    Subcommands  ///< every listed subcommand's row
};

/// Appends `part` of the help of `command` in `form`. AllArgs starts each
/// section with an empty line; the others start with their first row.
void append_help_rows(std::string& out, const Context& ctx, Index command, HelpForm form, HelpPart part);
/// Every section of the help of `command` in `form`, each after an empty
/// line: what the default layout shows after the usage.
void append_all_args(std::string& out, const Context& ctx, Index command, HelpForm form);

/// A text of the program's own that help shows on lines of their own (an
/// about, a before or after text): escaped, wrapped at the style's width.
void append_help_text(std::string& out, const Context& ctx, std::string_view text);

/// What -V calls the command: its display name, else the names from the
/// root down joined by '-' ("prog-sub"), escaped.
std::string version_name(const Tree& tree, Index command, bool display = true);

} // namespace vur::cmdline
