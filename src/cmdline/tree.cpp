#include "cmdline/tree.hpp"

#include <cstdio>
#include <cstdlib>

#include "cmdline/values.hpp"

namespace cmdline {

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

Index Tree::new_command(std::string_view name, Index parent) {
    const auto index = static_cast<Index>(commands_.size());
    commands_.emplace_back();
    commands_.back().name = name;
    commands_.back().parent = parent;
    return index;
}

CommandRef Tree::root(std::string_view name) {
    if (!commands_.empty()) defect("a second root command", name);
    return {*this, new_command(name, none)};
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

CommandNode& CommandRef::node() const noexcept { return tree_->commands_[index_]; }

CommandRef& CommandRef::about(std::string_view text) noexcept {
    node().about = text;
    return *this;
}
CommandRef& CommandRef::long_about_none() noexcept {
    node().long_about_none = true;
    return *this;
}
CommandRef& CommandRef::version(std::string_view text) noexcept {
    node().version = text;
    return *this;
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
CommandRef& CommandRef::alias(std::string_view name) { return add_alias(name, false); }
CommandRef& CommandRef::hidden_alias(std::string_view name) { return add_alias(name, true); }
CommandRef& CommandRef::hide(bool on) noexcept {
    node().hidden = on;
    return *this;
}
CommandRef& CommandRef::subcommand_required(bool on) noexcept {
    node().subcommand_required = on;
    return *this;
}
CommandRef& CommandRef::arg_required_else_help(bool on) noexcept {
    node().arg_required_else_help = on;
    return *this;
}
CommandRef& CommandRef::allow_external_subcommands(bool on) noexcept {
    node().external_subcommands = on;
    return *this;
}

GroupRef CommandRef::group(std::string_view id) {
    auto& groups = tree_->groups_;
    const auto g = static_cast<Index>(groups.size());
    groups.emplace_back();
    groups.back().id = id;
    CommandNode& n = node();
    if (n.last_group == none) n.first_group = g;
    else groups[n.last_group].next = g;
    n.last_group = g;
    return {*tree_, g};
}

ArgRef CommandRef::arg(std::string_view id) {
    auto& args = tree_->args_;
    const auto a = static_cast<Index>(args.size());
    args.emplace_back();
    args.back().id = id;
    CommandNode& n = node();
    if (n.last_arg == none) n.first_arg = a;
    else args[n.last_arg].next = a;
    n.last_arg = a;
    ++n.arg_count;
    return {*tree_, a};
}

CommandRef CommandRef::subcommand(std::string_view name) {
    const Index s = tree_->new_command(name, index_);
    CommandNode& n = node(); // after the insertion: it may have moved
    if (n.last_sub == none) n.first_sub = s;
    else tree_->commands_[n.last_sub].next_sibling = s;
    n.last_sub = s;
    return {*tree_, s};
}

GroupNode& GroupRef::node() const noexcept { return tree_->groups_[index_]; }
GroupRef& GroupRef::multiple(bool on) noexcept {
    node().multiple = on;
    return *this;
}
GroupRef& GroupRef::required(bool on) noexcept {
    node().required = on;
    return *this;
}
GroupRef& GroupRef::members(std::span<const std::string_view> ids) noexcept {
    node().members = ids;
    return *this;
}

ArgNode& ArgRef::node() const noexcept { return tree_->args_[index_]; }
ArgRef& ArgRef::long_name(std::string_view name) noexcept {
    node().long_name = name;
    return *this;
}
ArgRef& ArgRef::short_name(char name) noexcept {
    node().short_name = name;
    return *this;
}
ArgRef& ArgRef::value_name(std::string_view name) noexcept {
    node().value_name = name;
    return *this;
}
ArgRef& ArgRef::help(std::string_view text) noexcept {
    node().help = text;
    return *this;
}
ArgRef& ArgRef::long_help_none() noexcept {
    node().long_help_none = true;
    return *this;
}
ArgRef& ArgRef::required(bool on) noexcept {
    node().required = on;
    return *this;
}
ArgRef& ArgRef::kind(ValueKind kind) noexcept {
    node().kind = kind;
    return *this;
}
ArgRef& ArgRef::action(Action action) noexcept {
    node().action = action;
    return *this;
}
ArgRef& ArgRef::default_value(std::string_view text) noexcept {
    node().default_value = text;
    node().has_default = true;
    return *this;
}
ArgRef& ArgRef::conflicts_with(std::string_view id) {
    auto& links = tree_->links_;
    const auto l = static_cast<Index>(links.size());
    links.push_back({id, node().first_conflict});
    node().first_conflict = l;
    return *this;
}
ArgRef& ArgRef::one_or_more(bool on) noexcept {
    node().one_or_more = on;
    return *this;
}
ArgRef& ArgRef::trailing(bool on) noexcept {
    node().trailing = on;
    return *this;
}
ArgRef& ArgRef::hide(bool on) noexcept {
    node().hidden = on;
    return *this;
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
        for (Index l = arg.first_conflict; l != none; l = tree.link(l).next)
            if (tree.find_arg(cmd, tree.link(l).name) == none) defect("a conflict with an undeclared argument", tree.link(l).name);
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

} // namespace cmdline
