// The common path's one word loop (fast.hpp), over a layout, writing
// through a writer: the typed layer's structs (fast.cpp) or a match
// (common_match.cpp). Every rule here is the full matcher's (match.cpp,
// validate.cpp) for the commands the layout marks common; wherever the full
// matcher would refuse, answer or need a setting the layout does not carry,
// the read declines and the caller matches fully, so the two cannot differ
// in what they accept.
//
// A writer W has:
//   Handle                         what stands for a command's part of the result
//   Handle here()                  the part of the command being read
//   bool enter(const Layout&, Index child)  makes the subcommand's part and reads into it; false declines
//   void occur(Index j, bool positional)            slot j occurred (before its values)
//   void value(Index j, string_view, uint64_t)       one value of slot j, as typed and converted
//   void reserve(Index j, size_t)                   room for that many more values of a list
//   void flag(Handle, const Command&, Index j, bool given)      a flag's value, at the end
//   void fill(Handle, const Command&, Index j, const Default&)  a default of a slot not given
//   uint64_t fresh(Index cmd)      the flags whose absence a fresh part holds already
#pragma once

#include <array>
#include <bit>
#include <cstring>

#include "vur/cmdline/fast.hpp"
#include "vur/cmdline/lexer.hpp"
#include "vur/cmdline/text.hpp"

namespace vur::cmdline::fast::detail {

// Deeper lines than this are rare enough to take the full path.
inline constexpr std::size_t max_depth = 8;

// A word that stands where an option would: no value is taken from it
// without '=' ("-" alone is a value like any other).
[[gnu::always_inline]] inline bool option_like(std::string_view word) noexcept { return lex(word).option_like(); }

// Names are short: compared in a few loads rather than a call.
[[gnu::always_inline]] inline bool same(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
        std::uint64_t x, y;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, p + i, 8);
            std::memcpy(&y, q + i, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, p + n - 8, 8);
        std::memcpy(&y, q + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {
        std::uint32_t x, y, u, v;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, q, 4);
        std::memcpy(&u, p + n - 4, 4);
        std::memcpy(&v, q + n - 4, 4);
        return x == y && u == v;
    }
    return n == 0 || (p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1]);
}

[[gnu::always_inline]] inline Index find(const Layout& l, Index table, Index size, std::string_view word) noexcept {
    if (size == 0) return none;
    for (std::size_t i = hash(word);; ++i) {
        const Index n = l.buckets[table + (i & (size - 1))];
        if (n == none) return none;
        if (same(l.names[n].text, word)) return l.names[n].target;
    }
}

// What each command requires is there; flags and defaults are written.
template <class W>
[[gnu::always_inline]] inline bool finish(const Layout& l, W& w, const Command& c, typename W::Handle part,
                                          std::uint64_t given, bool has_sub) {
    if (!has_sub && ((c.help_when_empty && given == 0) || c.needs_subcommand)) return false;
    if ((c.required & ~given) != 0) return false;
    const Slot* slots = l.slots + c.first_slot;
    for (std::uint64_t fill = c.filled & ~(w.fresh(static_cast<Index>(&c - l.commands)) & ~given); fill != 0;
         fill &= fill - 1) {
        const auto j = static_cast<Index>(std::countr_zero(fill));
        const bool was_given = (given >> j) & 1;
        if (slots[j].flag) w.flag(part, c, j, was_given);
        else if (!was_given) w.fill(part, c, j, l.defaults[slots[j].fill]);
    }
    return true;
}

template <class W> [[gnu::always_inline]] inline bool read_common(const Layout& l, W& out, Words w) {
    // A command passed through on the way down: what its end needs.
    struct Passed {
        const Command* cmd;
        typename W::Handle part;
        std::uint64_t given;
    };
    const std::size_t n = w.size();
    std::array<Passed, max_depth> passed;
    std::size_t depth = 0;

    // The command being read, kept apart from those passed.
    const Command* c = l.commands;
    const Slot* slots = l.slots + c->first_slot;
    std::uint64_t given = 0; // its slots that occurred
    Index cursor = 0;        // its next positional, among its own
    Index list = none;       // the positional list that has begun
    bool trailing = false;   // that list takes every word from here on
    bool paused = false;     // an option ended the list that has begun: the full path goes on
    if (!c->common) return false;

    const auto find_short = [&](char letter) __attribute__((always_inline)) -> Index {
        if (letter == 0) return none;
        for (Index j = 0; j < c->slot_count; ++j)
            if (slots[j].short_name == letter) return j;
        return none;
    };
    // The positional the next plain word fills: the list that has begun,
    // or the next one not yet given.
    const auto next_positional = [&]() __attribute__((always_inline)) -> Index {
        if (list != none) return list;
        return cursor < c->positional_count ? l.positionals[c->first_positional + cursor] : none;
    };
    // An occurrence: a repeat of what takes one, or a conflict with what
    // was given, is the full path's to refuse.
    const auto occur = [&](Index j) __attribute__((always_inline)) -> bool {
        const std::uint64_t bit = std::uint64_t{1} << j;
        if ((given & bit) != 0 && !slots[j].repeatable && !slots[j].positional) return false;
        if ((given & slots[j].conflicts) != 0) return false;
        given |= bit;
        out.occur(j, slots[j].positional);
        return true;
    };
    const auto value = [&](Index j, std::string_view text) __attribute__((always_inline)) -> bool {
        std::uint64_t bits = 0;
        // The engine's text kind, checked here rather than through a call.
        const KindInfo& kind = *slots[j].kind;
        if (kind.id.representation == Representation::Text ? !is_valid_utf8(text)
                                                            : kind.convert(text, bits) != ValueFault::None)
            return false;
        out.value(j, text, bits);
        return true;
    };
    const auto positional = [&](std::size_t pos, std::string_view word) __attribute__((always_inline)) -> bool {
        if (paused) return false;
        const Index j = next_positional();
        if (j == none) return false;
        if (list == none) {
            ++cursor;
            if (slots[j].list) {
                list = j;
                trailing = slots[j].trailing;
                // Room for every word left: the list takes at most these.
                out.reserve(j, n - pos + 1);
            }
        }
        return occur(j) && value(j, word);
    };
    // The value of an option given without '=': the next word, unless it
    // looks like an option (a number where the kind takes negative ones
    // aside); then, for an option that takes them, the words after it
    // while they look like values.
    const auto option_values = [&](std::size_t& pos, Index j) __attribute__((always_inline)) -> bool {
        if (pos >= n) return false;
        const std::string_view next = w[pos];
        if (option_like(next) && !(slots[j].kind->negative_numbers && looks_like_negative_number(next))) return false;
        if (!slots[j].takes_following) {
            ++pos;
            return value(j, next);
        }
        std::size_t end = pos + 1;
        while (end < n && !option_like(w[end])) ++end;
        out.reserve(j, end - pos);
        for (; pos < end; ++pos)
            if (!value(j, w[pos])) return false;
        return true;
    };

    for (std::size_t pos = 1; pos < n;) {
        const std::string_view word = w[pos++];
        if (trailing) {
            // The words of a trailing list after its first are its values, not occurrences.
            if (!value(list, word)) return false;
            continue;
        }
        // What the word is by its shape alone is the lexer's to say.
        const Lexeme lexeme = lex(word);
        // An option ends a list of one occurrence, and one beside subcommands,
        // whose name may come next: the full path goes on from there.
        if ((lexeme.shape == Shape::Long || lexeme.shape == Shape::Short) && list != none &&
            (!slots[list].repeatable || c->child_count != 0))
            paused = true;
        if (lexeme.shape == Shape::Plain || lexeme.shape == Shape::Dash) {
            // A subcommand's name where one may stand, else a positional.
            if (list == none && c->child_count != 0) {
                const Index k = find(l, c->sub_table, c->sub_size, word);
                if (k != none) {
                    const Index child = l.children[c->first_child + k];
                    if (depth == max_depth || !l.commands[child].common) return false;
                    const typename W::Handle part = out.here();
                    if (!out.enter(l, child)) return false;
                    passed[depth++] = {c, part, given};
                    c = l.commands + child;
                    slots = l.slots + c->first_slot;
                    given = 0;
                    cursor = 0;
                    continue;
                }
                if (next_positional() == none) return false; // an unknown subcommand
            }
            if (!positional(pos, word)) return false;
            continue;
        }
        if (lexeme.shape == Shape::Escape) return false; // "--": the full path
        if (lexeme.shape == Shape::Long) {
            if (lexeme.name.empty()) return false;
            const Index j = find(l, c->long_table, c->long_size, lexeme.name);
            if (j == none || slots[j].informational || !occur(j)) return false;
            if (slots[j].flag) {
                if (lexeme.has_value) return false;
            } else if (!(lexeme.has_value ? value(j, lexeme.value) : option_values(pos, j))) {
                return false;
            }
            continue;
        }
        // "-5" where the positional to fill takes numbers, and no short option is '5'.
        if (looks_like_negative_number(word) && find_short(word[1]) == none) {
            const Index p = next_positional();
            if (p != none && slots[p].kind->negative_numbers) {
                if (!positional(pos, word)) return false;
                continue;
            }
        }
        // A cluster of short options: flags, then maybe one that takes the rest or the next word.
        const std::string_view letters = lexeme.name;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const Index j = find_short(letters[i]);
            if (j == none || slots[j].informational || !occur(j)) return false;
            if (slots[j].flag) {
                if (i + 1 < letters.size() && letters[i + 1] == '=') return false;
                continue;
            }
            const std::string_view rest = letters.substr(i + 1);
            if (!(rest.empty() ? option_values(pos, j) : value(j, rest[0] == '=' ? rest.substr(1) : rest))) return false;
            break;
        }
    }

    if (!finish(l, out, *c, out.here(), given, false)) return false;
    // A command passed through needs a subcommand, which it has: it is
    // done unless it requires or fills in arguments of its own.
    for (std::size_t d = 0; d < depth; ++d) {
        const Passed& p = passed[d];
        if ((p.cmd->required | p.cmd->filled) != 0 && !finish(l, out, *p.cmd, p.part, p.given, true)) return false;
    }
    return true;
}

} // namespace vur::cmdline::fast::detail
