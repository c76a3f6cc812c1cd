// Help, usage and version texts, generated from the tree.
#pragma once

#include <string>
#include <string_view>

#include "vur/cmdline/style.hpp"
#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

// Where a text is shown: the tree, the program name for usage lines, and how.
struct Context {
    const Tree* tree;
    std::string_view bin_name; // shown in place of the root command's name
    Style style;
};

// The name shown for the program: the last path component of element 0 of
// the argument vector when it is valid UTF-8 and not empty, else `fallback`.
std::string_view display_name(std::string_view argv0, std::string_view fallback) noexcept;

std::string render_help(const Context& ctx, Index command);
std::string render_usage(const Context& ctx, Index command);
// "prog sub subsub": the names from the root down to `command`.
std::string command_path(const Context& ctx, Index command);
std::string render_version(const Context& ctx, Index command);

// How an argument is named in messages: "--long <VALUE>", "--flag", "<NAME>".
std::string arg_display(const ArgNode& arg);

} // namespace vur::cmdline
