#include "validate.hpp"


namespace vur::cmdline {


// A value not from the command line, split at the argument's delimiter:
// each piece converted (the check proved it converts) and appended.
void Validator::push_split(Matches& m, detail::Slot& slot, const ArgNode& a, std::string_view text) {
    for (std::size_t at = 0;;) {
        const std::size_t cut = a.delimiter != 0 ? text.find(a.delimiter, at) : std::string_view::npos;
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
    if (!a.env.empty()) {
        const Environment env = m.env_ != nullptr ? *m.env_ : Environment::process();
        if (const auto value = env.find(a.env)) {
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
                    const std::size_t cut = a.delimiter != 0 ? value->find(a.delimiter, at) : std::string_view::npos;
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
                if (!a.overridden_by(b.id) && !b.overridden_by(a.id)) continue;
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
            if (m.slots_[e].occurrences == 0 && t.arg(m.slots_[e].arg).extended)
                if (auto r = fill_env(m, level, e, program)) return r;
        if (slot.occurrences != 0) {
            filled = true;
            return std::nullopt;
        }
    }
    for (const DefaultIf& c : a.defaults_if) {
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
    const ValueCount n = a.arity();
    if (!a.positional() || slot.source != ValueSource::CommandLine || slot.occurrences >= n.min) return std::nullopt;
    Refusal r = Refusal::of(n.fixed() ? Reason::WrongValueCount : Reason::TooFewValues, m.levels_[level].command,
                            program);
    r.arg = slot.arg;
    r.given = slot.occurrences;
    return r;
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
            given = a.extended && !a.env.empty() && env.find(a.env).has_value();
        }
        if (!given) return Refusal::of(Reason::HelpOnEmpty, cmd, program);
    }
    std::optional<Refusal> missing;
    bool env_read = false;
    for (Index s = first; s < end; ++s) {
        detail::Slot& slot = m.slots_[s];
        const ArgNode& a = t.arg(slot.arg);
        if (a.extended) [[unlikely]] {
            // Given: a positional's values are its occurrences, maybe fewer
            // than it takes. Absent: the environment and conditional defaults.
            bool filled = false;
            if (auto e = slot.occurrences != 0 ? check_count(m, level, s, program)
                                               : fill_absent(m, level, s, program, env_read, filled))
                return e;
            if (filled || slot.occurrences != 0) continue;
        } else if (slot.occurrences != 0) {
            continue;
        }
        if (a.has_default && !a.kind->flag) {
            if (a.extended && a.delimiter != 0) [[unlikely]] {
                push_split(m, slot, a, a.default_value);
            } else {
                // Converted when the tree was built, and proven by its check.
                const auto v = static_cast<Index>(m.values_.size());
                m.values_.push_back({a.default_value, a.default_bits, none});
                slot.first = slot.last = v;
            }
        } else if (a.required) {
            if (!missing)
                missing = Refusal::of(Reason::RequiredMissing, cmd, program);
            missing->missing.push_back(slot.arg);
        }
    }
    if (missing) return missing;

    // A group that takes one member at most, or needs one at least. Groups
    // that allow several members and need none (the usual case) cost nothing.
    for (Index g = c.first_group; g != none; g = t.group(g).next) {
        const GroupNode& group = t.group(g);
        if (group.multiple && !group.required) continue;
        Index found = none;
        for (std::string_view member : group.members)
            for (Index s = first; s < end; ++s) {
                if (t.arg(m.slots_[s].arg).id != member || m.slots_[s].occurrences == 0) continue;
                if (found == none) {
                    found = s;
                } else if (!group.multiple) {
                    Refusal r = Refusal::of(Reason::Conflict, cmd, program);
                    r.other = m.slots_[found].arg;
                    r.arg = m.slots_[s].arg;
                    return r;
                }
            }
        if (group.required && found == none) {
            Refusal r = Refusal::of(Reason::RequiredGroupMissing, cmd, program);
            r.group = g;
            return r;
        }
    }
    if (c.subcommand_required && lv.sub_level == none)
        return Refusal::of(Reason::SubcommandMissing, cmd, program);
    return std::nullopt;
}

} // namespace vur::cmdline
