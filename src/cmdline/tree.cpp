/*
 * Copies texts and lists into a chain of growing memory blocks, and walks the global arguments a
 * command inherits from those above it. The list forms of keep copy the array first, then pass
 * each element's views through keep again, down to single texts. They ask holds first, so what is
 * stored already comes back as it is, and otherwise draw on allocate, which fills the newest
 * block. Blocks never move, so the views stay valid until release frees the chain.
 */
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <unordered_set>

#include "vur/cmdline/tree.hpp"

namespace vur::cmdline::detail {

namespace {
constexpr std::size_t block_bytes = 1024;
// Rounded up so that the bytes after the header start at the strictest alignment: with 8-byte
// pointers and sizes and an alignment of 16, (16 + 15) / 16 * 16 gives 16.
constexpr std::size_t header_bytes = (sizeof(void*) + sizeof(std::size_t) + alignof(std::max_align_t) - 1) /
                                     alignof(std::max_align_t) * alignof(std::max_align_t);
} // namespace

bool TextStore::holds(const void* p) const noexcept {
    // Built-in < is unspecified for pointers into different blocks; std::less orders them all.
    const std::less<const void*> before;
    for (const Block* b = last_; b != nullptr; b = b->previous) {
        const auto* begin = reinterpret_cast<const unsigned char*>(b) + header_bytes;
        if (!before(p, begin) && before(p, begin + b->size)) return true;
    }
    return false;
}

void* TextStore::allocate(std::size_t bytes, std::size_t align) {
    std::size_t at = last_ != nullptr ? (used_ + align - 1) / align * align : 0;
    if (last_ == nullptr || at + bytes > last_->size) {
        // Each block twice the last: a tree's texts take few blocks, so
        // finding whether a text is held already (holds) stays cheap
        // however many the tree is given.
        const std::size_t grown = last_ != nullptr ? 2 * last_->size : block_bytes;
        // An oversized request sets the block's size: 5000 bytes after a block of 1024 give 5000,
        // not 2048, and the next block then starts from 10000.
        const std::size_t size = bytes > grown ? bytes : grown;
        void* raw = memory_->allocate(header_bytes + size, alignof(std::max_align_t));
        last_ = ::new (raw) Block{last_, size};
        at = 0;
    }
    used_ = at + bytes;
    return reinterpret_cast<unsigned char*>(last_) + header_bytes + at;
}

std::string_view TextStore::keep(std::string_view text) {
    if (text.empty() || holds(text.data())) return text;
    char* copy = static_cast<char*>(allocate(text.size(), 1));
    std::memcpy(copy, text.data(), text.size());
    return {copy, text.size()};
}

std::span<const std::string_view> TextStore::keep(std::span<const std::string_view> list) {
    if (list.empty() || holds(list.data())) return list;
    auto* copy = static_cast<std::string_view*>(allocate(list.size() * sizeof(std::string_view), alignof(std::string_view)));
    for (std::size_t i = 0; i < list.size(); ++i) ::new (copy + i) std::string_view(keep(list[i]));
    return {copy, list.size()};
}

std::span<const PossibleValue> TextStore::keep(std::span<const PossibleValue> list) {
    if (list.empty() || holds(list.data())) return list;
    auto* copy = static_cast<PossibleValue*>(allocate(list.size() * sizeof(PossibleValue), alignof(PossibleValue)));
    for (std::size_t i = 0; i < list.size(); ++i) {
        PossibleValue* v = ::new (copy + i) PossibleValue(list[i]);
        // Until replaced, the copied element's views still point at the caller's memory.
        v->name = keep(v->name);
        v->help_text = keep(v->help_text);
        v->aliases = keep(v->aliases);
    }
    return {copy, list.size()};
}

std::span<const DefaultIf> TextStore::keep(std::span<const DefaultIf> list) {
    if (list.empty() || holds(list.data())) return list;
    auto* copy = static_cast<DefaultIf*>(allocate(list.size() * sizeof(DefaultIf), alignof(DefaultIf)));
    for (std::size_t i = 0; i < list.size(); ++i) {
        DefaultIf* d = ::new (copy + i) DefaultIf(list[i]);
        d->arg = keep(d->arg);
        d->value = keep(d->value);
        d->default_value = keep(d->default_value);
        d->default_values = keep(d->default_values);
    }
    return {copy, list.size()};
}

void TextStore::release() noexcept {
    while (last_ != nullptr) {
        // Read before the block goes, since both live in its header; deallocate needs the same
        // size that allocate asked for.
        Block* previous = last_->previous;
        const std::size_t size = last_->size;
        last_->~Block();
        memory_->deallocate(last_, header_bytes + size, alignof(std::max_align_t));
        last_ = previous;
    }
}

void for_each_inherited_global(const Tree& tree, Index cmd, void* f, void (*call)(void*, Index, const ArgNode&)) {
    if (!tree.inherited_walk_is_long(cmd)) {
        tree.walk_inherited_globals(cmd, [&](Index a, const ArgNode& arg) { call(f, a, arg); });
        return;
    }
    // The ids of the commands from `cmd` up to the one whose globals are
    // looked at: a global one of them declares too is theirs, not inherited.
    std::unordered_set<std::string_view> below;
    // Arguments that are not global go in too, so a local one also hides a global of the same id
    // from further up.
    const auto add_own = [&](Index q) { tree.for_each_own_arg(q, [&](Index, const ArgNode& a) { below.insert(a.id); }); };
    add_own(cmd);
    for (Index p = tree.command(cmd).parent; p != none; p = tree.command(p).parent) {
        const CommandNode& c = tree.command(p);
        if (!c.declares_globals && !c.inherits_globals) return;
        if (c.declares_globals)
            tree.for_each_own_arg(p, [&](Index a, const ArgNode& arg) {
                // Tested before add_own(p), or the globals of `p` would hide themselves. With one
                // id global in both parent and root, the parent's is passed on and the root's
                // skipped.
                if (arg.global && !below.contains(arg.id)) call(f, a, arg);
            });
        add_own(p);
    }
}

} // namespace vur::cmdline::detail
