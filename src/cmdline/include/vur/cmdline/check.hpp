// The consistency of a tree. A mistake in a tree is a defect of the program,
// not something a user can cause, so it is never reported as a refusal: it
// stops the program with a message naming the id. The same check runs at
// compile time for a constant grammar (`build_checked`), where a defect does
// not compile, and before the first match of any other tree, in every build.
#pragma once

#include <array>
#include <cstddef>
#include <memory_resource>
#include <string_view>

#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

// Stops the program: a defect, reported with the offending id. In constant
// evaluation, reaching it is a compile error that points here.
[[noreturn]] void defect(std::string_view what, std::string_view id);

namespace detail {

constexpr void check_args(const Tree& tree, Index cmd) {
    const CommandNode& c = tree.command(cmd);
    bool optional_positional_seen = false;
    bool list_positional_seen = false;
    tree.for_each_arg(cmd, [&](Index, const ArgNode& arg) {
        if (arg.id.empty()) defect("an argument without an id in command", c.name);
        for (Index b = arg.next; b != none; b = tree.arg(b).next) {
            const ArgNode& other = tree.arg(b);
            if (other.id == arg.id) defect("duplicate argument id", arg.id);
            if (!arg.long_name.empty() && other.long_name == arg.long_name)
                defect("duplicate long name", arg.long_name);
            if (arg.short_name != 0 && other.short_name == arg.short_name) defect("duplicate short name of", arg.id);
        }
        if (arg.long_name.starts_with('-')) defect("a long name written with its dashes, argument", arg.id);
        // Neither can be given as meant: '=' ends the name in "--name=x", and
        // "-" alone is a value, "--" the end of options.
        if (arg.long_name.contains('=')) defect("a long name holding '=', argument", arg.id);
        if (arg.short_name == '-') defect("a short name '-', argument", arg.id);
        if (arg.long_name == "help" || arg.short_name == 'h') defect("a name reserved for help taken by", arg.id);
        if (!c.version.empty() && (arg.long_name == "version" || arg.short_name == 'V'))
            defect("a name reserved for version taken by", arg.id);
        // Kinds are static objects (kind_of<K>), never null: only a
        // hand-made KindInfo can lack its name and conversion.
        if (arg.kind->name.empty()) defect("an argument without a value kind", arg.id);
        if (arg.kind->flag != (arg.action == Action::SetTrue))
            defect("a flag kind with a value-taking action, or the reverse, argument", arg.id);
        if (arg.trailing && !arg.positional()) defect("trailing values on a non-positional argument", arg.id);
        for (std::string_view id : arg.conflicts) {
            if (id == arg.id) defect("an argument that conflicts with itself", arg.id);
            if (tree.find_arg(cmd, id) == none) defect("a conflict with an undeclared argument", id);
        }
        if (arg.required && arg.has_default) defect("an argument both required and defaulted", arg.id);
        if (arg.has_default && !arg.kind->flag) {
            std::uint64_t bits = 0;
            if (arg.kind->convert(arg.default_value, bits) != ValueFault::None)
                defect("a default that its value kind refuses, argument", arg.id);
        }
        if (arg.positional()) {
            if (arg.kind->flag) defect("a positional of flag kind", arg.id);
            if (list_positional_seen) defect("a positional after a list positional", arg.id);
            if (arg.required && optional_positional_seen) defect("a required positional after an optional one", arg.id);
            if (!arg.required) optional_positional_seen = true;
            if (arg.many()) list_positional_seen = true;
        }
    });
}

constexpr void check_groups(const Tree& tree, Index cmd) {
    for (Index g = tree.command(cmd).first_group; g != none; g = tree.group(g).next) {
        const GroupNode& group = tree.group(g);
        if (tree.find_arg(cmd, group.id) != none) defect("a group id that is also an argument id", group.id);
        for (Index h = group.next; h != none; h = tree.group(h).next)
            if (tree.group(h).id == group.id) defect("duplicate group id", group.id);
        for (std::string_view member : group.members)
            if (tree.find_arg(cmd, member) == none) defect("a group member that is not an argument", member);
    }
}

constexpr void check_command(const Tree& tree, Index cmd) {
    check_args(tree, cmd);
    check_groups(tree, cmd);
    tree.for_each_sub(cmd, [&](Index s, const CommandNode& sub) {
        if (sub.name.empty()) defect("a subcommand without a name under", tree.command(cmd).name);
        if (sub.name == "help") defect("a subcommand named like the built-in help", sub.name);
        auto clashes = [&](std::string_view word) { return tree.find_subcommand(cmd, word) != s; };
        if (clashes(sub.name)) defect("duplicate subcommand name", sub.name);
        tree.for_each_alias(s, [&](const AliasNode& alias) {
            if (alias.name == "help" || clashes(alias.name)) defect("duplicate subcommand name or alias", alias.name);
        });
        check_command(tree, s);
    });
}

} // namespace detail

// Stops the program with a message naming what is wrong when the tree is
// inconsistent: duplicate ids, names or aliases within a command, a group
// member or conflict target that does not exist, a required positional after
// an optional one, a positional after a list, a default that its own value
// kind refuses, a name reserved for help or version, a flag kind paired with
// a value-taking action, a name that could never be typed.
constexpr void check_tree(const Tree& tree) {
    if (tree.command_count() == 0) defect("an empty tree without a root", "");
    if (tree.has_second_root()) defect("a second root command", tree.command(tree.second_root()).name);
    detail::check_command(tree, 0);
}

namespace detail {
// The nodes of a constant grammar, made and checked at compile time.
template <TreeSize Size> struct TreeImage {
    std::array<CommandNode, Size.commands> commands{};
    std::array<ArgNode, Size.args> args{};
    std::array<GroupNode, Size.groups> groups{};
    std::array<AliasNode, Size.aliases> aliases{};
};

template <auto Build> consteval TreeSize measure() {
    Tree tree;
    Build(tree);
    check_tree(tree);
    return tree.size();
}

template <auto Build, TreeSize Size> consteval TreeImage<Size> image() {
    Tree tree;
    Build(tree);
    TreeImage<Size> out;
    for (std::size_t i = 0; i < Size.commands; ++i) out.commands[i] = tree.command(static_cast<Index>(i));
    for (std::size_t i = 0; i < Size.args; ++i) out.args[i] = tree.arg(static_cast<Index>(i));
    for (std::size_t i = 0; i < Size.groups; ++i) out.groups[i] = tree.group(static_cast<Index>(i));
    for (std::size_t i = 0; i < Size.aliases; ++i) out.aliases[i] = tree.alias(static_cast<Index>(i));
    return out;
}
} // namespace detail

// The size of the tree `Build` makes, measured (and checked) at compile time.
template <auto Build> inline constexpr TreeSize checked_size = detail::measure<Build>();

namespace detail {
template <auto Build> inline constexpr TreeImage<checked_size<Build>> tree_image = image<Build, checked_size<Build>>();
} // namespace detail

// Builds a constant grammar: `Build` (a constexpr function taking a Tree&)
// runs at compile time, where the tree is checked and its nodes become a
// constant image; the tree returned refers to that image, so building costs
// nothing at run time, and is marked as checked so that matching does not
// check it again. A defect in the grammar does not compile. Changing the
// tree afterwards first copies the nodes into `memory`.
template <auto Build> Tree build_checked(std::pmr::memory_resource* memory) {
    const auto& image = detail::tree_image<Build>;
    Tree tree(memory);
    tree.commands_.borrow(image.commands);
    tree.args_.borrow(image.args);
    tree.groups_.borrow(image.groups);
    tree.aliases_.borrow(image.aliases);
    tree.verified_ = true;
    return tree;
}

} // namespace vur::cmdline
