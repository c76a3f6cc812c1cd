// The common path (fast.hpp) held against the full match on a tree built at
// run time: the tree is laid out as a constant grammar is, the line read
// over that layout into records, and the line matched; both readings are
// written out alike, argument by argument. The convention tables run every
// row through it, so that a rule cannot hold on one path and not the other.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/fast.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace common_reading {

namespace cl = vur::cmdline;

// What the common path wrote, per command entered: each slot's writes.
struct Record {
    cl::Index command = 0;
    std::vector<std::vector<std::pair<std::string, std::uint64_t>>> slots;
    std::unique_ptr<Record> child;
};

template <std::size_t J> void write(void* object, std::string_view text, std::uint64_t bits) {
    Record& r = *static_cast<Record*>(object);
    if (r.slots.size() <= J) r.slots.resize(J + 1);
    r.slots[J].emplace_back(text, bits);
}
template <std::size_t K> void* enter(void* parent) {
    Record& p = *static_cast<Record*>(parent);
    p.child = std::make_unique<Record>();
    p.child->command = K;
    return p.child.get();
}
// A sink's functions know their slot and command by themselves: one per
// place, as many as the rows' trees need (a deeper one declines).
constexpr std::size_t commands = 64;
inline constexpr auto writes = []<std::size_t... J>(std::index_sequence<J...>) {
    return std::array<void (*)(void*, std::string_view, std::uint64_t), sizeof...(J)>{&write<J>...};
}(std::make_index_sequence<cl::fast::max_slots>{});
inline constexpr auto enters = []<std::size_t... K>(std::index_sequence<K...>) {
    return std::array<void* (*)(void*), sizeof...(K)>{&enter<K>...};
}(std::make_index_sequence<commands>{});

// The kinds written out: the others' values are not compared.
inline bool shown_kind(const cl::KindInfo* k) {
    return k == &cl::kind_of<cl::Flag> || k == &cl::kind_of<cl::Text> || k == &cl::kind_of<cl::Path> ||
           k == &cl::kind_of<cl::U64> || k == &cl::kind_of<cl::U32> || k == &cl::kind_of<cl::I64>;
}

inline void put(std::string& out, const std::string& token) {
    if (!out.empty()) out += ' ';
    out += token;
}
inline void put_values(std::string& out, std::string_view id, const std::vector<std::string>& values) {
    if (values.empty()) return;
    std::string token(id);
    token += '=';
    for (const std::string& v : values) token += v + ',';
    token.pop_back();
    put(out, token);
}

// A value as its kind reads it.
inline std::string shown(const cl::KindInfo* k, std::string_view text, std::uint64_t bits) {
    if (k == &cl::kind_of<cl::U64>) return std::to_string(cl::detail::unpack<std::uint64_t>(text, bits));
    if (k == &cl::kind_of<cl::U32>) return std::to_string(cl::detail::unpack<std::uint32_t>(text, bits));
    if (k == &cl::kind_of<cl::I64>) return std::to_string(cl::detail::unpack<std::int64_t>(text, bits));
    return std::string(text);
}

// Where each of an argument's values came from, and clap's index of each.
inline std::string provenance(const cl::ArgMatches& level, std::string_view id) {
    std::string out;
    if (const auto source = level.value_source(id))
        out += *source == cl::ValueSource::CommandLine ? "@line" : *source == cl::ValueSource::Environment ? "@env" : "@default";
    if (level.given(id)) out += "+given";
    for (std::size_t i : level.indices_of(id)) out += ":" + std::to_string(i);
    return out;
}

template <class K> std::vector<std::string> values_of(cl::ArgMatches& level, std::string_view id) {
    std::vector<std::string> out;
    for (auto v : level.remove_many<K>(id)) {
        if constexpr (std::is_same_v<typename K::type, std::string_view>) out.emplace_back(v);
        else out.push_back(std::to_string(v));
    }
    return out;
}

// The full match written out: each command's own arguments in order, then
// "[name]" and its subcommand's; with `whence`, each argument's sources and
// indices too.
inline std::string written(cl::Matches& m, bool whence = false) {
    const cl::Tree& t = m.tree();
    std::string out;
    cl::ArgMatches level = m.root();
    for (cl::Index cmd = 0;;) {
        if (whence) {
            // What the level holds, in clap's order of ids.
            out += level.args_present() ? "{present" : "{";
            for (std::string_view id : level.ids()) out += " " + std::string(id);
            out += "}";
        }
        t.for_each_own_arg(cmd, [&](cl::Index, const cl::ArgNode& a) {
            if (whence) put(out, std::string(a.id) + provenance(level, a.id));
            if (a.kind == &cl::kind_of<cl::Flag>) {
                if (level.remove_one<cl::Flag>(a.id).value_or(false)) put(out, std::string(a.id));
            } else if (a.kind == &cl::kind_of<cl::Text>) put_values(out, a.id, values_of<cl::Text>(level, a.id));
            else if (a.kind == &cl::kind_of<cl::Path>) put_values(out, a.id, values_of<cl::Path>(level, a.id));
            else if (a.kind == &cl::kind_of<cl::U64>) put_values(out, a.id, values_of<cl::U64>(level, a.id));
            else if (a.kind == &cl::kind_of<cl::U32>) put_values(out, a.id, values_of<cl::U32>(level, a.id));
            else if (a.kind == &cl::kind_of<cl::I64>) put_values(out, a.id, values_of<cl::I64>(level, a.id));
        });
        auto sub = level.remove_subcommand();
        if (!sub || sub->external) return out;
        cmd = t.find_subcommand(cmd, sub->name);
        put(out, "[" + std::string(t.command(cmd).name) + "]");
        level = sub->matches;
    }
}

// The common path's records written out alike.
inline std::string written(const cl::Tree& t, const Record& root) {
    std::string out;
    for (const Record* r = &root; r != nullptr; r = r->child.get()) {
        if (r != &root) put(out, "[" + std::string(t.command(r->command).name) + "]");
        cl::Index j = 0;
        t.for_each_own_arg(r->command, [&](cl::Index, const cl::ArgNode& a) {
            const auto* given = j < r->slots.size() ? &r->slots[j] : nullptr;
            ++j;
            if (given == nullptr || given->empty() || !shown_kind(a.kind)) return;
            if (a.kind->flag) {
                if (given->back().second != 0) put(out, std::string(a.id));
                return;
            }
            std::vector<std::string> values;
            for (const auto& [text, bits] : *given) values.push_back(shown(a.kind, text, bits));
            put_values(out, a.id, values);
        });
    }
    return out;
}

struct Readings {
    std::string common; // as the common path read the line into a sink
    std::optional<std::string> full; // as the full match did; none when it refused the line
    std::string common_whence; // as the common path matched it, sources and indices included
    std::optional<std::string> full_whence; // as the full match did
};

// Both readings of `words` over `t` (checked: matched once before); none
// when the common path declines the line.
inline std::optional<Readings> read_both(const cl::Tree& t, cl::Words words,
                                         const cl::Environment* env = nullptr) {
    namespace fast = cl::fast;
    const fast::TreeLayout layout(t);
    const fast::Layout& l = layout.layout();
    std::vector<fast::SlotSink> slots(layout.slot_count());
    for (std::size_t c = 0; c < layout.command_count(); ++c)
        for (cl::Index j = 0; j < l.commands[c].slot_count && j < fast::max_slots; ++j)
            slots[l.commands[c].first_slot + j].write = writes[j];
    std::vector<void* (*)(void*)> entered(layout.command_count(), nullptr);
    for (std::size_t c = 0; c < entered.size() && c < commands; ++c) entered[c] = enters[c];
    const std::vector<std::uint64_t> fresh(layout.command_count(), 0);
    Record root;
    if (!fast::read(l, {slots.data(), entered.data(), fresh.data()}, words, &root)) return std::nullopt;
    Readings out{written(t, root), std::nullopt, {}, std::nullopt};
    auto m = env != nullptr ? cl::match(t, words, *env) : cl::match(t, words);
    if (m) out.full = written(*m);
    auto again = env != nullptr ? cl::match(t, words, *env) : cl::match(t, words);
    if (again) out.full_whence = written(*again, true);
    // The common path into a match takes what it takes into a sink.
    auto common = cl::detail::match_common(t, l, words);
    if (!common) out.common_whence = "(declined)";
    else out.common_whence = written(*common, true);
    return out;
}

} // namespace common_reading
