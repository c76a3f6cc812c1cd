#include "vur/cmdline/tree.hpp"

#include <cstdio>
#include <cstdlib>

#include "vur/cmdline/values.hpp"

namespace vur::cmdline {

std::string_view to_string(ValueKind kind) noexcept {
    switch (kind) {
    case ValueKind::Text: return "text";
    case ValueKind::U64: return "u64";
    case ValueKind::U32: return "u32";
    case ValueKind::Path: return "path";
    case ValueKind::Flag: return "flag";
    }
    return "unknown";
}

void defect(std::string_view what, std::string_view id) {
    std::fprintf(stderr, "cmdline: defect in the program: %.*s '%.*s'\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(id.size()), id.data());
    std::abort();
}

// ---- building ---------------------------------------------------------------

Tree::Tree(std::pmr::memory_resource* memory)
    : commands_(memory), args_(memory), groups_(memory), aliases_(memory), links_(memory) {
    // Room for a grammar of a few dozen commands without regrowth; the
    // vectors still grow past this for larger trees.
    commands_.reserve(64);
    args_.reserve(128);
    groups_.reserve(64);
    aliases_.reserve(8);
    links_.reserve(8);
}

CommandRef Tree::root(const Command& command) {
    if (!commands_.empty()) defect("a second root command", command.node().name);
    commands_.push_back(command.node());
    return {*this, 0};
}

CommandRef& CommandRef::add_alias(std::string_view name, bool hidden) {
    auto& aliases = tree_->aliases_;
    const auto a = static_cast<Index>(aliases.size());
    aliases.push_back({name, none, hidden});
    CommandNode& n = node();
    if (n.last_alias == none) n.first_alias = a;
    else aliases[n.last_alias].next = a;
    n.last_alias = a;
    return *this;
}

ArgRef& ArgRef::conflicts_with(std::string_view id) {
    auto& links = tree_->links_;
    const auto l = static_cast<Index>(links.size());
    links.push_back({id, node().first_conflict});
    node().first_conflict = l;
    return *this;
}

Index Tree::find_subcommand(Index cmd, std::string_view word) const noexcept {
    for (Index s = commands_[cmd].first_sub; s != none; s = commands_[s].next_sibling) {
        const CommandNode& sub = commands_[s];
        if (sub.name == word) return s;
        for (Index a = sub.first_alias; a != none; a = aliases_[a].next)
            if (aliases_[a].name == word) return s;
    }
    return none;
}

Index Tree::find_arg(Index cmd, std::string_view id) const noexcept {
    for (Index a = commands_[cmd].first_arg; a != none; a = args_[a].next)
        if (args_[a].id == id) return a;
    return none;
}

// ---- consistency --------------------------------------------------------------

namespace {

void check_command(const Tree& tree, Index cmd) {
    const CommandNode& c = tree.command(cmd);
    bool optional_positional_seen = false;
    bool list_positional_seen = false;
    tree.for_each_arg(cmd, [&](Index a, const ArgNode& arg) {
        if (arg.id.empty()) defect("an argument without an id in command", c.name);
        for (Index b = arg.next; b != none; b = tree.arg(b).next) {
            const ArgNode& other = tree.arg(b);
            if (other.id == arg.id) defect("duplicate argument id", arg.id);
            if (!arg.long_name.empty() && other.long_name == arg.long_name)
                defect("duplicate long name", arg.long_name);
            if (arg.short_name != 0 && other.short_name == arg.short_name) defect("duplicate short name of", arg.id);
        }
        if (arg.long_name == "help" || arg.short_name == 'h') defect("a name reserved for help taken by", arg.id);
        if (!c.version.empty() && (arg.long_name == "version" || arg.short_name == 'V'))
            defect("a name reserved for version taken by", arg.id);
        if ((arg.kind == ValueKind::Flag) != (arg.action == Action::SetTrue))
            defect("a flag must have the set-true action and kind, argument", arg.id);
        if (arg.trailing && !arg.positional()) defect("trailing values on a non-positional argument", arg.id);
        tree.for_each_conflict(arg, [&](std::string_view id) {
            if (tree.find_arg(cmd, id) == none) defect("a conflict with an undeclared argument", id);
        });
        if (arg.has_default && arg.kind != ValueKind::Flag &&
            convert(arg.kind, arg.default_value).fault != ValueFault::None)
            defect("a default that its value kind refuses, argument", arg.id);
        if (arg.positional()) {
            if (list_positional_seen) defect("a positional after a list positional", arg.id);
            if (arg.required && optional_positional_seen) defect("a required positional after an optional one", arg.id);
            if (!arg.required) optional_positional_seen = true;
            if (arg.many()) list_positional_seen = true;
        }
        (void)a;
    });
    for (Index g = c.first_group; g != none; g = tree.group(g).next) {
        const GroupNode& group = tree.group(g);
        if (tree.find_arg(cmd, group.id) != none) defect("a group id that is also an argument id", group.id);
        for (Index h = group.next; h != none; h = tree.group(h).next)
            if (tree.group(h).id == group.id) defect("duplicate group id", group.id);
        for (std::string_view member : group.members)
            if (tree.find_arg(cmd, member) == none) defect("a group member that is not an argument", member);
    }
    tree.for_each_sub(cmd, [&](Index s, const CommandNode& sub) {
        if (sub.name == "help") defect("a subcommand named like the built-in help", sub.name);
        auto clashes = [&](std::string_view word) {
            return tree.find_subcommand(cmd, word) != s;
        };
        if (clashes(sub.name)) defect("duplicate subcommand name", sub.name);
        tree.for_each_alias(s, [&](const AliasNode& alias) {
            if (clashes(alias.name)) defect("duplicate subcommand name or alias", alias.name);
        });
        check_command(tree, s);
    });
}

} // namespace

void check_tree(const Tree& tree) {
    if (tree.command_count() == 0) defect("an empty tree without a root", "");
    check_command(tree, 0);
}

} // namespace vur::cmdline
