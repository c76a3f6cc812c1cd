// The common path into the typed layer's structs: the one word loop
// (common_read.hpp), each value handed to the sink of its slot.
#include "vur/cmdline/fast.hpp"

#include "common_read.hpp"

namespace vur::cmdline::fast {

namespace {

// Writes through a Sink's tables: each command's part is its object.
struct SinkWriter {
    using Handle = void*;
    const Sink& s;
    void* object;
    // Indexed by a slot's number within its command, so it must move together with `object`, as
    // enter does.
    const SlotSink* sinks; // the current command's

    [[gnu::always_inline]] Handle here() const noexcept { return object; }
    // A null maker declines before anything here changes; otherwise later values land in the
    // object it returns.
    [[gnu::always_inline]] bool enter(const Layout& l, Index child) {
        void* (*make)(void*) = s.enter[child];
        if (make == nullptr) return false;
        object = make(object);
        sinks = s.slots + l.commands[child].first_slot;
        return true;
    }
    [[gnu::always_inline]] void occur(Index, bool) const noexcept {}
    [[gnu::always_inline]] void value(Index j, std::string_view text, std::uint64_t bits) const {
        sinks[j].write(object, text, bits);
    }
    [[gnu::always_inline]] void reserve(Index j, std::size_t count) const {
        if (sinks[j].reserve != nullptr) sinks[j].reserve(object, count);
    }
    // Runs once all words are read, when `object` may be a subcommand's: hence the target comes
    // from `part` and `c`, not from `object` and `sinks`.
    [[gnu::always_inline]] void flag(Handle part, const Command& c, Index j, bool given) const {
        s.slots[c.first_slot + j].write(part, {}, given ? 1 : 0);
    }
    [[gnu::always_inline]] void fill(Handle part, const Command& c, Index j, const Default& d) const {
        s.slots[c.first_slot + j].write(part, d.text, d.bits);
    }
    // finish skips these slots unless given: with filled 0b110, fresh 0b010 and given 0, only slot
    // 2 is written.
    [[gnu::always_inline]] std::uint64_t fresh(Index cmd) const noexcept { return s.fresh[cmd]; }
};

} // namespace

// The name table yields a position among the command's children, which `children` turns into a
// command index.
Index subcommand_of(const Layout& l, Index cmd, std::string_view word) noexcept {
    const Command& c = l.commands[cmd];
    const Index k = detail::find(l, c.sub_table, c.sub_size, word);
    return k == none ? none : l.children[c.first_child + k];
}

// Values are written as their words are read, so a false return can leave `root` partly filled.
bool read(const Layout& l, const Sink& s, Words w, void* root) {
    SinkWriter out{s, root, s.slots + l.commands[0].first_slot};
    return detail::read_common(l, out, w);
}

namespace {

// A run-time tree seen as a constant grammar's image: its nodes by index.
struct TreeNodes {
    template <class Node, const Node& (Tree::*Get)(Index) const noexcept> struct Of {
        const Tree* tree;
        const Node& operator[](Index i) const noexcept { return (tree->*Get)(i); }
    };
    struct Commands : Of<CommandNode, &Tree::command> {
        std::size_t size() const noexcept { return tree->command_count(); }
    };
    Commands commands;
    Of<ArgNode, &Tree::arg> args;
    Of<AliasNode, &Tree::alias> aliases;
    const CommandSettings& settings_of(const CommandNode& c) const noexcept { return commands.tree->settings(c); }
};

} // namespace

TreeLayout::TreeLayout(const Tree& tree) {
    const TreeNodes nodes{{{&tree}}, {&tree}, {&tree}};
    const Size size = detail::measure(nodes);
    commands.resize(size.commands);
    // The extra element keeps each of these arrays non-empty, so data() points at storage even
    // when the tree has nothing for it.
    slots.resize(size.slots + 1);
    names.resize(size.names + 1);
    buckets.resize(size.buckets + 1);
    positionals.resize(size.positionals + 1);
    children.resize(size.children + 1);
    defaults.resize(size.defaults + 1);
    detail::lay_out_into(*this, nodes);
    // The pointers are taken after the last resize; resizing any of these vectors later could
    // leave `layout_` dangling.
    layout_ = {commands.data(), slots.data(), names.data(), buckets.data(), positionals.data(), children.data(),
               defaults.data()};
}

} // namespace vur::cmdline::fast
