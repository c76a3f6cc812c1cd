#include "validate.hpp"
#include "values.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>


namespace vur::cmdline {

namespace {

// One level of a match seen through its command's declarations: what is
// given, found by id. Ids are looked up among the command's own arguments
// and groups, so the work grows with what was given times what it names.
class LevelView {
public:
    LevelView(const Tree& t, const std::pmr::vector<detail::Slot>& slots, const std::pmr::vector<detail::Value>& values,
              const detail::Level& lv)
        : t_(t), slots_(slots), values_(values), cmd_(lv.command), first_(lv.first_slot),
          end_(lv.first_slot + lv.slot_count) {}

    Index first() const { return first_; }
    Index end() const { return end_; }
    Index cmd() const { return cmd_; }
    const ArgNode& arg(Index s) const { return t_.arg(slots_[s].arg); }
    bool present(Index s) const { return slots_[s].occurrences != 0; }
    Index slot_of(std::string_view id) const {
        for (Index s = first_; s < end_; ++s)
            if (arg(s).id == id) return s;
        return none;
    }
    Index group_of(std::string_view id) const {
        for (Index g = t_.command(cmd_).first_group; g != none; g = t_.group(g).next)
            if (t_.group(g).id == id) return g;
        return none;
    }
    bool group_present(Index g) const {
        bool found = false;
        t_.for_each_member(cmd_, t_.group(g), [&](std::string_view member) {
            if (found) return;
            const Index s = slot_of(member);
            found = s != none && present(s);
        });
        return found;
    }
    bool in_group(Index g, std::string_view id) const {
        bool found = false;
        t_.for_each_member(cmd_, t_.group(g), [&](std::string_view member) { found |= member == id; });
        return found;
    }
    // Whether `id`, an argument or a group, is given.
    bool present_id(std::string_view id) const {
        const Index s = slot_of(id);
        if (s != none) return present(s);
        const Index g = group_of(id);
        return g != none && group_present(g);
    }
    // Whether `id` is given with the value `value` among its values.
    bool given_with(std::string_view id, std::string_view value) const {
        const Index s = slot_of(id);
        if (s == none || !present(s)) return false;
        for (Index v = slots_[s].first; v != none; v = values_[v].next)
            if (values_[v].text == value) return true;
        return false;
    }

    // Whether argument `a` (slot) names `id` as a conflict: its own list,
    // its conflict relations, or those of a group it belongs to.
    bool names_conflict(Index a, std::string_view id) const {
        const ArgNode& node = arg(a);
        if (std::ranges::find(node.conflicts, id) != node.conflicts.end()) return true;
        if (relation_names(node.first_relation, id)) return true;
        for (Index g = t_.command(cmd_).first_group; g != none; g = t_.group(g).next)
            if (t_.group(g).first_relation != none && in_group(g, node.id) && relation_names(t_.group(g).first_relation, id))
                return true;
        return false;
    }
    bool relation_names(Index first, std::string_view id) const {
        bool found = false;
        t_.for_each_relation(first, [&](const RelationNode& r) { found |= r.kind == RelationKind::ConflictsWith && r.id == id; });
        return found;
    }
    // Whether the arguments in slots `a` and `b` may not be given together:
    // either names the other or a group the other belongs to; with
    // `siblings`, also as members of a group that takes one.
    bool clash(Index a, Index b, bool siblings) const {
        const ArgNode& x = arg(a);
        const ArgNode& y = arg(b);
        if (names_conflict(a, y.id) || names_conflict(b, x.id)) return true;
        for (Index g = t_.command(cmd_).first_group; g != none; g = t_.group(g).next) {
            const GroupNode& group = t_.group(g);
            const bool has_x = in_group(g, x.id), has_y = in_group(g, y.id);
            if (siblings && !group.multiple && has_x && has_y) return true;
            if (has_y && names_conflict(a, group.id)) return true;
            if (has_x && names_conflict(b, group.id)) return true;
        }
        return false;
    }

    // The given arguments that argument `a` may not be given with, a group
    // standing for all its members: what a conflict refusal lists.
    std::vector<Index> partners(Index a) const {
        std::vector<Index> out;
        const auto add = [&](Index arg_index) {
            if (std::ranges::find(out, arg_index) == out.end()) out.push_back(arg_index);
        };
        const ArgNode& x = arg(a);
        for (Index o = first_; o < end_; ++o)
            if (o != a && present(o) && (names_conflict(a, arg(o).id) || names_conflict(o, x.id))) add(slots_[o].arg);
        for (Index g = t_.command(cmd_).first_group; g != none; g = t_.group(g).next) {
            const GroupNode& group = t_.group(g);
            if (!group_present(g) || in_group(g, x.id)) continue;
            if (!names_conflict(a, group.id) && !relation_names(group.first_relation, x.id)) continue;
            t_.for_each_member(cmd_, group, [&](std::string_view member) {
                if (const Index s = slot_of(member); s != none) add(slots_[s].arg);
            });
        }
        return out;
    }

private:
    const Tree& t_;
    const std::pmr::vector<detail::Slot>& slots_;
    const std::pmr::vector<detail::Value>& values_;
    Index cmd_, first_, end_;
};

// Whether the absent required argument in slot `a` may stay absent: it
// conflicts with something given.
bool excused(const LevelView& v, Index a) {
    for (Index o = v.first(); o < v.end(); ++o)
        if (o != a && v.present(o) && v.clash(a, o, true)) return true;
    return false;
}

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

} // namespace



// A value not from the command line, split at the argument's delimiter:
// each piece converted (the check proved it converts) and appended.
void Validator::push_split(Matches& m, detail::Slot& slot, const ArgNode& a, std::string_view text) {
    const Tree& t = *m.tree_;
    for (std::size_t at = 0;;) {
        const std::size_t cut = t.values(a).delimiter != 0 ? text.find(t.values(a).delimiter, at) : std::string_view::npos;
        const std::string_view piece = text.substr(at, cut - at);
        std::uint64_t bits = 0;
        (void)a.kind->convert(piece, bits);
        const auto v = static_cast<Index>(m.values_.size());
        m.values_.push_back({piece, bits, none});
        if (slot.last == none) slot.first = v;
        else m.values_[slot.last].next = v;
        slot.last = v;
        if (cut == std::string_view::npos) return;
        at = cut + 1;
    }
}

void Validator::push(Matches& m, detail::Slot& slot, std::string_view text, std::uint64_t bits) {
    const auto v = static_cast<Index>(m.values_.size());
    m.values_.push_back({text, bits, none});
    if (slot.last == none) slot.first = v;
    else m.values_[slot.last].next = v;
    slot.last = v;
}

// Whether the argument named by the condition holds what it asks for, now.
bool Validator::holds(const Matches& m, Index level, const DefaultIf& c) {
    const Tree& t = *m.tree_;
    const detail::Level& lv = m.levels_[level];
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) {
        const detail::Slot& slot = m.slots_[s];
        const ArgNode& a = t.arg(slot.arg);
        if (a.id != c.arg) continue;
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
    return false;
}

std::optional<Refusal> Validator::fill_env(Matches& m, Index level, Index s, std::string_view program) {
    const Tree& t = *m.tree_;
    detail::Slot& slot = m.slots_[s];
    const ArgNode& a = t.arg(slot.arg);
    const Index cmd = m.levels_[level].command;
    if (!t.values(a).env.empty()) {
        const Environment env = m.env_ != nullptr ? *m.env_ : Environment::process();
        if (const auto value = env.find(t.values(a).env)) {
            if (a.kind->flag) {
                // A flag reads yes or no; a count, a number.
                std::uint64_t bits = 0;
                const ValueFault fault = a.action == Action::Count ? kind_of<Counter>.convert(*value, bits)
                                                                   : kind_of<Boolish>.convert(*value, bits);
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
                    const std::size_t cut = t.values(a).delimiter != 0 ? value->find(t.values(a).delimiter, at) : std::string_view::npos;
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
            // here, the argument clashes with the one that overrode it.
            const detail::Level& lv = m.levels_[level];
            for (Index o = lv.first_slot; o < lv.first_slot + lv.slot_count; ++o) {
                const detail::Slot& other = m.slots_[o];
                if (o == s || other.occurrences == 0 || other.source != ValueSource::CommandLine) continue;
                const ArgNode& b = t.arg(other.arg);
                if (!t.values(a).overridden_by(b.id) && !t.values(b).overridden_by(a.id)) continue;
                Refusal r = Refusal::of(Reason::Conflict, cmd, program);
                r.other = other.arg;
                r.arg = slot.arg;
                return r;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

[[gnu::noinline]] std::optional<Refusal> Validator::fill_absent(Matches& m, Index level, Index s,
                                                               std::string_view program, bool& env_read, bool& filled) {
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
        for (Index e = s; e < lv.first_slot + lv.slot_count; ++e)
            if (m.slots_[e].occurrences == 0 && t.arg(m.slots_[e].arg).extended())
                if (auto r = fill_env(m, level, e, program)) return r;
        if (slot.occurrences != 0) {
            filled = true;
            return std::nullopt;
        }
    }
    for (const DefaultIf& c : t.values(a).defaults_if) {
        if (!holds(m, level, c)) continue;
        filled = true;
        if (!c.no_default) push_split(m, slot, a, c.default_value);
        return std::nullopt;
    }
    // Not given, a flag that reads false when given reads true.
    if (a.action == Action::SetFalse) {
        push(m, slot, "true", 1);
        filled = true;
    }
    return std::nullopt;
}

// A given positional's values are its occurrences: fewer than it takes (not
// counted for a value from the environment).
[[gnu::noinline]] std::optional<Refusal> Validator::check_count(Matches& m, Index level, Index s,
                                                               std::string_view program) {
    const detail::Slot& slot = m.slots_[s];
    const ArgNode& a = m.tree_->arg(slot.arg);
    const ValueCount n = m.tree_->arity(a);
    if (!a.positional() || slot.source != ValueSource::CommandLine || slot.occurrences >= n.min) return std::nullopt;
    Refusal r = Refusal::of(n.fixed() ? Reason::WrongValueCount : Reason::TooFewValues, m.levels_[level].command,
                            program);
    r.arg = slot.arg;
    r.given = slot.occurrences;
    return r;
}

std::optional<Refusal> Validator::conflict_on(Matches& m, Index level, Index slot, std::string_view program) {
    const LevelView v(*m.tree_, m.slots_, m.values_, m.levels_[level]);
    // Everything given before had no conflict: whatever has one now has it
    // with `slot`. The earlier argument is named first, then `slot` itself.
    for (Index a = v.first(); a <= v.end(); ++a) {
        const Index s = a == v.end() ? slot : a;
        if ((a != v.end() && a == slot) || !v.present(s)) continue;
        std::vector<Index> partners = v.partners(s);
        if (partners.empty()) continue;
        Refusal r = Refusal::of(Reason::Conflict, v.cmd(), program);
        r.other = m.slots_[s].arg;
        if (partners.size() == 1) r.arg = partners.front();
        else r.partners = std::move(partners);
        return r;
    }
    return std::nullopt;
}

std::optional<Refusal> Validator::finish_level(Matches& m, Index level, std::string_view program) {
    const Tree& t = *m.tree_;
    detail::Level& lv = m.levels_[level];
    const Index cmd = lv.command;
    const CommandNode& c = t.command(cmd);
    const Index first = lv.first_slot, end = lv.first_slot + lv.slot_count;
    // Words that gave the command nothing ("--" alone) count as no words.
    if (c.arg_required_else_help && lv.sub_level == none) {
        bool given = false;
        for (Index s = first; s < end && !given; ++s) given = m.slots_[s].occurrences != 0;
        // A value from the environment is given too.
        const Environment env = m.env_ != nullptr ? *m.env_ : Environment::process();
        for (Index s = first; s < end && !given; ++s) {
            const ArgNode& a = t.arg(m.slots_[s].arg);
            given = a.extended() && !t.values(a).env.empty() && env.find(t.values(a).env).has_value();
        }
        if (!given) return Refusal::of(Reason::HelpOnEmpty, cmd, program);
    }
    bool required_absent = false;
    bool env_read = false;
    for (Index s = first; s < end; ++s) {
        detail::Slot& slot = m.slots_[s];
        const ArgNode& a = t.arg(slot.arg);
        if (a.extended()) [[unlikely]] {
            // Given: a positional's values are its occurrences, maybe fewer
            // than it takes. Absent: the environment and conditional defaults.
            bool filled = false;
            const detail::ValueOps& ops = *t.value_ops();
            if (auto e = slot.occurrences != 0 ? ops.check_given_count(m, level, s, program)
                                               : ops.fill_absent(m, level, s, program, env_read, filled))
                return e;
            if (filled || slot.occurrences != 0) continue;
        } else if (slot.occurrences != 0) {
            continue;
        }
        if (a.has_default && !a.kind->flag) {
            if (a.extended() && t.values(a).delimiter != 0) [[unlikely]] {
                push_split(m, slot, a, a.default_value);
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
    if ((c.subcommand_required || c.multicall) && lv.sub_level == none)
        return Refusal::of(Reason::SubcommandMissing, cmd, program);

    const LevelView v(t, m.slots_, m.values_, lv);
    // An exclusive argument given with others is refused; given alone, it
    // needs nothing else.
    if (lv.related) {
        Index exclusive = none, given = 0;
        for (Index s = first; s < end; ++s) {
            if (!v.present(s)) continue;
            ++given;
            if (exclusive == none && v.arg(s).exclusive) exclusive = s;
        }
        if (exclusive != none) {
            if (given == 1) return std::nullopt;
            Refusal r = Refusal::of(Reason::Exclusive, cmd, program);
            r.arg = m.slots_[exclusive].arg;
            return r;
        }
    }

    // A group that takes one member at most. Groups that allow several
    // members and need none (the usual case) cost nothing.
    bool group_required = false;
    for (Index g = c.first_group; g != none; g = t.group(g).next) {
        const GroupNode& group = t.group(g);
        group_required |= group.required;
        if (group.multiple) continue;
        Index found = none;
        std::optional<Refusal> clash;
        t.for_each_member(cmd, group, [&](std::string_view member) {
            for (Index s = first; s < end && !clash; ++s) {
                if (t.arg(m.slots_[s].arg).id != member || m.slots_[s].occurrences == 0) continue;
                if (found == none) {
                    found = s;
                } else {
                    clash = Refusal::of(Reason::Conflict, cmd, program);
                    clash->other = m.slots_[found].arg;
                    clash->arg = m.slots_[s].arg;
                }
            }
        });
        if (clash) return clash;
    }
    if (!required_absent && !group_required && !lv.related) return std::nullopt;
    // A subcommand used stands in for what this command requires.
    if (lv.sub_level != none && (c.subcommand_negates_reqs || c.args_conflicts_with_subcommands)) return std::nullopt;
    return t.relation_ops()->missing_required(m, level, program);
}

// A level with requirements: what it lacks, and the refusal listing it.
[[gnu::cold]] std::optional<Refusal> Validator::missing_required(Matches& m, Index level, std::string_view program) {
    const Tree& t = *m.tree_;
    const detail::Level& lv = m.levels_[level];
    const Index cmd = lv.command;
    const CommandNode& c = t.command(cmd);
    const Index first = lv.first_slot, end = lv.first_slot + lv.slot_count;
    const LevelView v(t, m.slots_, m.values_, lv);

    // What is required: arguments and groups so declared, then what given
    // arguments and groups require (an argument required so requires in turn
    // what it requires unconditionally), in that order, each once.
    std::vector<Index> arg_slots, groups; // required, by slot and by group index
    const auto require = [&](std::string_view id) {
        const Index s = v.slot_of(id);
        if (s != none) {
            if (std::ranges::find(arg_slots, s) == arg_slots.end()) arg_slots.push_back(s);
        } else if (const Index g = v.group_of(id); g != none && std::ranges::find(groups, g) == groups.end()) {
            groups.push_back(g);
        }
    };
    for (Index s = first; s < end; ++s)
        if (v.arg(s).required) arg_slots.push_back(s);
    for (Index g = c.first_group; g != none; g = t.group(g).next)
        if (t.group(g).required) groups.push_back(g);
    if (lv.related) {
        for (Index s = first; s < end; ++s) {
            if (!v.present(s)) continue;
            t.for_each_relation(v.arg(s).first_relation, [&](const RelationNode& r) {
                if (r.kind == RelationKind::Requires || (r.kind == RelationKind::RequiresIf && v.given_with(v.arg(s).id, r.value)))
                    require(r.id);
            });
        }
        for (Index g = c.first_group; g != none; g = t.group(g).next)
            if (t.group(g).first_relation != none && v.group_present(g))
                t.for_each_relation(t.group(g).first_relation, [&](const RelationNode& r) {
                    if (r.kind == RelationKind::Requires) require(r.id);
                });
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
    for (Index s : arg_slots)
        if (!v.present(s) && !excused(v, s)) missing.missing.push_back(s);
    for (Index g : groups)
        if (!v.group_present(g)) missing.missing_groups.push_back(g);
    if (lv.related)
        for (Index s = first; s < end; ++s)
            if (!v.present(s) && v.arg(s).first_relation != none && conditionally_required(t, v, s) &&
                std::ranges::find(missing.missing, s) == missing.missing.end())
                missing.missing.push_back(s);
    if (missing.missing.empty() && missing.missing_groups.empty()) return std::nullopt;
    // A missing positional brings the absent ones before it into the list.
    Index last_positional = none;
    for (Index s : missing.missing)
        if (v.arg(s).positional()) last_positional = last_positional == none ? s : std::max(last_positional, s);
    if (last_positional != none)
        for (Index s = first; s < last_positional; ++s)
            if (v.arg(s).positional() && !v.present(s) && std::ranges::find(missing.missing, s) == missing.missing.end())
                missing.missing.push_back(s);
    // Each required argument comes after what it requires, as usage shows it.
    if (lv.related) {
        // What an absent required argument would require is listed too, as
        // usage shows it; it is not missing on its own. Depth first, what
        // one requires before it, each slot once: requirements may form
        // cycles and long chains, so the walk keeps its own stack.
        enum : std::uint8_t { seen = 1, listed = 2, in_order = 4 };
        std::vector<std::uint8_t> marks(end - first, 0);
        for (Index s : missing.missing) marks[s - first] |= listed;
        std::vector<Index> ordered;
        struct Step {
            Index slot;
            bool pulled;     // reached through an absent argument
            Index relation;  // the next of its relations to follow
        };
        std::vector<Step> stack;
        for (Index start : arg_slots) {
            if (marks[start - first] & seen) continue;
            marks[start - first] |= seen;
            stack.push_back({start, false, v.arg(start).first_relation});
            while (!stack.empty()) {
                Step& top = stack.back();
                if (top.relation == none) {
                    const Index s = top.slot;
                    if ((marks[s - first] & listed) || (top.pulled && !v.present(s))) {
                        ordered.push_back(s);
                        marks[s - first] |= in_order;
                    }
                    stack.pop_back();
                    continue;
                }
                const RelationNode& r = t.relation(top.relation);
                top.relation = r.next;
                if (r.kind != RelationKind::Requires) continue;
                const Index target = v.slot_of(r.id);
                if (target == none || (marks[target - first] & seen)) continue;
                marks[target - first] |= seen;
                const bool pulled = !v.present(top.slot);
                stack.push_back({target, pulled, v.arg(target).first_relation});
            }
        }
        for (Index s : missing.missing)
            if (!(marks[s - first] & in_order)) ordered.push_back(s);
        missing.missing = std::move(ordered);
    }
    // Options in the order found, then groups, then positionals in order.
    std::stable_partition(missing.missing.begin(), missing.missing.end(), [&](Index s) { return !v.arg(s).positional(); });
    const auto positionals = std::ranges::find_if(missing.missing, [&](Index s) { return v.arg(s).positional(); });
    std::sort(positionals, missing.missing.end());
    for (Index& s : missing.missing) s = m.slots_[s].arg;
    return missing;
}

const detail::RelationOps detail::relation_ops{&Validator::conflict_on, &Validator::missing_required};

} // namespace vur::cmdline
