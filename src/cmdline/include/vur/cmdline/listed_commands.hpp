// The subcommands a reference of the whole program lists (the manual page,
// the Markdown reference), in the one order and under the one heading rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

/// A command's path as a reference's headings show it: in full down to the
/// third subcommand, deeper the program's name, "..." and the last three
/// names (the headings above tell the rest), so that a reference grows with
/// the tree's size, not with the square of its depth.
inline std::string shown_path(const std::vector<std::string_view>& names) {
    constexpr std::size_t full_path_words = 4;
    constexpr std::size_t last_names_shown = 3;
    std::string path(names.front());
    const bool cut = names.size() > full_path_words;
    if (cut) path += " ...";
    for (std::size_t i = cut ? names.size() - last_names_shown : 1; i < names.size(); ++i) {
        path += ' ';
        path += names[i];
    }
    return path;
}

/// Calls `f(index, path)` for every subcommand under the root that help
/// lists, depth first in declaration order, `path` as shown_path shows it
/// with `program` for the root. Hidden ones, and all beneath them, are left
/// out. The walk keeps its own stack: a tree's depth is the program's to
/// choose, the thread's stack is not.
template <class F> void for_each_listed_subcommand(const Tree& tree, std::string_view program, F&& f) {
    struct Level {
        Index next; // the next subcommand to visit
    };
    std::vector<std::string_view> names = {program};
    std::vector<Level> levels;
    levels.push_back({tree.command(0).first_sub});
    while (!levels.empty()) {
        Index sub = levels.back().next;
        while (sub != none && !tree.listed(sub)) sub = tree.command(sub).next_sibling;
        if (sub == none) {
            levels.pop_back();
            names.pop_back();
            continue;
        }
        levels.back().next = tree.command(sub).next_sibling;
        names.push_back(tree.command(sub).name);
        const std::string path = shown_path(names);
        f(sub, std::string_view(path));
        if (tree.lists_subcommands(sub)) levels.push_back({tree.command(sub).first_sub});
        else names.pop_back();
    }
}

} // namespace vur::cmdline
