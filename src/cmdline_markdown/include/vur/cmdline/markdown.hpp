// A reference of a program in Markdown, generated from its command tree like
// help and the manual page: for a project's documentation, rendered by any
// CommonMark or GitHub-flavoured renderer.
#pragma once

#include <string>
#include <string_view>

#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

/// The reference: a heading per command (the root, then every visible
/// subcommand, nested ones too, depth first in declaration order, each under
/// its path), with its long about (else its about), its usage in a code
/// block, its visible aliases, its arguments and options (names and value
/// names, long help else help, environment variable, default, visible
/// aliases, possible values with their help) under the sections help lists
/// them in, and a table of its subcommands. Hidden commands (with all
/// beneath them), arguments, aliases and possible values never appear.
///
/// Every text of the tree is shown as typed and never read as Markdown: a
/// help cannot open a heading, list, quote, link, image, emphasis, table
/// cell or HTML tag, nor hide text; control and other characters that could
/// steer a terminal are written `\u{..}` as refusals write them, and invalid
/// UTF-8 is U+FFFD. `program` left empty is the root command's name.
std::string markdown_reference(const Tree& tree, std::string_view program = {});

} // namespace vur::cmdline
