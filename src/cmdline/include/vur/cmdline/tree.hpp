// The command tree: commands, argument groups and arguments in flat storage.
//
// Every node lives in one of a few contiguous arrays, drawn from the memory
// resource the caller hands in, or, for a constant grammar, made at compile
// time and referred to (check.hpp), so a parse does not build its tree.
//
// Lifetime rule: a tree built at run time copies every text it is given
// (names, help, ids, defaults, id lists) into storage of its own, drawn from
// its memory resource, so a std::string may die once it is set. A constant
// grammar (check.hpp) is made at compile time and refers to its literals, at
// no cost. A value builder (`Arg`, `Group`, `Command`) holds its texts by
// view until it is appended, so the overloads that would bind a temporary
// std::string are deleted: the plainest mistake does not compile.
//
// Two ways to build, with the same setters: value builders (`Arg`, `Group`,
// `Command`) that can be constant expressions, appended in one copy; and
// handles (`ArgRef`, `GroupRef`, `CommandRef`) that set a node already in
// the tree. Building works in constant evaluation too, which is how a
// constant grammar is checked at compile time (check.hpp).
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vur/cmdline/value_kind.hpp"

namespace vur::cmdline {

using Index = std::uint32_t;
inline constexpr Index none = UINT32_MAX;

// SetTrue is the action of a flag: choosing it makes the argument a flag,
// and giving an argument the flag kind chooses it, so the two cannot
// disagree by accident. Help and Version are flags too: given, they end the
// match with the command's help or version instead of storing anything.
enum class Action : std::uint8_t { Set, Append, SetTrue, Help, Version };

// Whether an argument with this action takes no value.
constexpr bool takes_no_value(Action action) noexcept {
    return action == Action::SetTrue || action == Action::Help || action == Action::Version;
}

struct ArgNode {
    std::string_view id;
    std::string_view long_name;  // without the leading "--"; empty when none
    std::string_view value_name; // empty: the id is shown
    std::string_view help;
    std::string_view default_value;
    std::uint64_t default_bits = 0; // the default as its kind converts it, once, when either is set
    std::span<const std::string_view> conflicts; // ids, referred to
    const KindInfo* kind = &kind_of<Text>;
    Index next = none; // next argument of the same command
    char short_name = 0; // 0 when none
    Action action = Action::Set;
    bool required = false;
    bool has_default = false;
    bool one_or_more = false;
    bool trailing = false;
    bool hidden = false;

    constexpr bool positional() const noexcept { return long_name.empty() && short_name == 0; }
    constexpr bool takes_value() const noexcept { return !kind->flag; }
    constexpr bool many() const noexcept { return one_or_more || trailing || action == Action::Append; }
    // Help and version arguments answer instead of being stored.
    constexpr bool informational() const noexcept { return action == Action::Help || action == Action::Version; }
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

// What choosing a command does: run (the program's own commands), or show
// the help of the parent's subcommands named by the words after it (the
// generated `help` subcommand).
enum class CommandRole : std::uint8_t { Run, HelpOfSiblings };

struct CommandNode {
    std::string_view name;
    std::string_view about;
    std::string_view version;
    Index parent = none;
    // The program's own arguments, then the generated help and version
    // arguments, which stay last: `last_arg` is the program's last one.
    Index first_arg = none, last_arg = none;
    Index help_arg = none, version_arg = none;
    // Likewise the subcommands: the generated `help` one stays last.
    Index first_sub = none, last_sub = none, next_sibling = none, help_sub = none;
    Index first_alias = none, last_alias = none;
    Index first_group = none, last_group = none;
    CommandRole role = CommandRole::Run;
    bool hidden = false;
    bool hidden_alone = false; // listed only beside a listed sibling
    bool subcommand_required = false;
    bool arg_required_else_help = false;
    bool external_subcommands = false;
    // The generated nodes this command and its subcommands go without.
    bool no_help_flag = false;
    bool no_version_flag = false;
    bool no_help_subcommand = false;
};

// A temporary that owns its text or its ids would dangle: texts and lists
// are referred to, not copied. The overloads that would take one are deleted
// by shape, not by a list of types: any class object that is not an lvalue
// (a std::string, const or not, a std::pmr::string, a container) unless it
// is a view whose elements outlive it (std::string_view, std::span).
// Deduced through a forwarding reference, `T` is a reference for an lvalue.
template <class T>
concept owning_temporary = !std::is_lvalue_reference_v<T> && std::is_class_v<std::remove_cvref_t<T>> &&
                           !std::ranges::enable_borrowed_range<std::remove_cvref_t<T>>;
template <class S>
concept temporary_string = owning_temporary<S> && std::convertible_to<S, std::string_view>;
template <class R>
concept temporary_list = owning_temporary<R>;

// ---- setters, shared by value builders and handles ------------------------------

// Applies a change to the node of `Self` (a value builder or a handle).
template <class Self, class Node> class Setter {
protected:
    // A handle then copies the node's new texts into the tree (memory
    // running out there ends the program: setters do not fail).
    template <class F> constexpr Self& set(F&& f) noexcept {
        Self& self = static_cast<Self&>(*this);
        f(static_cast<Node&>(self.node()));
        self.keep_texts();
        return self;
    }
};

template <class Self> class ArgSetters : public Setter<Self, ArgNode> {
public:
    constexpr Self& long_name(std::string_view name) noexcept { return set([&](ArgNode& n) { n.long_name = name; }); }
    constexpr Self& short_name(char name) noexcept { return set([&](ArgNode& n) { n.short_name = name; }); }
    constexpr Self& value_name(std::string_view name) noexcept { return set([&](ArgNode& n) { n.value_name = name; }); }
    constexpr Self& help(std::string_view text) noexcept { return set([&](ArgNode& n) { n.help = text; }); }
    constexpr Self& required(bool on = true) noexcept { return set([&](ArgNode& n) { n.required = on; }); }
    constexpr Self& kind(const KindInfo& kind) noexcept {
        return set([&](ArgNode& n) {
            n.kind = &kind;
            if (kind.flag && !takes_no_value(n.action)) n.action = Action::SetTrue;
            else if (!kind.flag && takes_no_value(n.action)) n.action = Action::Set;
            convert_default(n);
        });
    }
    template <ValueKind K> constexpr Self& kind() noexcept { return kind(kind_of<K>); }
    Self& kind(const KindInfo&&) = delete; // the tree refers to the kind
    // A flag in one call: takes no word, reads true when given.
    constexpr Self& flag() noexcept { return kind(kind_of<Flag>); }
    constexpr Self& action(Action action) noexcept {
        return set([&](ArgNode& n) {
            n.action = action;
            if (takes_no_value(action)) n.kind = &kind_of<Flag>;
            convert_default(n);
        });
    }
    constexpr Self& default_value(std::string_view text) noexcept {
        return set([&](ArgNode& n) {
            n.default_value = text;
            n.has_default = true;
            convert_default(n);
        });
    }
    constexpr Self& conflicts_with_all(std::span<const std::string_view> ids) noexcept {
        return set([&](ArgNode& n) { n.conflicts = ids; });
    }
    constexpr Self& one_or_more(bool on = true) noexcept { return set([&](ArgNode& n) { n.one_or_more = on; }); }
    constexpr Self& trailing(bool on = true) noexcept { return set([&](ArgNode& n) { n.trailing = on; }); }
    constexpr Self& hide(bool on = true) noexcept { return set([&](ArgNode& n) { n.hidden = on; }); }

    template <class S> requires temporary_string<S> Self& long_name(S&&) = delete;
    template <class S> requires temporary_string<S> Self& value_name(S&&) = delete;
    template <class S> requires temporary_string<S> Self& help(S&&) = delete;
    template <class S> requires temporary_string<S> Self& default_value(S&&) = delete;
    template <class R> requires temporary_list<R> Self& conflicts_with_all(R&&) = delete;

private:
    using Setter<Self, ArgNode>::set;
    // A default the kind refuses keeps 0: the tree check reports it.
    // A kind that cannot convert at compile time leaves it to the check too.
    static constexpr void convert_default(ArgNode& n) noexcept {
        n.default_bits = 0;
        if consteval {
            if (!n.kind->constant) return;
        }
        if (n.has_default && !n.kind->flag && n.kind->convert(n.default_value, n.default_bits) != ValueFault::None)
            n.default_bits = 0;
    }
};

template <class Self> class GroupSetters : public Setter<Self, GroupNode> {
public:
    constexpr Self& multiple(bool on = true) noexcept { return set([&](GroupNode& n) { n.multiple = on; }); }
    constexpr Self& required(bool on = true) noexcept { return set([&](GroupNode& n) { n.required = on; }); }
    constexpr Self& members(std::span<const std::string_view> ids) noexcept {
        return set([&](GroupNode& n) { n.members = ids; });
    }
    template <class R> requires temporary_list<R> Self& members(R&&) = delete;

private:
    using Setter<Self, GroupNode>::set;
};

template <class Self> class CommandSetters : public Setter<Self, CommandNode> {
public:
    constexpr Self& about(std::string_view text) noexcept { return set([&](CommandNode& n) { n.about = text; }); }
    constexpr Self& version(std::string_view text) noexcept { return set([&](CommandNode& n) { n.version = text; }); }
    constexpr Self& hide(bool on = true) noexcept { return set([&](CommandNode& n) { n.hidden = on; }); }
    constexpr Self& subcommand_required(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.subcommand_required = on; });
    }
    constexpr Self& arg_required_else_help(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.arg_required_else_help = on; });
    }
    // The generated `-h, --help`, `-V, --version` and `help` subcommand,
    // turned off here and in every subcommand.
    constexpr Self& disable_help_flag(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.no_help_flag = on; });
    }
    constexpr Self& disable_version_flag(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.no_version_flag = on; });
    }
    constexpr Self& disable_help_subcommand(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.no_help_subcommand = on; });
    }
    // Words naming no subcommand are accepted as one, their own name and
    // every later word stored as its values.
    constexpr Self& allow_external_subcommands(bool on = true) noexcept {
        return set([&](CommandNode& n) { n.external_subcommands = on; });
    }

    template <class S> requires temporary_string<S> Self& about(S&&) = delete;
    template <class S> requires temporary_string<S> Self& version(S&&) = delete;

private:
    using Setter<Self, CommandNode>::set;
};

// ---- value builders -----------------------------------------------------------------

// A node made as a value, constant-expression friendly, appended in one copy.
template <class Node, template <class> class Setters, std::string_view Node::*Name>
class ValueBuilder : public Setters<ValueBuilder<Node, Setters, Name>> {
public:
    constexpr explicit ValueBuilder(std::string_view name) noexcept { node_.*Name = name; }
    template <class S> requires temporary_string<S> explicit ValueBuilder(S&&) = delete;
    constexpr Node& node() noexcept { return node_; }
    constexpr const Node& node() const noexcept { return node_; }
    constexpr void keep_texts() const noexcept {} // copied when appended

private:
    Node node_;
};

using Arg = ValueBuilder<ArgNode, ArgSetters, &ArgNode::id>;
using Group = ValueBuilder<GroupNode, GroupSetters, &GroupNode::id>;
using Command = ValueBuilder<CommandNode, CommandSetters, &CommandNode::name>;

// ---- storage --------------------------------------------------------------------------

namespace detail {
// A growing array of trivially copyable nodes from a memory resource, or from
// std::allocator during constant evaluation (where no resource can be used).
template <class T> class NodeArray {
public:
    constexpr explicit NodeArray(std::pmr::memory_resource* memory) noexcept : memory_(memory) {}
    constexpr NodeArray(NodeArray&& other) noexcept
        : memory_(other.memory_), data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    NodeArray(const NodeArray&) = delete;
    NodeArray& operator=(const NodeArray&) = delete;
    NodeArray& operator=(NodeArray&&) = delete;
    constexpr ~NodeArray() { release(data_, capacity_); }

    // Refers to constant nodes instead of owning any: the first change
    // copies them into storage of its own (a borrowed array has no capacity).
    constexpr void borrow(std::span<const T> nodes) noexcept {
        release(data_, capacity_);
        data_ = const_cast<T*>(nodes.data()); // never written: see own()
        size_ = nodes.size();
        capacity_ = 0;
    }
    constexpr void reserve(std::size_t n) {
        if (n <= capacity_ || n < size_) return;
        T* fresh;
        if consteval {
            fresh = std::allocator<T>{}.allocate(n);
        } else {
            fresh = static_cast<T*>(memory_->allocate(n * sizeof(T), alignof(T)));
        }
        for (std::size_t i = 0; i < size_; ++i) std::construct_at(fresh + i, data_[i]);
        release(data_, capacity_);
        data_ = fresh;
        capacity_ = n;
    }
    constexpr Index push_back(const T& node) {
        if (size_ >= capacity_) [[unlikely]]
            grow();
        std::construct_at(data_ + size_, node);
        return static_cast<Index>(size_++);
    }
    constexpr T& operator[](std::size_t i) {
        own();
        return data_[i];
    }
    constexpr const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    constexpr std::size_t size() const noexcept { return size_; }

private:
    // Out of line, so that an append that fits (the usual case once the tree
    // is reserved) stays a copy and a link.
    [[gnu::noinline]] constexpr void grow() { reserve(size_ < 4 ? 8 : 2 * size_); }
    constexpr void own() {
        if (capacity_ < size_) [[unlikely]]
            reserve(size_);
    }
    constexpr void release(T* data, std::size_t capacity) noexcept {
        if (data == nullptr || capacity == 0) return;
        if consteval {
            std::destroy(data, data + size_);
            std::allocator<T>{}.deallocate(data, capacity);
        } else {
            memory_->deallocate(data, capacity * sizeof(T), alignof(T));
        }
    }

    std::pmr::memory_resource* memory_;
    T* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
};
} // namespace detail

namespace detail {
// The texts a tree built at run time was given, copied into blocks from its
// memory resource and released with it. Never used in constant evaluation,
// where a tree refers to its literals.
class TextStore {
public:
    constexpr explicit TextStore(std::pmr::memory_resource* memory) noexcept : memory_(memory) {}
    constexpr TextStore(TextStore&& other) noexcept
        : memory_(other.memory_), last_(std::exchange(other.last_, nullptr)), used_(std::exchange(other.used_, 0)) {}
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;
    TextStore& operator=(TextStore&&) = delete;
    constexpr ~TextStore() {
        if !consteval {
            if (last_ != nullptr) release(); // a constant grammar's tree holds none
        }
    }

    // A copy of `text` (or of every text of `list`, and the list) held here;
    // what is held here already is returned as it is.
    std::string_view keep(std::string_view text);
    std::span<const std::string_view> keep(std::span<const std::string_view> list);

private:
    struct Block {
        Block* previous;
        std::size_t size; // bytes after the header
    };
    bool holds(const void* p) const noexcept;
    void* allocate(std::size_t bytes, std::size_t align);
    void release() noexcept;

    std::pmr::memory_resource* memory_;
    Block* last_ = nullptr;
    std::size_t used_ = 0; // bytes used of the last block
};
} // namespace detail

// How many nodes of each sort a tree holds: what to reserve for the next one.
struct TreeSize {
    std::size_t commands = 0, args = 0, groups = 0, aliases = 0;

    // Bytes a tree of this size takes from its memory resource, alignment included.
    constexpr std::size_t bytes() const noexcept {
        constexpr auto padded = [](std::size_t n) { return (n + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t); };
        return padded(commands * sizeof(CommandNode)) + padded(args * sizeof(ArgNode)) +
               padded(groups * sizeof(GroupNode)) + padded(aliases * sizeof(AliasNode));
    }
};

// ---- handles --------------------------------------------------------------------------

class Tree;

// A handle on an argument or a group already in the tree.
template <class Node, template <class> class Setters> class NodeRef : public Setters<NodeRef<Node, Setters>> {
public:
    constexpr NodeRef(Tree& tree, Index index) noexcept : tree_(&tree), index_(index) {}
    constexpr Node& node() const noexcept;
    constexpr void keep_texts() const noexcept;

private:
    Tree* tree_;
    Index index_;
};

using ArgRef = NodeRef<ArgNode, ArgSetters>;
using GroupRef = NodeRef<GroupNode, GroupSetters>;

class CommandRef : public CommandSetters<CommandRef> {
public:
    constexpr CommandRef(Tree& tree, Index index) noexcept : tree_(&tree), index_(index) {}

    constexpr CommandRef& alias(std::string_view name) { return add_alias(name, false); }
    constexpr CommandRef& hidden_alias(std::string_view name) { return add_alias(name, true); }
    template <class S> requires temporary_string<S> CommandRef& alias(S&&) = delete;
    template <class S> requires temporary_string<S> CommandRef& hidden_alias(S&&) = delete;

    constexpr GroupRef group(std::string_view id) { return group(Group(id)); }
    constexpr GroupRef group(const Group& group);
    constexpr ArgRef arg(std::string_view id) { return arg(Arg(id)); }
    constexpr ArgRef arg(const Arg& arg);
    // Creates a command and appends it to this one's subcommands; the returned
    // handle builds the new command.
    constexpr CommandRef subcommand(std::string_view name) { return subcommand(Command(name)); }
    constexpr CommandRef subcommand(const Command& command);
    template <class S> requires temporary_string<S> GroupRef group(S&&) = delete;
    template <class S> requires temporary_string<S> ArgRef arg(S&&) = delete;
    template <class S> requires temporary_string<S> CommandRef subcommand(S&&) = delete;

    // Settings that change the generated nodes: these update them at once.
    constexpr CommandRef& version(std::string_view text);
    template <class S> requires temporary_string<S> CommandRef& version(S&&) = delete;
    constexpr CommandRef& disable_help_flag(bool on = true);
    constexpr CommandRef& disable_version_flag(bool on = true);
    constexpr CommandRef& disable_help_subcommand(bool on = true);

    constexpr CommandNode& node() const noexcept;
    constexpr Index index() const noexcept { return index_; }
    constexpr void keep_texts() const noexcept;

private:
    constexpr CommandRef& add_alias(std::string_view name, bool hidden);
    Tree* tree_;
    Index index_;
};

class Tree {
public:
    // Without a resource, the default one (or, in constant evaluation, std::allocator).
    constexpr explicit Tree(std::pmr::memory_resource* memory = nullptr)
        : commands_(resource(memory)), args_(resource(memory)), groups_(resource(memory)),
          aliases_(resource(memory)), texts_(resource(memory)) {}

    constexpr TreeSize size() const noexcept {
        return {commands_.size(), args_.size(), groups_.size(), aliases_.size()};
    }

    // Creates the root command (index 0). A tree has exactly one root.
    constexpr CommandRef root(std::string_view name) { return root(Command(name)); }
    constexpr CommandRef root(const Command& command) {
        // A defect the check reports, naming the first root too many.
        if (commands_.size() != 0 && second_root_ == none) second_root_ = static_cast<Index>(commands_.size());
        return {*this, add_command(command.node(), none)};
    }
    template <class S> requires temporary_string<S> CommandRef root(S&&) = delete;

    constexpr const CommandNode& command(Index i) const noexcept { return commands_[i]; }
    constexpr const ArgNode& arg(Index i) const noexcept { return args_[i]; }
    constexpr const GroupNode& group(Index i) const noexcept { return groups_[i]; }
    constexpr const AliasNode& alias(Index i) const noexcept { return aliases_[i]; }
    constexpr std::size_t command_count() const noexcept { return commands_.size(); }
    constexpr bool has_second_root() const noexcept { return second_root_ != none; }
    constexpr Index second_root() const noexcept { return second_root_; }

    // Iteration over the linked children of a command.
    template <class F> constexpr void for_each_arg(Index cmd, F&& f) const {
        for (Index a = commands_[cmd].first_arg; a != none; a = args_[a].next) f(a, args_[a]);
    }
    template <class F> constexpr void for_each_sub(Index cmd, F&& f) const {
        for (Index s = commands_[cmd].first_sub; s != none; s = commands_[s].next_sibling) f(s, commands_[s]);
    }
    template <class F> constexpr void for_each_alias(Index cmd, F&& f) const {
        for (Index a = commands_[cmd].first_alias; a != none; a = aliases_[a].next) f(aliases_[a]);
    }

    // Whether help, usage and completion list the subcommand `sub`.
    constexpr bool listed(Index sub) const noexcept {
        const CommandNode& s = commands_[sub];
        if (s.hidden) return false;
        if (!s.hidden_alone) return true;
        for (Index o = commands_[s.parent].first_sub; o != none; o = commands_[o].next_sibling)
            if (!commands_[o].hidden && !commands_[o].hidden_alone) return true;
        return false;
    }
    // Whether `cmd` has a subcommand that help lists.
    constexpr bool lists_subcommands(Index cmd) const noexcept {
        for (Index s = commands_[cmd].first_sub; s != none; s = commands_[s].next_sibling)
            if (!commands_[s].hidden && !commands_[s].hidden_alone) return true;
        return false;
    }
    // Every command reachable from the root, parents before children, each
    // command's subcommands in order; no recursion, so any depth is walked.
    template <class F> constexpr void for_each_command(F&& f) const {
        if (commands_.size() == 0) return;
        Index c = 0;
        for (;;) {
            f(c, commands_[c]);
            if (commands_[c].first_sub != none) {
                c = commands_[c].first_sub;
                continue;
            }
            while (c != 0 && commands_[c].next_sibling == none) c = commands_[c].parent;
            if (c == 0) return;
            c = commands_[c].next_sibling;
        }
    }

    // The subcommand of `cmd` whose name or alias is `word`, or none.
    constexpr Index find_subcommand(Index cmd, std::string_view word) const noexcept {
        for (Index s = commands_[cmd].first_sub; s != none; s = commands_[s].next_sibling) {
            const CommandNode& sub = commands_[s];
            if (sub.name == word) return s;
            for (Index a = sub.first_alias; a != none; a = aliases_[a].next)
                if (aliases_[a].name == word) return s;
        }
        return none;
    }
    // The argument of `cmd` with this id, or none.
    constexpr Index find_arg(Index cmd, std::string_view id) const noexcept {
        for (Index a = commands_[cmd].first_arg; a != none; a = args_[a].next)
            if (args_[a].id == id) return a;
        return none;
    }

    // Whether the tree's consistency has been proven since its last change:
    // when it was built (a grammar checked at compile time, see check.hpp) or
    // by the first match. Any change makes it unproven again.
    constexpr bool verified() const noexcept {
        if consteval {
            return verified_;
        } else {
            return std::atomic_ref<bool>(verified_).load(std::memory_order_acquire);
        }
    }
    // Records that the tree, as it is now, passed the check. A const tree may
    // be matched by several threads at once, each of which may record it.
    void mark_verified() const noexcept { std::atomic_ref<bool>(verified_).store(true, std::memory_order_release); }

private:
    friend class CommandRef;
    template <class Node, template <class> class Setters> friend class NodeRef;
    template <auto Build> friend Tree build_checked(std::pmr::memory_resource*);

    static constexpr std::pmr::memory_resource* resource(std::pmr::memory_resource* memory) noexcept {
        if consteval {
            return memory;
        } else {
            return memory != nullptr ? memory : std::pmr::get_default_resource();
        }
    }

    constexpr Index add_command(const CommandNode& node, Index parent);
    // Copies the node's texts into the tree's storage, at run time.
    constexpr void keep_texts(ArgNode& n) noexcept;
    constexpr void keep_texts(GroupNode& n) noexcept;
    constexpr void keep_texts(CommandNode& n) noexcept;
    constexpr void keep_texts(AliasNode& n) noexcept;
    constexpr void link_arg(Index cmd, Index a);
    constexpr void sync_generated(Index cmd);
    template <class F> constexpr void for_each_descendant(Index cmd, F&& f);

    // Every change to the nodes, through a handle or by appending, goes
    // through here: whatever the check proved of the tree before no longer
    // holds.
    template <class Node> constexpr detail::NodeArray<Node>& edit() noexcept {
        verified_ = false;
        if constexpr (std::is_same_v<Node, CommandNode>) return commands_;
        else if constexpr (std::is_same_v<Node, ArgNode>) return args_;
        else if constexpr (std::is_same_v<Node, GroupNode>) return groups_;
        else return aliases_;
    }

    detail::NodeArray<CommandNode> commands_;
    detail::NodeArray<ArgNode> args_;
    detail::NodeArray<GroupNode> groups_;
    detail::NodeArray<AliasNode> aliases_;
    detail::TextStore texts_;
    Index second_root_ = none;
    // Written by const matches (mark_verified), read and written atomically
    // outside constant evaluation.
    alignas(std::atomic_ref<bool>::required_alignment) mutable bool verified_ = false;
};

// ---- handle operations ----------------------------------------------------------------

template <class Node, template <class> class Setters>
constexpr Node& NodeRef<Node, Setters>::node() const noexcept {
    return tree_->template edit<Node>()[index_];
}
constexpr CommandNode& CommandRef::node() const noexcept { return tree_->edit<CommandNode>()[index_]; }
template <class Node, template <class> class Setters>
constexpr void NodeRef<Node, Setters>::keep_texts() const noexcept {
    tree_->keep_texts(node());
}
constexpr void CommandRef::keep_texts() const noexcept { tree_->keep_texts(node()); }

constexpr void Tree::keep_texts(ArgNode& n) noexcept {
    if !consteval {
        n.id = texts_.keep(n.id);
        n.long_name = texts_.keep(n.long_name);
        n.value_name = texts_.keep(n.value_name);
        n.help = texts_.keep(n.help);
        n.default_value = texts_.keep(n.default_value);
        n.conflicts = texts_.keep(n.conflicts);
    }
}
constexpr void Tree::keep_texts(GroupNode& n) noexcept {
    if !consteval {
        n.id = texts_.keep(n.id);
        n.members = texts_.keep(n.members);
    }
}
constexpr void Tree::keep_texts(CommandNode& n) noexcept {
    if !consteval {
        n.name = texts_.keep(n.name);
        n.about = texts_.keep(n.about);
        n.version = texts_.keep(n.version);
    }
}
constexpr void Tree::keep_texts(AliasNode& n) noexcept {
    if !consteval {
        n.name = texts_.keep(n.name);
    }
}

namespace detail {
// Links node `i` of `array` last in a command's list of such nodes.
template <class Node>
constexpr void link_last(NodeArray<Node>& array, Index i, Index& first, Index& last, Index Node::*next) noexcept {
    if (last == none) first = i;
    else array[last].*next = i;
    last = i;
}
} // namespace detail

namespace detail {
// The nodes the tree builder adds unless the program turns them off.
inline constexpr ArgNode help_flag = [] {
    ArgNode n;
    n.id = n.long_name = "help";
    n.help = "Print help";
    n.kind = &kind_of<Flag>;
    n.short_name = 'h';
    n.action = Action::Help;
    return n;
}();
inline constexpr ArgNode version_flag = [] {
    ArgNode n;
    n.id = n.long_name = "version";
    n.help = "Print version";
    n.kind = &kind_of<Flag>;
    n.short_name = 'V';
    n.action = Action::Version;
    return n;
}();
inline constexpr CommandNode help_command = [] {
    CommandNode n;
    n.name = "help";
    n.about = "Print this message or the help of the given subcommand(s)";
    n.role = CommandRole::HelpOfSiblings;
    n.hidden_alone = true;
    n.no_help_flag = n.no_version_flag = n.no_help_subcommand = true;
    return n;
}();
inline constexpr ArgNode help_command_names = [] {
    ArgNode n;
    n.id = "subcommand";
    n.value_name = "COMMAND";
    n.help = "Print help for the subcommand(s)";
    n.one_or_more = true;
    return n;
}();
} // namespace detail

// Links a program's argument after its others, before the generated ones.
constexpr void Tree::link_arg(Index cmd, Index a) {
    verified_ = false;
    CommandNode& c = commands_[cmd];
    args_[a].next = c.help_arg != none ? c.help_arg : c.version_arg;
    if (c.last_arg == none) c.first_arg = a;
    else args_[c.last_arg].next = a;
    c.last_arg = a;
}

// Makes the generated help and version arguments agree with the command's
// settings, linked last (help before version). A node turned off stays in
// storage, linked nowhere.
constexpr void Tree::sync_generated(Index cmd) {
    verified_ = false;
    const bool answers = commands_[cmd].role == CommandRole::Run;
    const bool help = answers && !commands_[cmd].no_help_flag;
    const bool version = answers && !commands_[cmd].no_version_flag && !commands_[cmd].version.empty();
    if (help && commands_[cmd].help_arg == none) commands_[cmd].help_arg = args_.push_back(detail::help_flag);
    if (!help) commands_[cmd].help_arg = none;
    if (version && commands_[cmd].version_arg == none) commands_[cmd].version_arg = args_.push_back(detail::version_flag);
    if (!version) commands_[cmd].version_arg = none;
    CommandNode& c = commands_[cmd];
    Index tail = none;
    if (c.version_arg != none) args_[tail = c.version_arg].next = none;
    if (c.help_arg != none) {
        args_[c.help_arg].next = tail;
        tail = c.help_arg;
    }
    if (c.last_arg == none) c.first_arg = tail;
    else args_[c.last_arg].next = tail;

    // The help subcommand, once there is a subcommand to show the help of.
    const bool help_sub = c.role == CommandRole::Run && !c.no_help_subcommand && c.last_sub != none;
    if (help_sub && c.help_sub == none) {
        const Index h = commands_.push_back(detail::help_command);
        commands_[h].parent = cmd;
        commands_[cmd].help_sub = h;
        const Index names = args_.push_back(detail::help_command_names);
        commands_[h].first_arg = commands_[h].last_arg = names;
    }
    if (!help_sub) commands_[cmd].help_sub = none;
    CommandNode& d = commands_[cmd];
    if (d.help_sub != none) commands_[d.help_sub].next_sibling = none;
    if (d.last_sub != none) commands_[d.last_sub].next_sibling = d.help_sub;
}

constexpr Index Tree::add_command(const CommandNode& node, Index parent) {
    verified_ = false;
    const Index s = commands_.push_back(node);
    keep_texts(commands_[s]);
    CommandNode& c = commands_[s];
    c.parent = parent;
    c.first_arg = c.last_arg = c.help_arg = c.version_arg = none;
    c.first_sub = c.last_sub = c.next_sibling = c.help_sub = none;
    if (parent != none) {
        // Turning a generated node off holds for the whole subtree.
        const CommandNode& p = commands_[parent];
        c.no_help_flag |= p.no_help_flag;
        c.no_version_flag |= p.no_version_flag;
        c.no_help_subcommand |= p.no_help_subcommand;
        if (p.last_sub == none) commands_[parent].first_sub = s;
        else commands_[p.last_sub].next_sibling = s;
        commands_[parent].last_sub = s;
        sync_generated(parent);
    }
    sync_generated(s);
    return s;
}

// `cmd` and every command under it, without recursion.
template <class F> constexpr void Tree::for_each_descendant(Index cmd, F&& f) {
    Index c = cmd;
    for (;;) {
        f(c);
        if (commands_[c].first_sub != none) {
            c = commands_[c].first_sub;
            continue;
        }
        while (c != cmd && commands_[c].next_sibling == none) c = commands_[c].parent;
        if (c == cmd) return;
        c = commands_[c].next_sibling;
    }
}

constexpr ArgRef CommandRef::arg(const Arg& arg) {
    const Index a = tree_->edit<ArgNode>().push_back(arg.node());
    tree_->keep_texts(tree_->args_[a]);
    tree_->link_arg(index_, a);
    return {*tree_, a};
}

constexpr GroupRef CommandRef::group(const Group& group) {
    auto& groups = tree_->edit<GroupNode>();
    const Index g = groups.push_back(group.node());
    tree_->keep_texts(groups[g]);
    detail::link_last(groups, g, node().first_group, node().last_group, &GroupNode::next);
    return {*tree_, g};
}

constexpr CommandRef CommandRef::subcommand(const Command& command) {
    return {*tree_, tree_->add_command(command.node(), index_)};
}

constexpr CommandRef& CommandRef::add_alias(std::string_view name, bool hidden) {
    auto& aliases = tree_->edit<AliasNode>();
    const Index a = aliases.push_back({name, none, hidden});
    tree_->keep_texts(aliases[a]);
    detail::link_last(aliases, a, node().first_alias, node().last_alias, &AliasNode::next);
    return *this;
}

constexpr CommandRef& CommandRef::version(std::string_view text) {
    node().version = text;
    keep_texts();
    tree_->sync_generated(index_);
    return *this;
}

constexpr CommandRef& CommandRef::disable_help_flag(bool on) {
    tree_->for_each_descendant(index_, [&](Index c) {
        tree_->commands_[c].no_help_flag = on;
        tree_->sync_generated(c);
    });
    return *this;
}

constexpr CommandRef& CommandRef::disable_version_flag(bool on) {
    tree_->for_each_descendant(index_, [&](Index c) {
        tree_->commands_[c].no_version_flag = on;
        tree_->sync_generated(c);
    });
    return *this;
}

constexpr CommandRef& CommandRef::disable_help_subcommand(bool on) {
    tree_->for_each_descendant(index_, [&](Index c) {
        tree_->commands_[c].no_help_subcommand = on;
        tree_->sync_generated(c);
    });
    return *this;
}

} // namespace vur::cmdline
