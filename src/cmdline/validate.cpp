#include "validate.hpp"
#include "values.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>


namespace vur::cmdline {

namespace {

// Counting sort of (key, value) pairs into `values` with offsets `at`
// (`keys` + 1 of them): each key's values keep the order they came in.
void bucket(const std::vector<std::pair<Index, Index>>& pairs, Index keys, std::vector<Index>& values,
            std::vector<Index>& at) {
    at.assign(keys + 1, 0);
    for (const auto& [key, value] : pairs) ++at[key + 1];
    for (Index k = 0; k < keys; ++k) at[k + 1] += at[k];
    values.resize(pairs.size());
    std::vector<Index> next(at.begin(), at.end() - 1);
    for (const auto& [key, value] : pairs) values[next[key]++] = value;
}

} // namespace

LevelIndex::LevelIndex(const Tree& t, const std::pmr::vector<detail::Slot>& slots, const detail::Level& lv)
    : cmd_(lv.command), first_(lv.first_slot), end_(lv.first_slot + lv.slot_count) {
    const Index n = end_ - first_;
    // The level's slots are the command's own arguments, then the globals it
    // inherits, as matching laid them out.
    std::vector<Index> slot_args;
    slot_args.reserve(n);
    slots_.reserve(n);
    named_.reserve(n);
    for (Index s = first_; s < end_; ++s) {
        slots_.emplace(t.arg(slots[s].arg).id, s);
        slot_args.push_back(slots[s].arg);
        named_.push_back(!t.arg(slots[s].arg).positional());
    }
    for (Index g = t.command(cmd_).first_group; g != none; g = t.group(g).next) {
        groups_.emplace(t.group(g).id, static_cast<Index>(group_nodes_.size()));
        group_nodes_.push_back(g);
    }
    const Index groups = group_count();

    // Membership, in the order the group lists its members, then the
    // arguments that joined it.
    std::vector<std::pair<Index, Index>> pairs; // (group, slot)
    for (Index k = 0; k < groups; ++k)
        for (std::string_view id : t.group(group_nodes_[k]).members)
            if (const Index m = slot_of(id); m != none) pairs.emplace_back(k, m);
    if (t.command(cmd_).related) {
        Index own = first_;
        t.for_each_own_arg(cmd_, [&](Index, const ArgNode& a) {
            t.for_each_relation(a.first_relation, [&](const RelationNode& r) {
                if (r.kind != RelationKind::InGroup) return;
                if (const Index k = group_of(r.id); k != none) pairs.emplace_back(k, own);
            });
            ++own;
        });
    }
    bucket(pairs, groups, members_, member_at_);
    for (auto& [k, m] : pairs) std::swap(k, m -= first_);
    bucket(pairs, n, groups_of_, groups_at_);

    const auto target = [&](std::string_view id) {
        if (const Index m = slot_of(id); m != none) return Target{m, none};
        return Target{none, group_of(id)};
    };
    // What each group's own relations name.
    std::vector<std::vector<Target>> group_targets(groups);
    for (Index k = 0; k < groups; ++k)
        t.for_each_relation(t.group(group_nodes_[k]).first_relation, [&](const RelationNode& r) {
            if (r.kind == RelationKind::ConflictsWith) group_targets[k].push_back(target(r.id));
        });
    conflict_at_.assign(n + 1, 0);
    for (Index i = 0; i < n; ++i) {
        const ArgNode& a = t.arg(slot_args[i]);
        for (std::string_view id : a.conflicts) conflicts_.push_back(target(id));
        t.for_each_relation(a.first_relation, [&](const RelationNode& r) {
            if (r.kind == RelationKind::ConflictsWith) conflicts_.push_back(target(r.id));
        });
        for (Index k : groups_of(first_ + i))
            for (const Target& x : group_targets[k]) conflicts_.push_back(x);
        conflict_at_[i + 1] = static_cast<Index>(conflicts_.size());
    }
    // The reverse of each: who names a slot, who names a group.
    std::vector<std::pair<Index, Index>> slot_pairs, group_pairs, by_group;
    for (Index i = 0; i < n; ++i)
        for (const Target& x : conflicts_of(first_ + i)) {
            if (x.slot != none) slot_pairs.emplace_back(x.slot - first_, first_ + i);
            else if (x.group != none) group_pairs.emplace_back(x.group, first_ + i);
        }
    for (Index k = 0; k < groups; ++k)
        for (const Target& x : group_targets[k])
            if (x.slot != none) by_group.emplace_back(x.slot - first_, k);
    bucket(slot_pairs, n, named_by_, named_at_);
    bucket(group_pairs, groups, group_named_by_, group_named_at_);
    bucket(by_group, n, groups_naming_, groups_naming_at_);
    // Overrides, both ways, each pair once a side.
    std::vector<std::pair<Index, Index>> override_pairs;
    for (Index i = 0; i < n; ++i) {
        const ArgNode& a = t.arg(slot_args[i]);
        if (!a.extended() || !t.values(a).has_overrides()) continue;
        const auto pair = [&](std::string_view id) {
            const Index o = slot_of(id);
            if (o == none || o == first_ + i) return;
            override_pairs.emplace_back(i, o);
            override_pairs.emplace_back(o - first_, first_ + i);
        };
        for (std::string_view id : t.values(a).overrides) pair(id);
        if (!t.values(a).override_id.empty()) pair(t.values(a).override_id);
    }
    bucket(override_pairs, n, overrides_, override_at_);
}

void LevelIndex::count_given(const std::pmr::vector<detail::Slot>& slots) {
    given_members_.assign(group_count(), 0);
    given_named_.assign(group_count(), 0);
    for (Index k = 0; k < group_count(); ++k)
        for (Index s : members(k)) {
            const Index given = slots[s].occurrences != 0 ? 1 : 0;
            given_members_[k] += given;
            given_named_[k] += named_[s - first_] ? given : 0;
        }
}


Index LevelIndex::slot_of(std::string_view id) const {
    const auto it = slots_.find(id);
    return it == slots_.end() ? none : it->second;
}
Index LevelIndex::group_of(std::string_view id) const {
    const auto it = groups_.find(id);
    return it == groups_.end() ? none : it->second;
}
bool LevelIndex::in_group(Index k, Index s) const { return std::ranges::find(groups_of(s), k) != groups_of(s).end(); }

namespace {

// One level of a match seen through its index: what is given, found by id.
class LevelView {
public:
    LevelView(const Tree& t, const std::pmr::vector<detail::Slot>& slots, const std::pmr::vector<detail::Value>& values,
              const LevelIndex& x)
        : t_(t), slots_(slots), values_(values), x_(x) {}

    const LevelIndex& index() const { return x_; }
    Index first() const { return x_.first(); }
    Index end() const { return x_.end(); }
    Index cmd() const { return x_.command(); }
    const ArgNode& arg(Index s) const { return t_.arg(slots_[s].arg); }
    bool present(Index s) const { return slots_[s].occurrences != 0; }
    // The order in which arguments were given: a global given at another
    // level, then this level's words as given, then the environment.
    std::pair<Index, Index> given_order(Index s) const {
        const detail::Slot& slot = slots_[s];
        const Index place = slot.shared ? 0 : slot.source == ValueSource::Environment ? 2 : 1;
        return {place, place == 1 ? slot.seen : s};
    }
    Index slot_of(std::string_view id) const { return x_.slot_of(id); }
    // Counted once the level's values are final (validation); while
    // matching, kept by the index as arguments are given.
    void count_groups() {
        counts_.assign(x_.group_count(), 0);
        for (Index k = 0; k < x_.group_count(); ++k)
            for (Index s : x_.members(k)) counts_[k] += present(s) ? 1 : 0;
    }
    Index present_members(Index k) const {
        if (!counts_.empty()) return counts_[k];
        if (!x_.given_members().empty()) return x_.given_members()[k];
        Index n = 0;
        for (Index s : x_.members(k)) n += present(s) ? 1 : 0;
        return n;
    }
    bool group_present(Index k) const { return present_members(k) != 0; }
    // Whether `id`, an argument or a group, is given.
    bool present_id(std::string_view id) const {
        const Index s = slot_of(id);
        if (s != none) return present(s);
        const Index k = x_.group_of(id);
        return k != none && group_present(k);
    }
    // Whether `id` is given with the value `value` among its values.
    // Whether argument `id` was given holding `value`: one of its values, as
    // its `ignore_case` compares them; a flag holds "true" or "false", as
    // clap stores it, whether given or read from the environment.
    bool given_with(std::string_view id, std::string_view value) const {
        const Index s = slot_of(id);
        if (s == none || !present(s)) return false;
        const ArgNode& a = t_.arg(slots_[s].arg);
        if (a.kind->flag && a.action != Action::Count) {
            const bool on = slots_[s].first == none || values_[slots_[s].first].bits != 0;
            return value == (on ? "true" : "false");
        }
        const bool fold = a.extended() && t_.values(a).ignore_case;
        for (Index v = slots_[s].first; v != none; v = values_[v].next)
            if (fold ? detail::ascii_iequal(values_[v].text, value) : values_[v].text == value) return true;
        return false;
    }

    // Whether the given argument `a` (slot) may not be given with another
    // given argument: one names the other, or a group the other belongs to
    // (one of the others, not `a` itself).
    bool has_partner(Index a) const {
        for (Index k : x_.groups_of(a))
            if (!t_.group(x_.group_node(k)).multiple && present(a))
                for (Index s : x_.members(k))
                    if (s != a && present(s)) return true;
        for (const LevelIndex::Target& x : x_.conflicts_of(a)) {
            if (x.slot != none && x.slot != a && present(x.slot)) return true;
            if (x.group != none && !x_.in_group(x.group, a) && group_present(x.group)) return true;
        }
        for (Index o : x_.named_by(a))
            if (o != a && present(o)) return true;
        for (Index k : x_.groups_naming(a))
            if (!x_.in_group(k, a) && group_present(k)) return true;
        return false;
    }

    // The given arguments that argument `a` may not be given with, a group
    // standing for all its members: what a conflict refusal lists. The
    // arguments in the order given, then the groups'.
    std::vector<Index> partners(Index a) const {
        std::vector<Index> args, groups;
        // The other members of a group that takes one.
        for (Index k : x_.groups_of(a))
            if (!t_.group(x_.group_node(k)).multiple)
                for (Index s : x_.members(k)) args.push_back(s);
        for (const LevelIndex::Target& x : x_.conflicts_of(a)) {
            if (x.slot != none) args.push_back(x.slot);
            else if (x.group != none) groups.push_back(x.group);
        }
        for (Index o : x_.named_by(a)) args.push_back(o);
        for (Index k : x_.groups_naming(a)) groups.push_back(k);
        std::ranges::sort(args, {}, [&](Index s) { return given_order(s); });
        std::ranges::sort(groups);
        std::vector<Index> out;
        std::vector<bool> seen(end() - first(), false);
        const auto add = [&](Index s) {
            if (seen[s - first()]) return;
            seen[s - first()] = true;
            out.push_back(slots_[s].arg);
        };
        for (Index o : args)
            if (o != a && present(o)) add(o);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const Index k = groups[i];
            if ((i != 0 && groups[i - 1] == k) || !group_present(k) || x_.in_group(k, a)) continue;
            for (Index s : x_.members(k)) add(s);
        }
        return out;
    }

    // Whether the absent required argument in slot `a` may stay absent: it
    // conflicts with something given (an override is a conflict here, as
    // clap holds it), or shares a group that takes one member with one.
    bool excused(Index a) const {
        if (has_partner(a)) return true;
        for (Index o : x_.overrides_of(a))
            if (o != a && present(o)) return true;
        for (Index k : x_.groups_of(a)) {
            const GroupNode& group = t_.group(x_.group_node(k));
            if (!group.multiple && present_members(k) != 0) return true;
            for (Index o : x_.group_named_by(k))
                if (o != a && present(o)) return true;
        }
        return false;
    }

private:
    const Tree& t_;
    const std::pmr::vector<detail::Slot>& slots_;
    const std::pmr::vector<detail::Value>& values_;
    const LevelIndex& x_;
    std::vector<Index> counts_; // given members of each group, once counted
};

// Whether the absent argument in slot `a` is required by its conditions.
bool conditionally_required(const Tree& t, const LevelView& v, Index a) {
    bool if_any = false, if_all = true, has_if_all = false;
    bool unless_any = false, has_unless_any = false, unless_all = true, has_unless_all = false;
    t.for_each_relation(v.arg(a).first_relation, [&](const RelationNode& r) {
        switch (r.kind) {
        case RelationKind::RequiredIfEq: if_any |= v.given_with(r.id, r.value); break;
        case RelationKind::RequiredIfEqAll:
            has_if_all = true;
            if_all &= v.given_with(r.id, r.value);
            break;
        case RelationKind::RequiredUnless:
            has_unless_any = true;
            unless_any |= v.present_id(r.id);
            break;
        case RelationKind::RequiredUnlessAll:
            has_unless_all = true;
            unless_all &= v.present_id(r.id);
            break;
        case RelationKind::Requires:
        case RelationKind::RequiresIf:
        case RelationKind::ConflictsWith:
        case RelationKind::Alias:
        case RelationKind::ShortAlias:
        case RelationKind::InGroup: break;
        }
    });
    if (if_any || (has_if_all && if_all)) return true;
    // Either exception suffices: one of the "any" list, or all of the "all" list.
    if (has_unless_any || has_unless_all) return !unless_any && !(has_unless_all && unless_all);
    return false;
}

// Of the arguments a refusal names, those whose value came from the environment.
void note_environment(Refusal& r, const Tree& t, const std::pmr::vector<detail::Slot>& slots, const LevelIndex& x) {
    const auto note = [&](Index arg, std::uint64_t bit) {
        const Index s = x.slot_of(t.arg(arg).id);
        if (s != none && slots[s].arg == arg && slots[s].occurrences != 0 && slots[s].source == ValueSource::Environment)
            r.from_environment |= bit;
    };
    if (r.other != none) note(r.other, Refusal::other_bit);
    if (r.arg != none) note(r.arg, Refusal::arg_bit);
    for (std::size_t i = 0; i < r.partners.size(); ++i) note(r.partners[i], Refusal::partner_bit(i));
}

} // namespace

// A value not from the command line, split at the argument's delimiter:
// each piece converted (the check proved it converts) and appended.
void Validator::push_split(Matches& m, detail::Slot& slot, const ArgNode& a, std::string_view text) {
    const char delimiter = m.tree_->values(a).delimiter;
    for (std::size_t at = 0;;) {
        const std::size_t cut = delimiter != 0 ? text.find(delimiter, at) : std::string_view::npos;
        const std::string_view piece = text.substr(at, cut - at);
        std::uint64_t bits = 0;
        // A flag's default says "true" or "false" (the tree check holds it to them).
        if (a.kind->flag && a.action != Action::Count) bits = piece == "true" ? 1 : 0;
        else (void)a.kind->convert(piece, bits);
        detail::append_value(m.values_, slot, piece, bits);
        if (cut == std::string_view::npos) return;
        at = cut + 1;
    }
}

void Validator::push(Matches& m, detail::Slot& slot, std::string_view text, std::uint64_t bits) {
    detail::append_value(m.values_, slot, text, bits);
}

Index SlotLookup::find(std::string_view id) {
    if (!table_) {
        searched_ += end_ - first_;
        if (searched_ <= 16 * static_cast<std::size_t>(end_ - first_) + 1024) {
            for (Index s = first_; s < end_; ++s)
                if (t_.arg(slots_[s].arg).id == id) return s;
            return none;
        }
        table_ = std::make_unique<std::unordered_map<std::string_view, Index>>();
        table_->reserve(end_ - first_);
        for (Index s = first_; s < end_; ++s) table_->emplace(t_.arg(slots_[s].arg).id, s);
    }
    const auto it = table_->find(id);
    return it == table_->end() ? none : it->second;
}

// Whether the argument named by the condition holds what it asks for, now.
bool Validator::holds(const Matches& m, SlotLookup& ids, const DefaultIf& c) {
    const Index s = ids.find(c.arg);
    if (s == none) return false;
    const detail::Slot& slot = m.slots_[s];
    const ArgNode& a = m.tree_->arg(slot.arg);
    if (a.kind->flag) {
        // A flag always holds a value: its own, or its default.
        if (c.when_present) return true;
        const bool on = slot.first != none ? m.values_[slot.first].bits != 0 : slot.occurrences != 0;
        return c.value == (on ? "true" : "false");
    }
    if (c.when_present) return slot.first != none || slot.occurrences != 0;
    for (Index v = slot.first; v != none; v = m.values_[v].next)
        if (m.values_[v].text == c.value) return true;
    return false;
}

EnvLookup::EnvLookup(const Environment& env, std::size_t names) : env_(env) {
    // A few names are looked up one by one; many, in a table of the entries
    // made in one pass, where the first entry of a name wins, as in a search.
    if (names <= 16) return;
    indexed_ = true;
    env.for_each_entry([&](std::string_view entry) {
        const std::size_t eq = entry.find('=');
        if (eq != std::string_view::npos && eq != 0) entries_.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    });
}

std::optional<std::string_view> EnvLookup::find(std::string_view name) const {
    if (!indexed_) return env_.find(name);
    if (!is_environment_name(name)) return std::nullopt;
    const auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

std::optional<Refusal> Validator::fill_env(Matches& m, Index level, Index s, std::string_view program,
                                          std::span<const Index> overriders, const EnvLookup& env) {
    const Tree& t = *m.tree_;
    detail::Slot& slot = m.slots_[s];
    const ArgNode& a = t.arg(slot.arg);
    const Index cmd = m.levels_[level].command;
    const ValueSettings& settings = t.values(a);
    if (!settings.env.empty()) {
        if (const auto value = env.find(settings.env)) {
            if (a.kind->flag) {
                // A count reads a number; a flag `true` or `false`, or what its flag_values say.
                std::uint64_t bits = 0;
                ValueFault fault = ValueFault::None;
                if (a.action == Action::Count) fault = kind_of<Counter>.convert(*value, bits);
                else if (settings.flag_values == FlagValues::Boolish) fault = kind_of<Boolish>.convert(*value, bits);
                else if (settings.flag_values == FlagValues::Falsey) {
                    // False when empty or a false word; anything else is true.
                    std::uint64_t said = 1;
                    const bool known = kind_of<Boolish>.convert(*value, said) == ValueFault::None;
                    bits = !value->empty() && !(known && said == 0);
                }
                else if (*value == flag_words[0] || *value == flag_words[1]) bits = *value == flag_words[0];
                else return refuse_flag_word(slot.arg, cmd, program, *value);
                if (fault != ValueFault::None) {
                    Refusal r = Refusal::of(Reason::InvalidValue, cmd, program);
                    r.arg = slot.arg;
                    r.word = *value;
                    r.fault = fault;
                    return r;
                }
                push(m, slot, *value, bits);
            } else {
                for (std::size_t at = 0;;) {
                    const std::size_t cut = settings.delimiter != 0 ? value->find(settings.delimiter, at) : std::string_view::npos;
                    const std::string_view piece = value->substr(at, cut - at);
                    std::uint64_t bits = 0;
                    if (auto e = refuse_value(t, slot.arg, cmd, program, piece, bits)) return e;
                    push(m, slot, piece, bits);
                    if (cut == std::string_view::npos) break;
                    at = cut + 1;
                }
            }
            // Present, as if given, but from elsewhere.
            slot.occurrences = 1;
            slot.source = ValueSource::Environment;
            // An override discards only what the command line gave: refilled
            // here, the argument clashes with the one that overrode it. Only
            // an argument that names overrides, or those given that do, can.
            const detail::Level& lv = m.levels_[level];
            const bool names = a.extended() && settings.has_overrides();
            const Index from = names ? lv.first_slot : 0, to = names ? lv.first_slot + lv.slot_count : overriders.size();
            for (Index i = from; i < to; ++i) {
                const Index o = names ? i : overriders[i];
                const detail::Slot& other = m.slots_[o];
                if (o == s || other.occurrences == 0 || other.source != ValueSource::CommandLine) continue;
                const ArgNode& b = t.arg(other.arg);
                if (!settings.overridden_by(b.id) && !t.values(b).overridden_by(a.id)) continue;
                Refusal r = Refusal::of(Reason::Conflict, cmd, program);
                r.other = other.arg;
                r.arg = slot.arg;
                r.from_environment = Refusal::arg_bit;
                return r;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

[[gnu::noinline]] std::optional<Refusal> Validator::fill_absent(Matches& m, Index level, Index s,
                                                               std::string_view program, bool& env_read, bool& filled,
                                                               SlotLookup& ids) {
    const Tree& t = *m.tree_;
    detail::Slot& slot = m.slots_[s];
    const ArgNode& a = t.arg(slot.arg);
    filled = false;
    // The environment before any default: at the first absent argument with
    // settings of its own, every absent one from here on reads its variable
    // (none before has one), so that a conditional default sees what any
    // argument holds from there.
    if (!env_read) {
        env_read = true;
        const detail::Level& lv = m.levels_[level];
        // Given on the line, naming overrides; held where the match is.
        std::pmr::vector<Index> overriders(m.slots_.get_allocator());
        std::size_t names = 0;
        for (Index o = lv.first_slot; o < lv.first_slot + lv.slot_count; ++o) {
            const ArgNode& b = t.arg(m.slots_[o].arg);
            if (m.slots_[o].occurrences != 0 && b.extended() && t.values(b).has_overrides()) overriders.push_back(o);
            names += o >= s && m.slots_[o].occurrences == 0 && b.extended() && !t.values(b).env.empty() ? 1 : 0;
        }
        const EnvLookup env(m.env_ != nullptr ? *m.env_ : Environment::process(), names);
        for (Index e = s; e < lv.first_slot + lv.slot_count; ++e)
            if (m.slots_[e].occurrences == 0 && t.arg(m.slots_[e].arg).extended())
                if (auto r = fill_env(m, level, e, program, overriders, env)) return r;
        if (slot.occurrences != 0) {
            filled = true;
            return std::nullopt;
        }
    }
    for (const DefaultIf& c : t.values(a).defaults_if) {
        if (!holds(m, ids, c)) continue;
        filled = true;
        for (std::string_view text : c.defaults()) push_split(m, slot, a, text);
        return std::nullopt;
    }
    // Not given, a flag that reads false when given reads true.
    if (a.action == Action::SetFalse) {
        push(m, slot, "true", 1);
        filled = true;
    }
    return std::nullopt;
}

// A given positional's values are its occurrences: fewer than it takes, or
// other than a fixed count of several, which takes every word it can (not
// counted for a value from the environment).
[[gnu::noinline]] std::optional<Refusal> Validator::check_count(Matches& m, Index level, Index s,
                                                               std::string_view program) {
    const detail::Slot& slot = m.slots_[s];
    const ArgNode& a = m.tree_->arg(slot.arg);
    const ValueCount n = m.tree_->arity(a);
    const bool exact = n.fixed() && n.max > 1 && a.action != Action::Append;
    if (!a.positional() || slot.source != ValueSource::CommandLine ||
        (exact ? slot.occurrences == n.min : slot.occurrences >= n.min))
        return std::nullopt;
    Refusal r = Refusal::of(n.fixed() ? Reason::WrongValueCount : Reason::TooFewValues, m.levels_[level].command,
                            program);
    r.arg = slot.arg;
    r.given = slot.occurrences;
    return r;
}

namespace {

// A conflict of the given argument in slot `s` with what it may not be given with.
Refusal conflict_of(const LevelView& v, const Tree& t, const std::pmr::vector<detail::Slot>& slots, Index s,
                    std::string_view program) {
    std::vector<Index> partners = v.partners(s);
    Refusal r = Refusal::of(Reason::Conflict, v.cmd(), program);
    r.other = slots[s].arg;
    if (partners.size() == 1) r.arg = partners.front();
    else r.partners = std::move(partners);
    note_environment(r, t, slots, v.index());
    return r;
}

} // namespace

LevelIndex& Validator::level_index(Matches& m, Index level, std::unique_ptr<LevelIndex>& index) {
    if (!index) {
        index = std::make_unique<LevelIndex>(*m.tree_, m.slots_, m.levels_[level]);
        index->count_given(m.slots_);
    }
    return *index;
}

std::optional<Refusal> Validator::conflict_on(Matches& m, Index level, Index slot, std::string_view program,
                                              std::unique_ptr<LevelIndex>& index) {
    const LevelIndex& x = level_index(m, level, index);
    const LevelView v(*m.tree_, m.slots_, m.values_, x);
    // Everything given before had no conflict: whatever has one now has it
    // with `slot`: what it names, what names it or a group it joins. The
    // earlier argument is named first, then `slot` itself.
    std::vector<Index> near;
    for (const LevelIndex::Target& target : x.conflicts_of(slot))
        if (target.slot != none) near.push_back(target.slot);
    for (Index o : x.named_by(slot)) near.push_back(o);
    for (Index k : x.groups_of(slot))
        for (Index o : x.group_named_by(k)) near.push_back(o);
    std::ranges::sort(near);
    for (Index a : near)
        if (a != slot && v.present(a) && v.has_partner(a)) return conflict_of(v, *m.tree_, m.slots_, a, program);
    if (v.has_partner(slot)) return conflict_of(v, *m.tree_, m.slots_, slot, program);
    return std::nullopt;
}

void Validator::share_globals(Matches& m, bool ranked) {
    const Tree& t = *m.tree_;
    auto& levels = m.levels_;
    // A value from a higher source wins; so does one given on the command
    // line below over one given above. Before validation only what the
    // command line gave is shared.
    const auto rank = [ranked](const detail::Slot& s) {
        if (s.occurrences != 0) {
            if (s.source == ValueSource::CommandLine) return 3;
            return ranked ? 2 : 0;
        }
        return ranked && s.first != none ? 1 : 0;
    };
    const auto copy = [](const detail::Slot& from, detail::Slot& to) {
        // Where it occurred comes along to a slot that never did (clap's index).
        if (to.occurrences == 0) to.seen = from.seen;
        to.shared |= to.occurrences == 0 && from.occurrences != 0;
        to.first = from.first;
        to.last = from.last;
        to.occurrences = from.occurrences;
        to.source = from.source;
    };
    // Every slot a global has along the path, level after level: the
    // deepest of the highest rank is copied into the others. A global held
    // by a few levels only (a level that needs it by none of its settings
    // holds it only when given there) is shared the same way, so each slot
    // is looked at twice, however deep the path.
    struct Best {
        Index slot = none;
        int rank = 0;
    };
    std::unordered_map<Index, Best> best; // by argument
    for (const detail::Level& lv : levels) {
        if (lv.command == none) continue;
        for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) {
            const detail::Slot& slot = m.slots_[s];
            if (!t.arg(slot.arg).global) continue;
            Best& b = best[slot.arg];
            const int r = rank(slot);
            if (b.slot == none || r >= b.rank) b = {s, r};
        }
    }
    for (const detail::Level& lv : levels) {
        if (lv.command == none) continue;
        for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) {
            detail::Slot& slot = m.slots_[s];
            if (!t.arg(slot.arg).global) continue;
            const Best& b = best[slot.arg];
            if (b.slot != s && b.rank != 0) copy(m.slots_[b.slot], slot);
        }
    }
}

void Validator::fill_level(Matches& m, Index level, std::string_view program) {
    (void)finish_level(m, level, program, nullptr, true);
}

std::optional<Refusal> Validator::finish_level(Matches& m, Index level, std::string_view program,
                                               std::optional<Refusal>* clash, bool lenient) {
    const Tree& t = *m.tree_;
    detail::Level& lv = m.levels_[level];
    const Index cmd = lv.command;
    const CommandNode& c = t.command(cmd);
    const Index first = lv.first_slot, end = lv.first_slot + lv.slot_count;
    // Words that gave the command nothing ("--" alone) count as no words;
    // so does a global given to a command above.
    if (c.arg_required_else_help && lv.sub_level == none && !lenient) {
        bool given = false;
        for (Index s = first; s < end && !given; ++s) given = m.slots_[s].occurrences != 0 && !m.slots_[s].shared;
        // A value from the environment is given too.
        std::size_t names = 0;
        for (Index s = first; s < end; ++s) names += t.values(t.arg(m.slots_[s].arg)).env.empty() ? 0 : 1;
        const EnvLookup env(m.env_ != nullptr ? *m.env_ : Environment::process(), names);
        for (Index s = first; s < end && !given; ++s) {
            const ArgNode& a = t.arg(m.slots_[s].arg);
            given = a.extended() && !t.values(a).env.empty() && env.find(t.values(a).env).has_value();
        }
        if (!given) return Refusal::of(Reason::HelpOnEmpty, cmd, program);
    }
    bool required_absent = false;
    bool env_read = false;
    SlotLookup ids(t, m.slots_, lv);
    // Whether some argument names conflicts, and whether some value came
    // from elsewhere than this level's words (the environment, a global
    // given above or below), which matching has not seen together.
    bool lists = false, elsewhere = false;
    for (Index s = first; s < end; ++s) {
        detail::Slot& slot = m.slots_[s];
        const ArgNode& a = t.arg(slot.arg);
        elsewhere |= a.global && slot.occurrences != 0;
        if (lenient) [[unlikely]] {
            // Given, or filled in already; an option the fault left without
            // its value was not given.
            if (slot.first != none || (slot.occurrences != 0 && !a.takes_value())) continue;
            slot.occurrences = 0;
        }
        if (a.extended()) [[unlikely]] {
            // Given: a positional's values are its occurrences, maybe fewer
            // than it takes. Absent: the environment and conditional defaults.
            bool filled = false;
            const detail::ValueOps& ops = *t.value_ops();
            if (auto e = slot.occurrences != 0 ? ops.check_given_count(m, level, s, program)
                                               : ops.fill_absent(m, level, s, program, env_read, filled, ids))
                if (!lenient) return e;
            if (slot.occurrences != 0) continue;
            if (filled) {
                // A condition that left it without a default leaves it
                // required, if it is.
                required_absent |= a.required && slot.first == none;
                continue;
            }
        } else if (slot.occurrences != 0) {
            continue;
        }
        if (a.has_default && (!a.kind->flag || a.action == Action::Count)) {
            if (a.extended() && (t.values(a).delimiter != 0 || !t.values(a).default_values.empty())) [[unlikely]] {
                for (std::string_view text : t.defaults(a)) push_split(m, slot, a, text);
            } else {
                // Converted when the tree was built, and proven by its check.
                const auto v = static_cast<Index>(m.values_.size());
                m.values_.push_back({a.default_value, a.default_bits, none});
                slot.first = slot.last = v;
            }
        } else {
            required_absent |= a.required;
        }
    }
    if (lenient) return std::nullopt;
    if (env_read)
        for (Index s = first; s < end && !elsewhere; ++s)
            elsewhere = m.slots_[s].occurrences != 0 && m.slots_[s].source == ValueSource::Environment;
    if ((c.subcommand_required || c.multicall) && lv.sub_level == none)
        return Refusal::of(Reason::SubcommandMissing, cmd, program);
    // A conflict matching found is told as clap tells it once every word is
    // read: the first argument given that has one, with every other given
    // that it may not be given with.
    if (clash != nullptr && *clash) [[unlikely]] {
        if (auto e = t.relation_ops()->relations(m, level, program, true, false); e && e->reason == Reason::Conflict)
            return e;
        return std::move(*clash);
    }

    // An exclusive argument given with others is refused; given alone, it
    // needs nothing else.
    if (lv.related) {
        Index exclusive = none, given = 0;
        for (Index s = first; s < end; ++s) {
            if (m.slots_[s].occurrences == 0) continue;
            ++given;
            if (exclusive == none && t.arg(m.slots_[s].arg).exclusive) exclusive = s;
        }
        if (exclusive != none) {
            if (given == 1) return std::nullopt;
            Refusal r = Refusal::of(Reason::Exclusive, cmd, program);
            r.arg = m.slots_[exclusive].arg;
            if (m.slots_[exclusive].source == ValueSource::Environment) r.from_environment = Refusal::arg_bit;
            return r;
        }
    }

    if (elsewhere && !lv.related)
        for (Index s = first; s < end && !lists; ++s) lists = !t.arg(m.slots_[s].arg).conflicts.empty();
    const bool conflicts = elsewhere && (lists || lv.related);
    if (!conflicts && c.first_group == none && !required_absent && !lv.related) return std::nullopt;
    return t.relation_ops()->relations(m, level, program, conflicts, required_absent);
}

// A level with relations, groups or what is required.
[[gnu::cold]] std::optional<Refusal> Validator::relations(Matches& m, Index level, std::string_view program,
                                                         bool conflicts, bool required_absent) {
    const Tree& t = *m.tree_;
    const detail::Level& lv = m.levels_[level];
    const Index cmd = lv.command;
    const CommandNode& c = t.command(cmd);
    const Index first = lv.first_slot, end = lv.first_slot + lv.slot_count;
    const LevelIndex x(t, m.slots_, lv);
    LevelView v(t, m.slots_, m.values_, x);
    v.count_groups();
    // Conflicts of values matching did not see together, the first argument
    // that has one named first, in the order they came: a global given at
    // another level, then this level's words as given, then the environment.
    const auto rank = [&](Index s) { return v.given_order(s); };
    if (conflicts) {
        std::vector<Index> order;
        for (Index s = first; s < end; ++s)
            if (v.present(s)) order.push_back(s);
        std::ranges::sort(order, {}, rank);
        for (Index s : order)
            if (v.has_partner(s)) return conflict_of(v, t, m.slots_, s, program);
    }

    // A group that takes one member at most. Groups that allow several
    // members and need none (the usual case) cost nothing.
    bool group_required = false;
    for (Index k = 0; k < x.group_count(); ++k) {
        const GroupNode& group = t.group(x.group_node(k));
        group_required |= group.required;
        if (group.multiple || v.present_members(k) < 2) continue;
        // The member given first, with every other given, in the order they came.
        std::vector<Index> given;
        for (Index s : x.members(k))
            if (v.present(s)) given.push_back(s);
        std::ranges::sort(given, {}, rank);
        given.erase(std::unique(given.begin(), given.end()), given.end());
        if (given.size() < 2) continue;
        Refusal r = Refusal::of(Reason::Conflict, cmd, program);
        r.other = m.slots_[given.front()].arg;
        if (given.size() == 2) {
            r.arg = m.slots_[given.back()].arg;
        } else {
            for (std::size_t i = 1; i < given.size(); ++i) r.partners.push_back(m.slots_[given[i]].arg);
        }
        note_environment(r, t, m.slots_, x);
        return r;
    }
    if (!required_absent && !group_required && !lv.related) return std::nullopt;
    // A subcommand used stands in for what this command requires.
    if (lv.sub_level != none && (c.subcommand_negates_reqs || c.args_conflicts_with_subcommands)) return std::nullopt;

    // What is required: arguments and groups so declared, then what given
    // arguments and groups require (an argument required so requires in turn
    // what it requires unconditionally), in that order, each once: a list
    // that grows only by what is not yet in it, so a chain or a cycle of
    // requirements is walked once.
    const Index n = end - first;
    std::vector<Index> arg_slots, groups; // required, by slot and by group
    std::vector<bool> arg_listed(n, false), group_listed(x.group_count(), false);
    const auto require_slot = [&](Index s) {
        if (arg_listed[s - first]) return;
        arg_listed[s - first] = true;
        arg_slots.push_back(s);
    };
    const auto require = [&](std::string_view id) {
        if (const Index s = v.slot_of(id); s != none) {
            require_slot(s);
        } else if (const Index k = x.group_of(id); k != none && !group_listed[k]) {
            group_listed[k] = true;
            groups.push_back(k);
        }
    };
    for (Index s = first; s < end; ++s)
        if (v.arg(s).required) require_slot(s);
    for (Index k = 0; k < x.group_count(); ++k)
        if (t.group(x.group_node(k)).required) {
            group_listed[k] = true;
            groups.push_back(k);
        }
    if (lv.related) {
        for (Index s = first; s < end; ++s) {
            if (!v.present(s)) continue;
            t.for_each_relation(v.arg(s).first_relation, [&](const RelationNode& r) {
                if (r.kind == RelationKind::Requires || (r.kind == RelationKind::RequiresIf && v.given_with(v.arg(s).id, r.value)))
                    require(r.id);
            });
        }
        for (Index k = 0; k < x.group_count(); ++k) {
            const GroupNode& group = t.group(x.group_node(k));
            if (group.first_relation != none && v.group_present(k))
                t.for_each_relation(group.first_relation, [&](const RelationNode& r) {
                    if (r.kind == RelationKind::Requires) require(r.id);
                });
        }
        // Transitively: grows only by arguments not yet listed.
        for (std::size_t i = 0; i < arg_slots.size(); ++i) {
            const Index s = arg_slots[i];
            if (!v.arg(s).required && !v.present(s))
                t.for_each_relation(v.arg(s).first_relation, [&](const RelationNode& r) {
                    if (r.kind == RelationKind::Requires) require(r.id);
                });
        }
    }

    Refusal missing = Refusal::of(Reason::RequiredMissing, cmd, program);
    missing.as_needed = true;
    std::vector<bool> is_missing(n, false);
    // A member of a group missing is listed by the group, as usage lists it.
    std::vector<bool> grouped(n, false);
    for (Index k : groups)
        if (!v.group_present(k)) {
            missing.missing_groups.push_back(x.group_node(k));
            for (Index s : x.members(k))
                if (s >= first && s < end) grouped[s - first] = true;
        }
    const auto miss = [&](Index s) {
        if (is_missing[s - first] || grouped[s - first]) return;
        is_missing[s - first] = true;
        missing.missing.push_back(s);
    };
    for (Index s : arg_slots)
        if (!v.present(s) && !v.excused(s)) miss(s);
    if (lv.related)
        for (Index s = first; s < end; ++s)
            if (!v.present(s) && v.arg(s).first_relation != none && conditionally_required(t, v, s)) miss(s);
    if (missing.missing.empty() && missing.missing_groups.empty()) return std::nullopt;
    // A missing positional brings the absent ones before it into the list.
    Index last_positional = none;
    for (Index s : missing.missing)
        if (v.arg(s).positional()) last_positional = last_positional == none ? s : std::max(last_positional, s);
    if (last_positional != none)
        for (Index s = first; s < last_positional; ++s)
            if (v.arg(s).positional() && !v.present(s)) miss(s);
    // Each required argument comes after what it requires, as usage shows
    // it: a walk in depth, its path kept in a list of its own rather than
    // on the call stack, whose depth the grammar would choose.
    if (lv.related) {
        std::vector<bool> seen(n, false), ordered_mark(n, false);
        std::vector<Index> ordered;
        struct Step {
            Index slot, relation;
            bool pulled;
        };
        std::vector<Step> path;
        // What an absent required argument would require is listed too, as
        // usage shows it; it is not missing on its own.
        const auto enter = [&](Index s, bool pulled) {
            if (seen[s - first]) return;
            seen[s - first] = true;
            path.push_back({s, v.arg(s).first_relation, pulled});
        };
        for (Index root : arg_slots) {
            enter(root, false);
            while (!path.empty()) {
                Step& step = path.back();
                if (step.relation != none) {
                    const RelationNode& r = t.relation(step.relation);
                    step.relation = r.next;
                    if (r.kind != RelationKind::Requires) continue;
                    if (const Index target = v.slot_of(r.id); target != none) enter(target, !v.present(step.slot));
                    continue;
                }
                const Index s = step.slot;
                if (is_missing[s - first] || (step.pulled && !v.present(s) && !grouped[s - first])) {
                    ordered_mark[s - first] = true;
                    ordered.push_back(s);
                }
                path.pop_back();
            }
        }
        for (Index s : missing.missing)
            if (!ordered_mark[s - first]) ordered.push_back(s);
        missing.missing = std::move(ordered);
    }
    // Options in the order found, then groups, then positionals in order.
    std::stable_partition(missing.missing.begin(), missing.missing.end(), [&](Index s) { return !v.arg(s).positional(); });
    const auto positionals = std::ranges::find_if(missing.missing, [&](Index s) { return v.arg(s).positional(); });
    std::sort(positionals, missing.missing.end());
    for (Index& s : missing.missing) s = m.slots_[s].arg;
    return missing;
}

const detail::RelationOps detail::relation_ops{&Validator::conflict_on, &Validator::relations, &Validator::level_index};

} // namespace vur::cmdline
