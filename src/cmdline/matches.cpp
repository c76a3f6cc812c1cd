#include "vur/cmdline/matches.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vur/cmdline/defect.hpp"

namespace vur::cmdline {

using detail::Level;
using detail::Slot;

struct Matches::ReadAbove {
    std::unordered_set<std::uint64_t> read; // level << 32 | slot
};
void Matches::free(ReadAbove* r) noexcept { delete r; }

const Tree& ArgMatches::tree() const noexcept { return *m_->tree_; }
// Hands out a mutable level from a const method: constness covers the handle, not the storage
// behind it.
detail::Level& ArgMatches::level() const noexcept { return m_->levels_[level_]; }
const detail::Value* ArgMatches::values() const noexcept { return m_->values_.data(); }

std::optional<std::string_view> ArgMatches::subcommand_name() const noexcept {
    const Level& lv = level();
    if (lv.sub_level == none || lv.sub_removed) return std::nullopt;
    return lv.sub_name;
}

std::optional<SubcommandMatch> ArgMatches::remove_subcommand() noexcept {
    Level& lv = level();
    if (lv.sub_level == none || lv.sub_removed) return std::nullopt;
    lv.sub_removed = true;
    return SubcommandMatch{lv.sub_name, ArgMatches(*m_, lv.sub_level), m_->levels_[lv.sub_level].command == none};
}

bool ArgMatches::has_external_values() const noexcept {
    const Level& lv = level();
    // A level without a command of its own holds external values. This stays true for an empty
    // list, until the values are removed.
    return lv.command == none && !lv.external_removed;
}

Index ArgMatches::take_external(const KindInfo& kind) noexcept {
    Level& lv = level();
    if (lv.command != none || lv.external_removed) return none;
    const Tree& t = *m_->tree_;
    const CommandNode& above = t.command(m_->levels_[lv.parent_level].command);
    const KindInfo* declared = t.settings(above).external_kind;
    if (declared == nullptr) declared = &kind_of<Raw>;
    if (declared != &kind && declared->id != kind.id) [[unlikely]] {
        std::string what = "reading as ";
        what += kind.name;
        what += " the words of an external subcommand, which are ";
        what += declared->name;
        what += ", the subcommand";
        defect(what, m_->levels_[lv.parent_level].sub_name);
    }
    lv.external_removed = true;
    return lv.external_first;
}

Index ArgMatches::slot_of(std::string_view id) const noexcept {
    Level& lv = level();
    const Tree& t = *m_->tree_;
    const Slot* slots = m_->slots_.data() + lv.first_slot;
    const auto found = [&](Index at) {
        lv.read_at = at + 1;
        return lv.first_slot + at;
    };
    for (Index at = lv.read_at; at < lv.slot_count; ++at)
        if (t.arg(slots[at].arg).id == id) return found(at);
    for (Index at = 0; at < lv.read_at && at < lv.slot_count; ++at)
        if (t.arg(slots[at].arg).id == id) return found(at);
    return inherited_slot_of(id);
}

// A global the level inherits but holds no slot of (a level that needed it
// by none of its settings and was not given it): its value is that of the
// nearest level above holding one, the values of a global being one along
// the path. A nearer own argument of that id hides it.
Index ArgMatches::inherited_slot_of(std::string_view id) const noexcept {
    const Level& lv = level();
    const Tree& t = *m_->tree_;
    if (lv.command == none || !t.command(lv.command).inherits_globals) return none;
    for (Index l = level_; l-- > 0;) {
        const Level& up = m_->levels_[l];
        for (Index s = up.first_slot; s < up.first_slot + up.slot_count; ++s)
            if (t.arg(m_->slots_[s].arg).id == id) return t.arg(m_->slots_[s].arg).global ? s : none;
        if (!t.command(up.command).inherits_globals) break;
    }
    return none;
}

bool ArgMatches::holds_slot(Index s) const noexcept {
    const Level& lv = level();
    return s >= lv.first_slot && s < lv.first_slot + lv.slot_count;
}

const detail::Slot* ArgMatches::take(std::string_view id, const KindInfo& kind) {
    // Which ids an external subcommand has is the user's choice, not the
    // program's: no defect, nothing to read.
    if (level().command == none) return nullptr;
    const Tree& t = *m_->tree_;
    if (const Index s = slot_of(id); s != none) {
        Slot& slot = m_->slots_[s];
        const ArgNode& a = t.arg(slot.arg);
        // The same KindInfo is the same kind; another (a shared object's
        // copy) may be too.
        if (a.kind != &kind && a.kind->id != kind.id) [[unlikely]] {
            std::string what = "reading as ";
            what += kind.name;
            what += " what is declared as ";
            what += a.kind->name;
            what += ", the argument";
            defect(what, id);
        }
        if (!kind.flag && slot.first == none) return nullptr;
        // A slot of a level above is that level's to read: reading it here
        // leaves it there.
        if (!holds_slot(s)) {
            if (!m_->read_above_) m_->read_above_.reset(new Matches::ReadAbove);
            return m_->read_above_->read.insert(std::uint64_t{level_} << 32 | s).second ? &slot : nullptr;
        }
        if (slot.removed) return nullptr;
        slot.removed = true;
        return &slot;
    }
    defect("reading an undeclared argument id", id);
}

bool ArgMatches::given(std::string_view id) const {
    if (level().command == none) return false;
    if (const Index s = slot_of(id); s != none) {
        const Slot& slot = m_->slots_[s];
        return slot.occurrences != 0 && slot.source == ValueSource::CommandLine;
    }
    defect("reading an undeclared argument id", id);
}

std::optional<ValueSource> ArgMatches::value_source(std::string_view id) const {
    if (level().command == none) return std::nullopt;
    if (const Index s = slot_of(id); s != none) {
        const Slot& slot = m_->slots_[s];
        if (slot.occurrences != 0) return slot.source;
        if (slot.first != none || m_->tree_->arg(slot.arg).kind->flag) return ValueSource::Default;
        return std::nullopt;
    }
    defect("reading an undeclared argument id", id);
}

Index ArgMatches::occurrence_end(Index first) const noexcept {
    const detail::Value* v = values();
    // Values from the environment or defaults carry no index: together, one occurrence.
    for (Index i = first, next = v[i].next; next != none; i = next, next = v[i].next) {
        if (v[i].at == none && v[next].at == none) continue;
        if (v[i].at == none || v[next].at == none || v[next].at != v[i].at + 1) return next;
    }
    return none;
}

void ArgMatches::indices(Index s, std::vector<std::size_t>& out) const {
    // Counted at the level that holds the slot: a global read above is that level's.
    const Level* held = &level();
    for (const Level& l : m_->levels_)
        if (l.command != none && s >= l.first_slot && s < l.first_slot + l.slot_count) held = &l;
    const Level& lv = *held;
    const Tree& t = *m_->tree_;
    const Slot* slots = m_->slots_.data();
    const detail::Value* v = values();
    const Slot& slot = slots[s];
    if (t.arg(slot.arg).informational()) return;
    // Given, here or at another level of the path: as matching counted.
    if (slot.occurrences != 0 && slot.source == ValueSource::CommandLine) {
        if (t.arg(slot.arg).kind->flag) {
            out.push_back(slot.seen);
            return;
        }
        for (Index i = slot.first; i != none; i = v[i].next)
            if (v[i].at != none) out.push_back(v[i].at);
        return;
    }
    // The environment's values, then the defaults, take the indices after
    // the words, in declaration order; a flag always holds one value.
    const Index first = lv.first_slot, end = lv.first_slot + lv.slot_count;
    std::size_t at = 0;
    for (Index o = first; o < end; ++o) {
        const Slot& given = slots[o];
        if (given.occurrences == 0 || given.source != ValueSource::CommandLine || given.shared) continue;
        at = std::max<std::size_t>(at, given.seen);
        if (given.last != none && v[given.last].at != none) at = std::max<std::size_t>(at, v[given.last].at);
    }
    const auto taken = [&](const Slot& o) -> std::size_t {
        const ArgNode& b = t.arg(o.arg);
        if (b.informational()) return 0;
        if (b.kind->flag) return 1;
        // A global given at another level held its own defaults here first.
        if (o.shared) return t.defaults(b).size();
        std::size_t n = 0;
        for (Index i = o.first; i != none; i = v[i].next) ++n;
        return n;
    };
    for (const bool from_environment : {true, false})
        for (Index o = first; o < end; ++o) {
            const Slot& other = slots[o];
            const bool holds = from_environment
                                   ? other.occurrences != 0 && other.source == ValueSource::Environment && !other.shared
                                   : other.occurrences == 0 || other.shared;
            if (!holds) continue;
            const std::size_t n = taken(other);
            if (o == s) {
                for (std::size_t k = 1; k <= n; ++k) out.push_back(at + k);
                return;
            }
            at += n;
        }
}

std::vector<std::size_t> ArgMatches::indices_of(std::string_view id) const {
    std::vector<std::size_t> out;
    if (level().command == none) return out;
    const Index s = slot_of(id);
    if (s == none) defect("reading an undeclared argument id", id);
    indices(s, out);
    return out;
}

std::optional<std::size_t> ArgMatches::index_of(std::string_view id) const {
    const std::vector<std::size_t> all = indices_of(id);
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::vector<Index> ArgMatches::held() const {
    std::vector<Index> out;
    const Level& lv = level();
    if (lv.command == none) return out;
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) out.push_back(s);
    // A level that holds only the globals its words gave reads the rest above.
    if (!lv.partial) return out;
    const Tree& t = *m_->tree_;
    t.for_each_inherited_global(lv.command, [&](Index a, const ArgNode& node) {
        for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s)
            if (m_->slots_[s].arg == a) return;
        if (const Index s = inherited_slot_of(node.id); s != none) out.push_back(s);
    });
    return out;
}

bool ArgMatches::args_present() const {
    for (Index s : held())
        if (m_->slots_[s].occurrences != 0) return true;
    return false;
}

std::vector<std::string_view> ArgMatches::ids() const {
    std::vector<std::string_view> out;
    const Tree& t = *m_->tree_;
    const std::vector<Index> slots = held();
    // Given on the command line, as they first occurred; a global given at
    // another level after them.
    std::vector<std::pair<Index, Index>> given;
    for (Index k = 0; k < slots.size(); ++k) {
        const Slot& slot = m_->slots_[slots[k]];
        if (slot.occurrences != 0 && slot.source == ValueSource::CommandLine)
            given.emplace_back(slot.shared || !holds_slot(slots[k]) ? none : slot.seen, k);
    }
    std::ranges::sort(given);
    for (const auto& [seen, k] : given) out.push_back(t.arg(m_->slots_[slots[k]].arg).id);
    for (Index s : slots) {
        const Slot& slot = m_->slots_[s];
        if (slot.occurrences != 0 && slot.source == ValueSource::Environment) out.push_back(t.arg(slot.arg).id);
    }
    for (Index s : slots) {
        const Slot& slot = m_->slots_[s];
        const ArgNode& a = t.arg(slot.arg);
        if (slot.occurrences == 0 && !a.informational() && (a.kind->flag || slot.first != none)) out.push_back(a.id);
    }
    return out;
}

std::optional<ArgMatches> ArgMatches::subcommand_matches(std::string_view name) const noexcept {
    const Level& lv = level();
    if (lv.sub_level == none || lv.sub_removed || lv.sub_name != name) return std::nullopt;
    return ArgMatches(*m_, lv.sub_level);
}

// The command whose usage a refusal made here shows: an external
// subcommand has none of its own.
Index ArgMatches::shown_command() const noexcept {
    const Level& lv = level();
    return lv.command != none ? lv.command : m_->levels_[lv.parent_level].command;
}

// Refusals of a typed reading, in the words of clap's derive, shown with the
// usage of the command read; each carries that command's path, so that
// completing it against a tree built again shows that command's usage.
Refusal ArgMatches::reading(Reason reason, std::string_view word) const {
    Refusal r = Refusal::of(reason, shown_command());
    r.word = word;
    const Tree& t = *m_->tree_;
    for (Index c = r.command; c != 0 && c != none; c = t.command(c).parent) r.path.push_back(t.command(c).name);
    std::ranges::reverse(r.path);
    return r;
}
Refusal ArgMatches::no_value(std::string_view id) const {
    const Level& lv = level();
    if (lv.command == none) return unknown_subcommand(m_->levels_[lv.parent_level].sub_name);
    bool declared = false;
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s)
        declared |= m_->tree_->arg(m_->slots_[s].arg).id == id;
    if (!declared && inherited_slot_of(id) == none) defect("reading an undeclared argument id", id);
    return reading(Reason::ReadValueMissing, id);
}
Refusal ArgMatches::no_subcommand() const { return reading(Reason::ReadSubcommandMissing, {}); }
Refusal ArgMatches::unknown_subcommand(std::string_view name) const {
    return reading(Reason::ReadSubcommandUnknown, name);
}

} // namespace vur::cmdline
