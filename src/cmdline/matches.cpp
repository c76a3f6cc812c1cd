#include "vur/cmdline/matches.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "vur/cmdline/defect.hpp"

namespace vur::cmdline {

using detail::Level;
using detail::Slot;

struct Matches::ReadAbove {
    std::unordered_set<std::uint64_t> read; // level << 32 | slot
};
void Matches::free(ReadAbove* r) noexcept { delete r; }

const Tree& ArgMatches::tree() const noexcept { return *m_->tree_; }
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
