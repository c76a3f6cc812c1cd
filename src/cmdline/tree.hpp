// The command tree: commands, argument groups and arguments, built through
// small handles into flat storage.
//
// A tree is meant to be built for every parse, so building must cost next to
// nothing: the tree never copies a text (names, help, ids and id lists are
// referred to and must outlive it; string literals and constexpr arrays do),
// and every node lives in one of a few contiguous arrays drawn from the
// memory resource the caller hands in (typically a buffer on the stack).
#pragma once

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>
#include <vector>

namespace cmdline {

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
    Index next = none;           // next argument of the same command
    Index first_conflict = none; // into Tree::links
    char short_name = 0;         // 0 when none
    ValueKind kind = ValueKind::Text;
    Action action = Action::Set;
    bool required = false;
    bool has_default = false;
    bool one_or_more = false;
    bool trailing = false;
    bool hidden = false;
    bool long_help_none = false;

    bool positional() const noexcept { return long_name.empty() && short_name == 0; }
    bool takes_value() const noexcept { return action != Action::SetTrue; }
    bool many() const noexcept { return one_or_more || trailing || action == Action::Append; }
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

class Tree;

class ArgRef {
public:
    ArgRef(Tree& tree, Index index) noexcept : tree_(&tree), index_(index) {}

    ArgRef& long_name(std::string_view name) noexcept;
    ArgRef& short_name(char name) noexcept;
    ArgRef& value_name(std::string_view name) noexcept;
    ArgRef& help(std::string_view text) noexcept;
    ArgRef& long_help_none() noexcept;
    ArgRef& required(bool on = true) noexcept;
    ArgRef& kind(ValueKind kind) noexcept;
    ArgRef& action(Action action) noexcept;
    ArgRef& default_value(std::string_view text) noexcept;
    ArgRef& conflicts_with(std::string_view id);
    ArgRef& one_or_more(bool on = true) noexcept;
    ArgRef& trailing(bool on = true) noexcept;
    ArgRef& hide(bool on = true) noexcept;

    Index index() const noexcept { return index_; }

private:
    ArgNode& node() const noexcept;
    Tree* tree_;
    Index index_;
};

class GroupRef {
public:
    GroupRef(Tree& tree, Index index) noexcept : tree_(&tree), index_(index) {}
    GroupRef& multiple(bool on = true) noexcept;
    GroupRef& required(bool on = true) noexcept;
    // The list is referred to, not copied.
    GroupRef& members(std::span<const std::string_view> ids) noexcept;

private:
    GroupNode& node() const noexcept;
    Tree* tree_;
    Index index_;
};

class CommandRef {
public:
    CommandRef(Tree& tree, Index index) noexcept : tree_(&tree), index_(index) {}

    CommandRef& about(std::string_view text) noexcept;
    CommandRef& long_about_none() noexcept;
    CommandRef& version(std::string_view text) noexcept;
    CommandRef& alias(std::string_view name);
    CommandRef& hidden_alias(std::string_view name);
    CommandRef& hide(bool on = true) noexcept;
    CommandRef& subcommand_required(bool on = true) noexcept;
    CommandRef& arg_required_else_help(bool on = true) noexcept;
    CommandRef& allow_external_subcommands(bool on = true) noexcept;

    GroupRef group(std::string_view id);
    ArgRef arg(std::string_view id);
    // Creates a command and appends it to this one's subcommands; the returned
    // handle builds the new command.
    CommandRef subcommand(std::string_view name);

    Index index() const noexcept { return index_; }
    Tree& tree() const noexcept { return *tree_; }

private:
    CommandNode& node() const noexcept;
    CommandRef& add_alias(std::string_view name, bool hidden);
    Tree* tree_;
    Index index_;
};

class Tree {
public:
    explicit Tree(std::pmr::memory_resource* memory = std::pmr::get_default_resource());

    // Creates the root command (index 0). A tree has exactly one root.
    CommandRef root(std::string_view name);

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

    // The subcommand of `cmd` whose name or alias is `word`, or none.
    Index find_subcommand(Index cmd, std::string_view word) const noexcept;
    // The argument of `cmd` with this id, or none.
    Index find_arg(Index cmd, std::string_view id) const noexcept;

private:
    friend class CommandRef;
    friend class ArgRef;
    friend class GroupRef;
    Index new_command(std::string_view name, Index parent);

    std::pmr::vector<CommandNode> commands_;
    std::pmr::vector<ArgNode> args_;
    std::pmr::vector<GroupNode> groups_;
    std::pmr::vector<AliasNode> aliases_;
    std::pmr::vector<LinkNode> links_;
};

// Stops the program with a message naming what is wrong when the tree is
// inconsistent: duplicate ids, names or aliases within a command, a group
// member or conflict target that does not exist, a required positional after
// an optional one, a list positional that is not the last, a default that
// its own value kind refuses. Such a tree is a defect of the program, not
// something a user can cause, so it is never reported as a refusal.
void check_tree(const Tree& tree);

// Stops the program: a defect, reported with the offending id.
[[noreturn]] void defect(std::string_view what, std::string_view id);

} // namespace cmdline
