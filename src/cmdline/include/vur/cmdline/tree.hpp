// The command tree: commands, argument groups and arguments in flat storage.
//
// A tree is meant to be built for every parse, so building must cost next to
// nothing: the tree never copies a text (names, help, ids and id lists are
// referred to and must outlive it; string literals and constexpr arrays do),
// and every node lives in one of a few contiguous arrays drawn from the
// memory resource the caller hands in (typically a buffer on the stack).
//
// Two ways to build, with the same setters: value builders (`Arg`, `Group`,
// `Command`) that can be constant expressions, appended in one copy; and
// handles (`ArgRef`, `GroupRef`, `CommandRef`) that set a node already in
// the tree.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>
#include <vector>

namespace vur::cmdline {

using Index = std::uint32_t;
inline constexpr Index none = UINT32_MAX;

enum class ValueKind : std::uint8_t { Text, U64, U32, Path, Flag };
enum class Action : std::uint8_t { Set, Append, SetTrue };

std::string_view to_string(ValueKind kind) noexcept;

struct ArgNode {
    std::string_view id;
    std::string_view long_name;  // without the leading "--"; empty when none
    std::string_view value_name; // empty: the id is shown
    std::string_view help;
    std::string_view default_value;
    std::span<const std::string_view> conflicts; // ids, referred to
    Index next = none;                           // next argument of the same command
    Index first_conflict = none;                 // further conflicts, into Tree::link
    char short_name = 0;                         // 0 when none
    ValueKind kind = ValueKind::Text;
    Action action = Action::Set;
    bool required = false;
    bool has_default = false;
    bool one_or_more = false;
    bool trailing = false;
    bool hidden = false;
    bool long_help_none = false;

    constexpr bool positional() const noexcept { return long_name.empty() && short_name == 0; }
    constexpr bool takes_value() const noexcept { return action != Action::SetTrue; }
    constexpr bool many() const noexcept { return one_or_more || trailing || action == Action::Append; }
};

struct GroupNode {
    std::string_view id;
    std::span<const std::string_view> members;
    Index next = none;
    bool multiple = false;
    bool required = false;
};

struct AliasNode {
    std::string_view name;
    Index next = none;
    bool hidden = true;
};

// One entry of a singly linked list of names (conflict targets).
struct LinkNode {
    std::string_view name;
    Index next = none;
};

struct CommandNode {
    std::string_view name;
    std::string_view about;
    std::string_view version;
    Index parent = none;
    Index first_arg = none, last_arg = none;
    Index first_sub = none, last_sub = none, next_sibling = none;
    Index first_alias = none, last_alias = none;
    Index first_group = none, last_group = none;
    std::uint16_t arg_count = 0;
    bool hidden = false;
    bool subcommand_required = false;
    bool arg_required_else_help = false;
    bool long_about_none = false;
    bool external_subcommands = false;
};

// ---- setters, shared by value builders and handles ------------------------------

template <class Self> class ArgSetters {
public:
    constexpr Self& long_name(std::string_view name) noexcept { return set([&](ArgNode& n) { n.long_name = name; }); }
    constexpr Self& short_name(char name) noexcept { return set([&](ArgNode& n) { n.short_name = name; }); }
    constexpr Self& value_name(std::string_view name) noexcept { return set([&](ArgNode& n) { n.value_name = name; }); }
    constexpr Self& help(std::string_view text) noexcept { return set([&](ArgNode& n) { n.help = text; }); }
    constexpr Self& long_help_none() noexcept { return set([](ArgNode& n) { n.long_help_none = true; }); }
    constexpr Self& required(bool on = true) noexcept { return set([&](ArgNode& n) { n.required = on; }); }
    constexpr Self& kind(ValueKind kind) noexcept { return set([&](ArgNode& n) { n.kind = kind; }); }
    constexpr Self& action(Action action) noexcept { return set([&](ArgNode& n) { n.action = action; }); }
    constexpr Self& default_value(std::string_view text) noexcept {
        return set([&](ArgNode& n) {
            n.default_value = text;
            n.has_default = true;
        });
    }
    // The ids are referred to, not copied.
    constexpr Self& conflicts_with_all(std::span<const std::string_view> ids) noexcept {
        return set([&](ArgNode& n) { n.conflicts = ids; });
    }
    constexpr Self& one_or_more(bool on = true) noexcept { return set([&](ArgNode& n) { n.one_or_more = on; }); }
    constexpr Self& trailing(bool on = true) noexcept { return set([&](ArgNode& n) { n.trailing = on; }); }
    constexpr Self& hide(bool on = true) noexcept { return set([&](ArgNode& n) { n.hidden = on; }); }

private:
    template <class F> constexpr Self& set(F&& f) noexcept {
        Self& self = static_cast<Self&>(*this);
        f(self.node());
        return self;
    }
};

template <class Self> class GroupSetters {
public:
    constexpr Self& multiple(bool on = true) noexcept { return set([&](GroupNode& n) { n.multiple = on; }); }
    constexpr Self& required(bool on = true) noexcept { return set([&](GroupNode& n) { n.required = on; }); }
    // The list is referred to, not copied.
    constexpr Self& members(std::span<const std::string_view> ids) noexcept {
        return set([&](GroupNode& n) { n.members = ids; });
    }

private:
    template <class F> constexpr Self& set(F&& f) noexcept {
        Self& self = static_cast<Self&>(*this);
        f(self.node());
        return self;
    }
};

template <class Self> class CommandSetters {
public:
    constexpr Self& about(std::string_view text) noexcept { return set([&](CommandNode& n) { n.about = text; }); }
    constexpr Self& long_about_none() noexcept { return set([](CommandNode& n) { n.long_about_none = true; }); }
    constexpr Self& version(std::string_view text) noexcept { return set([&](CommandNode& n) { n.version = text; }); }
    constexpr Self& hide(bool on = true) noexcept { return set([&](CommandNode& n) { n.hidden = on; }); }
    constexpr Self& subcommand_required(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.subcommand_required = on; });
    }
    constexpr Self& arg_required_else_help(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.arg_required_else_help = on; });
    }
    // Words naming no subcommand are accepted as one, their own name and
    // every later word stored as its values.
    constexpr Self& allow_external_subcommands(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.external_subcommands = on; });
    }

private:
    template <class F> constexpr Self& set(F&& f) noexcept {
        Self& self = static_cast<Self&>(*this);
        f(self.node());
        return self;
    }
};

// ---- value builders -----------------------------------------------------------------

class Arg : public ArgSetters<Arg> {
public:
    constexpr explicit Arg(std::string_view id) noexcept { node_.id = id; }
    constexpr ArgNode& node() noexcept { return node_; }
    constexpr const ArgNode& node() const noexcept { return node_; }

private:
    ArgNode node_;
};

class Group : public GroupSetters<Group> {
public:
    constexpr explicit Group(std::string_view id) noexcept { node_.id = id; }
    constexpr GroupNode& node() noexcept { return node_; }
    constexpr const GroupNode& node() const noexcept { return node_; }

private:
    GroupNode node_;
};

class Command : public CommandSetters<Command> {
public:
    constexpr explicit Command(std::string_view name) noexcept { node_.name = name; }
    constexpr CommandNode& node() noexcept { return node_; }
    constexpr const CommandNode& node() const noexcept { return node_; }

private:
    CommandNode node_;
};

// ---- handles --------------------------------------------------------------------------

class Tree;

class ArgRef : public ArgSetters<ArgRef> {
public:
    ArgRef(Tree& tree, Index index) noexcept : tree_(&tree), index_(index) {}
    // Adds one conflict target; may be called several times.
    ArgRef& conflicts_with(std::string_view id);
    ArgNode& node() const noexcept;
    Index index() const noexcept { return index_; }

private:
    Tree* tree_;
    Index index_;
};

class GroupRef : public GroupSetters<GroupRef> {
public:
    GroupRef(Tree& tree, Index index) noexcept : tree_(&tree), index_(index) {}
    GroupNode& node() const noexcept;

private:
    Tree* tree_;
    Index index_;
};

class CommandRef : public CommandSetters<CommandRef> {
public:
    CommandRef(Tree& tree, Index index) noexcept : tree_(&tree), index_(index) {}

    CommandRef& alias(std::string_view name) { return add_alias(name, false); }
    CommandRef& hidden_alias(std::string_view name) { return add_alias(name, true); }

    GroupRef group(std::string_view id) { return group(Group(id)); }
    GroupRef group(const Group& group);
    ArgRef arg(std::string_view id) { return arg(Arg(id)); }
    ArgRef arg(const Arg& arg);
    // Creates a command and appends it to this one's subcommands; the returned
    // handle builds the new command.
    CommandRef subcommand(std::string_view name) { return subcommand(Command(name)); }
    CommandRef subcommand(const Command& command);

    CommandNode& node() const noexcept;
    Index index() const noexcept { return index_; }
    Tree& tree() const noexcept { return *tree_; }

private:
    CommandRef& add_alias(std::string_view name, bool hidden);
    Tree* tree_;
    Index index_;
};

class Tree {
public:
    explicit Tree(std::pmr::memory_resource* memory = std::pmr::get_default_resource());

    // Creates the root command (index 0). A tree has exactly one root.
    CommandRef root(std::string_view name) { return root(Command(name)); }
    CommandRef root(const Command& command);

    const CommandNode& command(Index i) const noexcept { return commands_[i]; }
    const ArgNode& arg(Index i) const noexcept { return args_[i]; }
    const GroupNode& group(Index i) const noexcept { return groups_[i]; }
    const AliasNode& alias(Index i) const noexcept { return aliases_[i]; }
    const LinkNode& link(Index i) const noexcept { return links_[i]; }
    std::size_t command_count() const noexcept { return commands_.size(); }
    std::size_t arg_count() const noexcept { return args_.size(); }

    // Iteration over the linked children of a command.
    template <class F> void for_each_arg(Index cmd, F&& f) const {
        for (Index a = commands_[cmd].first_arg; a != none; a = args_[a].next) f(a, args_[a]);
    }
    template <class F> void for_each_sub(Index cmd, F&& f) const {
        for (Index s = commands_[cmd].first_sub; s != none; s = commands_[s].next_sibling) f(s, commands_[s]);
    }
    template <class F> void for_each_alias(Index cmd, F&& f) const {
        for (Index a = commands_[cmd].first_alias; a != none; a = aliases_[a].next) f(aliases_[a]);
    }
    // Every id an argument is declared to conflict with.
    template <class F> void for_each_conflict(const ArgNode& arg, F&& f) const {
        for (std::string_view id : arg.conflicts) f(id);
        for (Index l = arg.first_conflict; l != none; l = links_[l].next) f(links_[l].name);
    }

    // The subcommand of `cmd` whose name or alias is `word`, or none.
    Index find_subcommand(Index cmd, std::string_view word) const noexcept;
    // The argument of `cmd` with this id, or none.
    Index find_arg(Index cmd, std::string_view id) const noexcept;

private:
    friend class CommandRef;
    friend class ArgRef;
    friend class GroupRef;

    std::pmr::vector<CommandNode> commands_;
    std::pmr::vector<ArgNode> args_;
    std::pmr::vector<GroupNode> groups_;
    std::pmr::vector<AliasNode> aliases_;
    std::pmr::vector<LinkNode> links_;
};

// ---- handle operations, inline: a tree is built for every parse ---------------------

inline ArgNode& ArgRef::node() const noexcept { return tree_->args_[index_]; }
inline GroupNode& GroupRef::node() const noexcept { return tree_->groups_[index_]; }
inline CommandNode& CommandRef::node() const noexcept { return tree_->commands_[index_]; }

inline ArgRef CommandRef::arg(const Arg& arg) {
    auto& args = tree_->args_;
    const auto a = static_cast<Index>(args.size());
    args.push_back(arg.node());
    CommandNode& n = node();
    if (n.last_arg == none) n.first_arg = a;
    else args[n.last_arg].next = a;
    n.last_arg = a;
    ++n.arg_count;
    return {*tree_, a};
}

inline GroupRef CommandRef::group(const Group& group) {
    auto& groups = tree_->groups_;
    const auto g = static_cast<Index>(groups.size());
    groups.push_back(group.node());
    CommandNode& n = node();
    if (n.last_group == none) n.first_group = g;
    else groups[n.last_group].next = g;
    n.last_group = g;
    return {*tree_, g};
}

inline CommandRef CommandRef::subcommand(const Command& command) {
    auto& commands = tree_->commands_;
    const auto s = static_cast<Index>(commands.size());
    commands.push_back(command.node());
    commands.back().parent = index_;
    CommandNode& n = node(); // after the insertion: it may have moved
    if (n.last_sub == none) n.first_sub = s;
    else commands[n.last_sub].next_sibling = s;
    n.last_sub = s;
    return {*tree_, s};
}

// Stops the program with a message naming what is wrong when the tree is
// inconsistent: duplicate ids, names or aliases within a command, a group
// member or conflict target that does not exist, a required positional after
// an optional one, a list positional that is not the last, a default that
// its own value kind refuses. Such a tree is a defect of the program, not
// something a user can cause, so it is never reported as a refusal.
void check_tree(const Tree& tree);

// Stops the program: a defect, reported with the offending id.
[[noreturn]] void defect(std::string_view what, std::string_view id);

} // namespace vur::cmdline
