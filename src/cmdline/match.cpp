// Walking the words: each word is looked at once, its shape told by the
// lexer, and recorded in the match as an option, a value, a positional or a
// subcommand. Nothing here writes text: a refusal is returned as its facts.
#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "validate.hpp"
#include "vur/cmdline/argument_files.hpp"
#include "values.hpp"
#include "vur/cmdline/lexer.hpp"
#include "common_read.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/short_name.hpp"
#include "vur/cmdline/suggest.hpp"
#include "vur/cmdline/text.hpp"

namespace vur::cmdline {

using detail::Level;
using detail::Slot;

namespace {

bool option_like(std::string_view word) noexcept { return lex(word).option_like(); }

// "/bin/true.exe" names the applet "true".
std::string_view applet_name(std::string_view argv0) noexcept {
    const std::size_t slash = argv0.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
    return name;
}

} // namespace

// What each short name selects, in a table for ASCII and a map for any
// other character.
class ShortTable {
public:
    ShortTable() { ascii_.fill(none); }
    Index get(char32_t c) const {
        if (c < ascii_.size()) return ascii_[c];
        const auto it = other_.find(c);
        return it != other_.end() ? it->second : none;
    }
    void set(char32_t c, Index i) {
        if (c < ascii_.size()) ascii_[c] = i;
        else if (i == none) other_.erase(c);
        else other_[c] = i;
    }

private:
    std::array<Index, 128> ascii_;
    std::unordered_map<char32_t, Index> other_;
};

class Matcher {
public:
    // Inlined into match(): a call of its own costs every parse.
    [[gnu::always_inline]] Matcher(const Tree& tree, Words words, Matches& out) : t_(tree), w_(words), out_(out) {
        out_.levels_.reserve(4);
        out_.slots_.reserve(32);
        // Every word is at most one value, defaults aside: one block, never regrown.
        out_.values_.reserve(words.size() + 16);
    }

    std::optional<Refusal> run();
    void salvage();

    // The value settings' part of matching, reached through the tree
    // (detail::value_ops), so that only a program with some carries it.
    static std::optional<Refusal> add_extended_of(Matcher& m, Index s, std::string_view word) { return m.add_extended(s, word); }
    static std::optional<Refusal> take_values_of(Matcher& m, Index s) { return m.take_values(s); }
    static std::optional<Refusal> check_count_of(Matcher& m, Index s, std::size_t given) { return m.check_count(s, given); }
    static void flag_given_of(Matcher& m, Index s) { m.flag_given(s); }
    static void apply_overrides_of(Matcher& m, Index s) { m.apply_overrides(s); }

private:
    using Result = std::optional<Refusal>;

    // Where the walk through one command's words stands.
    enum class Mode : std::uint8_t {
        Open,         // options and subcommand names are recognised
        ListOpen,     // a positional list has begun: options still, subcommand names no longer
        OptionsEnded, // after "--": every word is a positional (or an external subcommand)
        Trailing,     // a trailing list has begun: every word is its value
        HyphenList,   // a list with settings of its own that takes words starting with '-' (or every
                      // word, being trailing) has begun: every word is offered to it
    };

    void enter_level(Index cmd);
    Result finish();
    Result read_words();
    void note_in_play(Refusal& r);
    bool deferred(const Refusal& e, std::size_t at);
    static bool within(std::string_view part, std::string_view word) noexcept;
    bool refused_first(const Refusal& e, std::string_view word, Index at_before);
    ValueCount run_arity(const ArgNode& a);
    void end_run();
    std::optional<Refusal> run_count(Index slot);
    Result word(std::string_view word);
    Result plain_word(std::string_view word);
    Result long_option(std::string_view word, const Lexeme& lexeme);
    Result negation(Index slot, const Lexeme& lexeme);
    Result short_cluster(std::string_view word, const Lexeme& lexeme);
    Refusal unknown_short(std::string_view word, std::size_t i, ShortLetter letter);
    Result positional(std::string_view word);
    void pause_list();
    Result subcommand_word(std::string_view word);
    Result enter_subcommand(Index sub);
    Result subcommand_after_arguments(std::string_view word);
    Result enter_flag_subcommand(Index sub);
    Refusal subcommand_conflict(std::string_view word);
    Result help_of_siblings();
    Result answer(Index slot, bool by_long);
    Refusal unknown_subcommand(std::string_view word) const;
    Result occur(Index slot);
    void apply_overrides(Index slot);
    Result add_value(Index slot, std::string_view text);
    Result add_extended(Index slot, std::string_view text);
    void push_value(Index slot, std::string_view text, std::uint64_t bits);
    void push_at(Index slot, std::string_view text, std::uint64_t bits, Index at);
    void flag_given(Index slot);
    bool hyphen_value(Index slot);
    Result take_option_value(Index slot);
    Result take_values(Index slot);
    Result check_count(Index slot, std::size_t given);
    Result missing_value(Index slot);
    bool bool_valued(Index slot);
    Result flag_value(Index slot, bool attached, std::string_view value);
    Result add_checked(Index slot, std::string_view word);

    Level& level() { return out_.levels_.back(); }
    Slot& slot_at(Index s) { return out_.slots_[s]; }
    const ArgNode& arg_of(Index s) { return t_.arg(out_.slots_[s].arg); }
    Index find_slot_long(std::string_view name);
    Index find_slot_short(char32_t c);
    Index find_slot_alias(RelationKind kind, std::string_view name);
    Index find_slot_short_alias(char32_t c);
    bool any_given();
    Index flag_subcommand(std::string_view name);
    Index infer_slot_long(std::string_view prefix, std::vector<std::string_view>& candidates);
    Index infer_subcommand(std::string_view prefix, std::vector<std::string_view>& candidates);
    Index next_positional_slot();
    bool passed_over(Index slot);
    bool last_positional(Index s);
    Index missing_positional(Index s);
    void to_last_positional();
    bool has_positionals();
    Index list_follower(Index slot);
    bool names_visible_subcommand(std::string_view word);
    void tip_subcommand_argument(Refusal& r, std::string_view name);
    bool negative_positional(std::string_view word);
    std::string_view program() const {
        if (no_binary_name_) [[unlikely]]
            return t_.command(0).name;
        return w_.empty() ? std::string_view() : w_[0];
    }

    Refusal refusal(Reason reason) const { return Refusal::of(reason, cmd_, program()); }
    Refusal unexpected(std::string_view word) const {
        Refusal r = refusal(Reason::UnexpectedWord);
        r.word = word;
        return r;
    }
    Refusal about_arg(Reason reason, Index slot) {
        Refusal r = refusal(reason);
        r.arg = out_.slots_[slot].arg;
        return r;
    }
    // `value`, given to the flag (or past the values) of `slot`, which takes no more.
    Refusal value_for_flag(Index slot, std::string_view value) {
        Refusal r = about_arg(Reason::ValueForFlag, slot);
        r.word = value;
        return r;
    }
    // "to pass '-x' as a value, use '-- -x'".
    // Whenever the command takes positionals and "--" was not given, as clap tips.
    void tip_dash_dash(Refusal& r, std::string_view word) {
        if (mode_ == Mode::OptionsEnded || !has_positionals()) return;
        r.tip = Tip::DashDash;
        r.tip_word = word;
    }

    const Tree& t_;
    Words w_;
    Matches& out_;
    Index cmd_ = 0;
    // The words hold no program name first (the root's no_binary_name).
    bool no_binary_name_ = t_.settings(t_.command(0)).no_binary_name;
    std::size_t pos_ = no_binary_name_ ? 0 : 1; // the next word not yet read
    Index positional_cursor_ = 0; // next slot offset to look at for positionals
    Index list_slot_ = none;      // the positional list that has begun (ListOpen, Trailing, maybe OptionsEnded)
    Mode mode_ = Mode::Open;
    bool overrides_given_ = false; // an argument of this level that names overrides was given
    bool globals_ = false; // a command entered inherits global arguments
    bool reading_on_ = false; // a word read past an option left without its value
    Index repeated_ = none;   // an argument given again that may not be
    Index paused_list_ = none; // a positional list of one occurrence that an option ended
    // The positional whose run of words is being read (one with a count of
    // its own, or a list given again), and its count of values before the
    // run: a run is one occurrence, checked when a named argument or the
    // line's end ends it (run_count).
    Index run_slot_ = none;
    std::uint32_t run_from_ = 0;
    bool resumed_ = false; // the run is of a list given again
    std::optional<Refusal> run_fault_; // a run's count, refused once the word that ended it is read
    bool list_ended_ = false; // an option ended the list that has begun, and no word has taken it up
    Index follower_ = none;    // the positional after the list being filled, which takes the last word
    Index last_slot_ = none;   // after "--", the positional only "--" reaches, which takes every word
    Index at_ = 0; // clap's index of the level's last name or value, its command's name 0 (Slot::seen)
    bool entered_ = false;     // the word being read entered a subcommand
    bool open_occurrence_ = false; // the word ends in an option whose values the words after it may give
    // Refusals of a level told once the subcommand entered after them is
    // matched and validated: the level's index, and the refusal.
    std::vector<std::pair<Index, Refusal>> parked_;
    std::optional<Refusal> clash_; // the first conflict among the words, refused once all are read
    Index clash_level_ = none;
    bool conflicts_given_ = false; // an argument of this level that lists conflicts was given
    // The current level's names and aliases, looked up by hash once the
    // searches have cost more than some walks over them all: a small command
    // is searched as it is, a large one in constant time a word.
    struct NameIndex {
        std::unordered_map<std::string_view, Index> longs;
        ShortTable shorts;
    };
    std::unique_ptr<NameIndex> names_;
    // The global arguments the commands entered so far hand down, held once
    // for the whole path: a level that needs none of them by id (see
    // enter_level) gets a slot of one only when its words give it, and the
    // level the line ends in gets them all once the words are read.
    struct GlobalScope {
        struct Entry {
            Index arg = none;
            Index copy_level = none, copy = none; // its slot in the level that gave it last
            bool live = true;                     // not hidden by a nearer command's own id
        };
        std::vector<Entry> entries;
        std::unordered_map<std::string_view, Index> longs, ids;
        ShortTable shorts;
        std::size_t involved = 0; // live entries whose settings name other ids
    };
    std::unique_ptr<GlobalScope> scope_;
    void hand_down_globals(Index cmd);
    bool names_other_ids(const ArgNode& a) const;
    Index global_slot(Index entry);
    void complete_globals();
    std::size_t searched_ = 0; // slots looked at by the walks of this level (names, overrides)
    const NameIndex* name_index();
    LevelIndex& level_index();
    std::unique_ptr<LevelIndex> index_; // of the current level, made at the first argument given with relations
};



std::optional<Refusal> Matcher::run() {
    std::optional<Refusal> e = read_words();
    if (e) [[unlikely]]
        note_in_play(*e);
    return e;
}

// With ignore_errors: the match as it stood at the refusal, each command on
// the path filled in by the environment and its defaults, unchecked.
[[gnu::cold]] void Matcher::salvage() {
    if (globals_) {
        complete_globals();
        Validator::share_globals(out_, false);
    }
    for (Index l = static_cast<Index>(out_.levels_.size()); l-- > 0;)
        if (out_.levels_[l].command != none) Validator::fill_level(out_, l, program());
    if (globals_) Validator::share_globals(out_, true);
}

std::optional<Refusal> Matcher::read_words() {
    enter_level(0);
    // A program of several names: the name it was called by chooses the first subcommand.
    if (t_.command(0).multicall) [[unlikely]]
        if (auto e = plain_word(applet_name(program()))) return e;
    // A value refused, or an option given again, is told when the next word
    // begins, as clap tells them, unless that word is refused before it
    // gives anything (refused_first): then it is.
    // "--" is no such word: the one after it is. A subcommand's name neither:
    // the subcommand's own words and checks come first (parked_).
    std::optional<Refusal> pending;
    while (pos_ < w_.size()) {
        const std::size_t at = pos_;
        const std::string_view next = w_[pos_++];
        const Mode before = mode_;
        const auto level_at = static_cast<Index>(out_.levels_.size() - 1);
        const Index at_before = at_;
        entered_ = false;
        open_occurrence_ = false;
        std::optional<Refusal> e = word(next);
        // A run the word ended is refused before anything after the word's
        // first argument: its value, or a word it reads on to.
        if (run_fault_) [[unlikely]] {
            std::optional<Refusal> fault = std::exchange(run_fault_, std::nullopt);
            if (!e || !refused_first(*e, next, at_before)) return pending ? std::move(pending) : std::move(fault);
        }
        if (pending) [[unlikely]] {
            if (!e && before <= Mode::ListOpen && mode_ == Mode::OptionsEnded && next == "--") continue;
            if ((e && entered_) || (e && refused_first(*e, next, at_before))) return e;
            if (!e && entered_) {
                parked_.emplace_back(level_at, std::move(*pending));
                pending.reset();
            } else {
                return pending;
            }
        }
        if (e) {
            // Given again, an argument is refused before its value is judged.
            if (repeated_ != none && e->arg == slot_at(repeated_).arg &&
                (e->reason == Reason::InvalidValue || e->reason == Reason::NotPossible)) [[unlikely]]
                e.reset();
            else if (deferred(*e, at)) {
                pending = std::move(e);
                continue;
            } else {
                return e;
            }
        }
        if (repeated_ != none) [[unlikely]] {
            Refusal r = about_arg(Reason::Repeated, repeated_);
            repeated_ = none;
            // Given with its value in the one word, at once, as clap does;
            // bare, it could still take values, and waits like one given them.
            if (pos_ == at + 1 && !open_occurrence_) return r;
            pending = std::move(r);
        }
    }
    if (pending) return pending;
    if (run_slot_ != none) [[unlikely]]
        if (auto e = run_count(run_slot_)) return e;
    return finish();
}

// Whether `part` lies in `word` (its end included, where an empty value
// after '=' stands).
bool Matcher::within(std::string_view part, std::string_view word) noexcept {
    return part.data() >= word.data() && part.data() <= word.data() + word.size();
}

// Whether refusal `e` of the word `word`, read while a refusal waited,
// comes before that one: it is found before the word gives anything, as
// clap finds it before it takes up what waited. So is the word unknown
// (itself, not one it read on to), or its first argument, which `at_`
// counted alone, refused a value in its own word or one without '='.
bool Matcher::refused_first(const Refusal& e, std::string_view word, Index at_before) {
    if (e.reason == Reason::UnexpectedWord || e.reason == Reason::UnknownSubcommand) return within(e.word, word);
    if (at_ != at_before + 1) return false;
    return e.reason == Reason::NoEquals || (e.reason == Reason::ValueForFlag && lex(word).shape == Shape::Long);
}

// Whether refusal `e`, of the word at `at` and what it read on, waits for
// the next word: a value that was a word of its own (one attached with '='
// is judged at once), of an argument that takes one value (one that takes
// more would have taken the next word too, which is left unread); or the
// count of values that were words of their own.
bool Matcher::deferred(const Refusal& e, std::size_t at) {
    if (pos_ >= w_.size() || e.arg == none) return false;
    if (e.reason == Reason::InvalidValue || e.reason == Reason::NotPossible)
        return t_.arity(t_.arg(e.arg)).max == 1 && e.word.data() == w_[pos_ - 1].data() &&
               e.word.size() == w_[pos_ - 1].size();
    return (e.reason == Reason::TooFewValues || e.reason == Reason::WrongValueCount) && pos_ > at + 1;
}

// The arguments the refused command was given on the line, in the order
// first given: a refusal's usage shows them, as clap's does.
void Matcher::note_in_play(Refusal& r) {
    for (Index l = static_cast<Index>(out_.levels_.size()); l-- > 0;) {
        const Level& lv = out_.levels_[l];
        if (lv.command != r.command) continue;
        for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s)
            // Given, and holding what it was given: an option left without
            // its value is not in play.
            if (slot_at(s).occurrences != 0 && !slot_at(s).shared && !arg_of(s).hidden &&
                (!arg_of(s).takes_value() || slot_at(s).first != none))
                r.in_play.push_back(s);
        std::ranges::sort(r.in_play, {}, [&](Index s) { return slot_at(s).seen; });
        for (Index& s : r.in_play) s = slot_at(s).arg;
        return;
    }
}

std::optional<Refusal> Matcher::word(std::string_view word) {
    // Modes past ListOpen take the word whatever its shape.
    if (mode_ == Mode::Trailing) return add_value(list_slot_, word);
    if (mode_ > Mode::ListOpen) {
        if (mode_ == Mode::OptionsEnded) return plain_word(word);
        return positional(word);
    }
    const Lexeme lexeme = lex(word);
    switch (lexeme.shape) {
    case Shape::Escape:
        mode_ = Mode::OptionsEnded;
        to_last_positional();
        return std::nullopt;
    case Shape::Long: pause_list(); return long_option(word, lexeme);
    case Shape::Short:
        if (negative_positional(word)) return plain_word(word);
        pause_list();
        return short_cluster(word, lexeme);
    case Shape::Dash:
    case Shape::Plain: break;
    }
    return plain_word(word);
}

// A word that is no option: a subcommand's name where one may stand, else a
// positional.
std::optional<Refusal> Matcher::plain_word(std::string_view word) {
    const CommandNode& c = t_.command(cmd_);
    if (mode_ == Mode::Open && (c.first_sub != none || c.external_subcommands)) {
        if (c.args_conflicts_with_subcommands && any_given()) [[unlikely]]
            return subcommand_after_arguments(word);
        Index sub = t_.find_subcommand(cmd_, word);
        if (sub == none && t_.settings(c).infer_subcommands) [[unlikely]] {
            std::vector<std::string_view> candidates;
            sub = infer_subcommand(word, candidates);
            if (sub == none && candidates.size() > 1 && next_positional_slot() == none) {
                Refusal r = refusal(Reason::UnknownSubcommand);
                r.word = word;
                r.tip = Tip::SimilarSubcommands;
                r.candidates = std::move(candidates);
                return r;
            }
        }
        if (sub != none) return enter_subcommand(sub);
        if (next_positional_slot() == none) {
            if (c.external_subcommands) return subcommand_word(word);
            // With every positional filled, a word is an unknown subcommand
            // where it is like one or the command takes no positionals at
            // all; else it is one word too many.
            Refusal r = unknown_subcommand(word);
            if (r.tip != Tip::None || !has_positionals()) return r;
            return positional(word);
        }
    } else if (mode_ == Mode::ListOpen && (c.subcommand_precedence_over_arg || list_ended_)) [[unlikely]] {
        // A list that has begun takes the word unless it names a subcommand;
        // so does one an option ended, as clap reads it.
        if (const Index sub = t_.find_subcommand(cmd_, word); sub != none) return enter_subcommand(sub);
    }
    // After "--" no word names one of the tree's subcommands, but where a
    // subcommand would stand it is still an external one, or else, in a
    // command with subcommands and no positionals, an unknown subcommand.
    // One that names a subcommand is neither: an external subcommand never
    // carries a real one's name, so that a program telling them apart by
    // name cannot read one as the other. It is refused as one word too many,
    // with a tip where help shows it (positional() gives both).
    if (mode_ == Mode::OptionsEnded && list_slot_ == none && next_positional_slot() == none &&
        t_.find_subcommand(cmd_, word) == none) {
        if (c.external_subcommands) return subcommand_word(word);
        // As before "--": like a subcommand, or where the command takes no positionals.
        if (c.first_sub != none) {
            Refusal r = unknown_subcommand(word);
            if (r.tip != Tip::None || !has_positionals()) return r;
        }
    }
    return positional(word);
}

// With infer_subcommands, the one subcommand whose name or an alias begins
// with `prefix` (the help subcommand too). When several do, none, and
// `candidates` holds the names of those help lists.
[[gnu::cold]] Index Matcher::infer_subcommand(std::string_view prefix, std::vector<std::string_view>& candidates) {
    if (prefix.empty()) return none;
    Index found = none;
    std::size_t matches = 0;
    t_.for_each_sub(cmd_, [&](Index s, const CommandNode& sub) {
        bool match = sub.name.starts_with(prefix);
        t_.for_each_alias(s, [&](const AliasNode& alias) {
            match |= alias.form == AliasForm::Name && alias.name.starts_with(prefix);
        });
        if (!match) return;
        ++matches;
        found = s;
        if (t_.listed(s)) candidates.push_back(sub.name);
    });
    if (matches == 1) {
        candidates.clear();
        return found;
    }
    return none;
}

std::optional<Refusal> Matcher::enter_subcommand(Index sub) {
    entered_ = true;
    if (t_.command(sub).role == CommandRole::HelpOfSiblings) return help_of_siblings();
    level().sub_level = static_cast<Index>(out_.levels_.size());
    level().sub_name = t_.command(sub).name;
    enter_level(sub);
    return std::nullopt;
}

// Once an argument is given, a command whose arguments conflict with its
// subcommands takes none: the word is a positional, or refused naming what
// was given.
[[gnu::cold]] std::optional<Refusal> Matcher::subcommand_after_arguments(std::string_view word) {
    if (t_.find_subcommand(cmd_, word) == none || next_positional_slot() != none) return positional(word);
    return subcommand_conflict(word);
}

// A subcommand chosen by its flag, which such a command refuses the same way.
std::optional<Refusal> Matcher::enter_flag_subcommand(Index sub) {
    if (t_.command(cmd_).args_conflicts_with_subcommands && any_given()) [[unlikely]]
        return subcommand_conflict(t_.command(sub).name);
    return enter_subcommand(sub);
}

Refusal Matcher::subcommand_conflict(std::string_view word) {
    Refusal r = refusal(Reason::SubcommandConflict);
    r.word = word;
    const Level& lv = level();
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s)
        if (slot_at(s).occurrences != 0) r.partners.push_back(slot_at(s).arg);
    return r;
}

// A word in subcommand place that names no subcommand: an external
// subcommand where the command takes those, else a refusal.
std::optional<Refusal> Matcher::subcommand_word(std::string_view word) {
    const CommandNode& c = t_.command(cmd_);
    if (c.external_subcommands && is_valid_utf8(word)) {
        Level ext;
        ext.parent_level = static_cast<Index>(out_.levels_.size() - 1);
        Index last = none;
        const KindInfo* kind = t_.settings(c).external_kind;
        for (std::size_t i = pos_; i < w_.size(); ++i) {
            std::uint64_t bits = 0;
            if (kind != nullptr) [[unlikely]]
                if (const ValueFault fault = kind->convert(w_[i], bits); fault != ValueFault::None) {
                    Refusal r = refusal(Reason::InvalidValue);
                    r.word = w_[i];
                    r.fault = fault;
                    r.tip_word = word; // the external subcommand, whose word it is
                    return r;
                }
            const auto v = static_cast<Index>(out_.values_.size());
            out_.values_.push_back({w_[i], bits, none});
            if (last == none) ext.external_first = v;
            else out_.values_[last].next = v;
            last = v;
        }
        level().sub_level = static_cast<Index>(out_.levels_.size());
        level().sub_name = word;
        out_.levels_.push_back(ext);
        pos_ = w_.size();
        return std::nullopt;
    }
    return unknown_subcommand(word);
}

// A word that names no subcommand of the current command, with the visible
// subcommand it most plausibly means (aliases and hidden ones never offered).
[[gnu::cold]] Refusal Matcher::unknown_subcommand(std::string_view word) const {
    Refusal r = refusal(Reason::UnknownSubcommand);
    r.word = word;
    Suggester names(word);
    t_.for_each_sub(cmd_, [&](Index s, const CommandNode& sub) {
        if (t_.listed(s)) names.consider(sub.name);
    });
    r.suggestion = names.best();
    if (!r.suggestion.empty()) r.tip = Tip::SimilarSubcommand;
    return r;
}

// Every word is consumed: now the commands are validated, innermost first,
// so that what the command the line ends in lacks is reported before what a
// command passed through lacks.
std::optional<Refusal> Matcher::finish() {
    // A global given on the line is every level's before any is validated;
    // the environment and defaults then fill the rest, and what holds at the
    // end is shared again.
    if (globals_) {
        complete_globals();
        Validator::share_globals(out_, false);
    }
    for (Index l = static_cast<Index>(out_.levels_.size()); l-- > 0;) {
        for (auto& [level, r] : parked_)
            if (level == l) return std::move(r);
        if (out_.levels_[l].command != none)
            if (auto e = Validator::finish_level(out_, l, program(), l == clash_level_ ? &clash_ : nullptr)) return e;
    }
    if (globals_) Validator::share_globals(out_, true);
    return std::nullopt;
}

void Matcher::enter_level(Index cmd) {
    cmd_ = cmd;
    Level lv;
    lv.command = cmd;
    lv.first_slot = static_cast<Index>(out_.slots_.size());
    const CommandNode& c = t_.command(cmd);
    lv.related = c.related;
    t_.for_each_own_arg(cmd, [&](Index a, const ArgNode&) { out_.slots_.push_back(Slot{a}); });
    // The globals inherited after the command's own (and generated) arguments:
    // every one where the command's settings may name them, else only those
    // the words give (find_slot_long, find_slot_short) and, for the level the
    // line ends in, the rest once it is read (complete_globals), so that a
    // path of many levels holds each global once where it is not needed.
    if (c.inherits_globals) [[unlikely]] {
        globals_ = true;
        hand_down_globals(cmd);
        bool needs_all = c.related || c.first_group != none || c.arg_required_else_help ||
                         t_.settings(c).infer_long_args || scope_->involved != 0;
        t_.for_each_own_arg(cmd, [&](Index, const ArgNode& a) { needs_all = needs_all || names_other_ids(a); });
        if (needs_all) {
            t_.for_each_inherited_global(cmd, [&](Index a, const ArgNode& node) {
                out_.slots_.push_back(Slot{a});
                lv.related |= node.related();
            });
        } else {
            lv.partial = true;
        }
    }
    lv.slot_count = static_cast<Index>(out_.slots_.size()) - lv.first_slot;
    out_.levels_.push_back(lv);
    positional_cursor_ = 0;
    at_ = 0;
    index_.reset();
    names_.reset();
    searched_ = 0;
    conflicts_given_ = false;
    overrides_given_ = false;
    list_slot_ = none;
    paused_list_ = none;
    run_slot_ = none;
    resumed_ = false;
    list_ended_ = false;
    follower_ = none;
    last_slot_ = none;
    mode_ = Mode::Open;
}

// The index of the level's names, once the searches have looked at more
// slots than a bound that grows with the level: until then none, and the
// total of the searches stays linear in the words and the arguments.
[[gnu::noinline]] const Matcher::NameIndex* Matcher::name_index() {
    const Level& lv = level();
    searched_ += lv.slot_count;
    if (searched_ <= 16 * static_cast<std::size_t>(lv.slot_count) + 1024) return nullptr;
    names_ = std::make_unique<NameIndex>();
    names_->longs.reserve(lv.slot_count);
    // Names and aliases of one command differ (the tree's check): one table each.
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) {
        const ArgNode& a = arg_of(s);
        if (!a.long_name.empty()) names_->longs.emplace(a.long_name, s);
        if (a.short_name != 0) names_->shorts.set(a.short_name, s);
        t_.for_each_relation(a.first_relation, [&](const RelationNode& r) {
            if (r.kind == RelationKind::Alias) names_->longs.emplace(r.id, s);
            else if (r.kind == RelationKind::ShortAlias) names_->shorts.set(r.short_name, s);
        });
    }
    return names_.get();
}

// A name, then an alias (only a command with relations has any).
Index Matcher::find_slot_long(std::string_view name) {
    const NameIndex* index = names_ ? names_.get() : name_index();
    if (index != nullptr) {
        if (const auto it = index->longs.find(name); it != index->longs.end()) return it->second;
        if (level().partial) [[unlikely]]
            if (const auto it = scope_->longs.find(name); it != scope_->longs.end()) return global_slot(it->second);
        return none;
    }
    const Level& lv = level();
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s)
        if (!arg_of(s).long_name.empty() && arg_of(s).long_name == name) return s;
    if (lv.related) return find_slot_alias(RelationKind::Alias, name);
    if (lv.partial) [[unlikely]]
        if (const auto it = scope_->longs.find(name); it != scope_->longs.end()) return global_slot(it->second);
    return none;
}

Index Matcher::find_slot_short(char32_t c) {
    // 0 stands for "no short name": a NUL in a word must not pick such an argument.
    if (c == 0) return none;
    const NameIndex* index = names_ ? names_.get() : name_index();
    Index found = none;
    if (index != nullptr) {
        found = index->shorts.get(c);
    } else {
        const Level& lv = level();
        for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count && found == none; ++s)
            if (arg_of(s).short_name == c) found = s;
        if (found == none && lv.related) return find_slot_short_alias(c);
    }
    if (found == none && level().partial) [[unlikely]]
        if (const Index e = scope_->shorts.get(c); e != none) return global_slot(e);
    return found;
}

// Entering `cmd`: the globals of the level above join the scope, and those
// the command declares an id of leave it, for the command and all below.
void Matcher::hand_down_globals(Index cmd) {
    if (!scope_) {
        scope_ = std::make_unique<GlobalScope>();
    }
    GlobalScope& g = *scope_;
    const auto leave = [&](Index e) {
        GlobalScope::Entry& entry = g.entries[e];
        if (!entry.live) return;
        entry.live = false;
        const ArgNode& a = t_.arg(entry.arg);
        if (!a.long_name.empty()) g.longs.erase(a.long_name);
        if (a.short_name != 0) g.shorts.set(a.short_name, none);
        g.ids.erase(a.id);
        g.involved -= names_other_ids(a) || a.related() ? 1 : 0;
    };
    // Called before the level of `cmd` is added: the last one is its parent's.
    if (!out_.levels_.empty()) {
        const Level& up = out_.levels_.back();
        Index s = up.first_slot;
        t_.for_each_own_arg(up.command, [&](Index a, const ArgNode& node) {
            ++s;
            if (!node.global) return;
            if (const auto it = g.ids.find(node.id); it != g.ids.end()) leave(it->second);
            const auto e = static_cast<Index>(g.entries.size());
            g.entries.push_back({a});
            g.ids.emplace(node.id, e);
            if (!node.long_name.empty()) g.longs.emplace(node.long_name, e);
            if (node.short_name != 0) g.shorts.set(node.short_name, e);
            g.involved += names_other_ids(node) || node.related() ? 1 : 0;
        });
    }
    t_.for_each_own_arg(cmd, [&](Index, const ArgNode& a) {
        if (const auto it = g.ids.find(a.id); it != g.ids.end()) leave(it->second);
    });
}

// Whether an argument's settings name other arguments by id, which then
// must have their slots in every level where it has one.
bool Matcher::names_other_ids(const ArgNode& a) const {
    if (!a.conflicts.empty()) return true;
    if (!a.extended()) return false;
    const ValueSettings& v = t_.values(a);
    return v.has_overrides() || !v.defaults_if.empty();
}

// The current level's slot of the global of scope entry `e`, made when the
// level's words first give it.
Index Matcher::global_slot(Index e) {
    GlobalScope::Entry& entry = scope_->entries[e];
    const auto here = static_cast<Index>(out_.levels_.size() - 1);
    if (entry.copy_level == here) return entry.copy;
    Level& lv = level();
    entry.copy_level = here;
    entry.copy = static_cast<Index>(out_.slots_.size()); // the level's slots end the list
    out_.slots_.push_back(Slot{entry.arg});
    ++lv.slot_count;
    if (names_) {
        const ArgNode& a = t_.arg(entry.arg);
        if (!a.long_name.empty()) names_->longs.emplace(a.long_name, entry.copy);
        if (a.short_name != 0) names_->shorts.set(a.short_name, entry.copy);
    }
    return entry.copy;
}

// The level the line ends in holds every global it inherits, as its
// validation and its reads need them.
void Matcher::complete_globals() {
    Index l = static_cast<Index>(out_.levels_.size() - 1);
    if (out_.levels_[l].command == none) l = out_.levels_[l].parent_level;
    Level& lv = out_.levels_[l];
    if (!lv.partial) return;
    lv.partial = false;
    t_.for_each_inherited_global(lv.command, [&](Index a, const ArgNode& node) {
        if (const auto it = scope_->ids.find(node.id); it != scope_->ids.end()) {
            const GlobalScope::Entry& entry = scope_->entries[it->second];
            if (entry.arg == a && entry.copy_level == l) return;
        }
        out_.slots_.push_back(Slot{a});
        ++lv.slot_count;
    });
}

Index Matcher::find_slot_alias(RelationKind kind, std::string_view name) {
    const Level& lv = level();
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) {
        bool found = false;
        t_.for_each_relation(arg_of(s).first_relation, [&](const RelationNode& r) { found |= r.kind == kind && r.id == name; });
        if (found) return s;
    }
    return none;
}

Index Matcher::find_slot_short_alias(char32_t c) {
    const Level& lv = level();
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) {
        bool found = false;
        t_.for_each_relation(arg_of(s).first_relation,
                             [&](const RelationNode& r) { found |= r.kind == RelationKind::ShortAlias && r.short_name == c; });
        if (found) return s;
    }
    return none;
}

// With infer_long_args, the one argument whose long name or long alias
// begins with `prefix`, hidden ones included. When several do, none, and
// `candidates` holds the names of those help shows (each argument once).
[[gnu::cold]] Index Matcher::infer_slot_long(std::string_view prefix, std::vector<std::string_view>& candidates) {
    const Level& lv = level();
    Index found = none;
    std::size_t matches = 0;
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s) {
        const ArgNode& a = arg_of(s);
        std::string_view name;
        if (!a.long_name.empty() && a.long_name.starts_with(prefix)) name = a.long_name;
        t_.for_each_relation(a.first_relation, [&](const RelationNode& r) {
            if (name.empty() && r.kind == RelationKind::Alias && r.id.starts_with(prefix)) name = r.id;
        });
        if (name.empty()) continue;
        ++matches;
        found = s;
        if (!a.hidden) candidates.push_back(name);
    }
    if (matches == 1) {
        candidates.clear();
        return found;
    }
    return none;
}

// A positional none of whose words was given yet, in a group that takes
// one which a named member (an option or a flag) has satisfied, with a
// positional after it: the word is that one's (`cmd --url u dest`). Given
// beside a positional of its group, or with none after it, it keeps the word,
// and the conflict is refused.
[[gnu::noinline]] bool Matcher::passed_over(Index s) {
    if (slot_at(s).occurrences != 0 || t_.relation_ops() == nullptr) return false;
    const Level& lv = level();
    bool later = false;
    for (Index o = s + 1; o < lv.first_slot + lv.slot_count && !later; ++o) later = arg_of(o).positional();
    if (!later) return false;
    const LevelIndex& x = level_index();
    for (Index k : x.groups_of(s))
        if (!t_.group(x.group_node(k)).multiple && x.given_named()[k] != 0) return true;
    return false;
}

Index Matcher::next_positional_slot() {
    const Level& lv = level();
    const bool grouped = t_.command(cmd_).first_group != none;
    for (Index k = positional_cursor_; k < lv.slot_count; ++k) {
        const Index s = lv.first_slot + k;
        if (arg_of(s).positional()) {
            // Passed over for good: its group stays satisfied.
            if (grouped && passed_over(s)) [[unlikely]] {
                positional_cursor_ = k + 1;
                continue;
            }
            positional_cursor_ = k; // slots before k hold no positional still open
            // One that only "--" reaches (the final one) takes nothing before it.
            if (mode_ != Mode::OptionsEnded && last_positional(s)) [[unlikely]]
                return none;
            return s;
        }
    }
    positional_cursor_ = lv.slot_count;
    return none;
}

// With allow_missing_positional: where `s` is the second-to-last positional
// and its word the line's last, or one an option follows, that word is the
// last positional's (the cursor then stands on it).
Index Matcher::missing_positional(Index s) {
    if (mode_ == Mode::OptionsEnded) return s;
    const bool alone = pos_ >= w_.size() || (w_[pos_] != "--" && option_like(w_[pos_]));
    if (!alone) return s;
    const Level& lv = level();
    Index next = none;
    for (Index o = s + 1; o < lv.first_slot + lv.slot_count; ++o) {
        if (!arg_of(o).positional()) continue;
        if (next != none) return s; // not the second-to-last
        next = o;
    }
    if (next == none || last_positional(next)) return s;
    positional_cursor_ = next - lv.first_slot;
    return next;
}

// Whether slot `s` is a positional that only "--" reaches.
bool Matcher::last_positional(Index s) { return arg_of(s).extended() && t_.values(arg_of(s)).last; }

// After "--", every word goes to the positional that only "--" reaches,
// where the command has one (its final positional): the positionals before
// it, and a list that has begun, take no more.
void Matcher::to_last_positional() {
    const Level& lv = level();
    for (Index k = lv.slot_count; k-- > positional_cursor_;) {
        const Index s = lv.first_slot + k;
        if (!arg_of(s).positional()) continue;
        if (!last_positional(s) && !t_.settings(t_.command(cmd_)).allow_missing_positional) return;
        if (k < positional_cursor_ || (k == positional_cursor_ && list_slot_ == s)) return; // at it already
        positional_cursor_ = k;
        list_slot_ = paused_list_ = follower_ = none;
        last_slot_ = s;
        return;
    }
}

// The positional after list `s`, which the check allows only as the last,
// required one; none when there is none or a terminator ends the list.
Index Matcher::list_follower(Index s) {
    if (arg_of(s).extended() && !t_.values(arg_of(s)).terminator.empty()) return none;
    const Level& lv = level();
    for (Index o = s + 1; o < lv.first_slot + lv.slot_count; ++o)
        if (arg_of(o).positional()) return last_positional(o) ? none : o;
    return none;
}

// Whether the current command declares any positional, filled or not.
bool Matcher::has_positionals() {
    const Level& lv = level();
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s)
        if (arg_of(s).positional()) return true;
    return false;
}

// Whether `word` is a name of a subcommand of the current command that help
// shows: a name or alias not hidden.
[[gnu::cold]] bool Matcher::names_visible_subcommand(std::string_view word) {
    bool found = false;
    t_.for_each_sub(cmd_, [&](Index s, const CommandNode& sub) {
        if (!t_.listed(s)) return;
        found |= sub.name == word;
        t_.for_each_alias(s, [&](const AliasNode& alias) {
            found |= !alias.hidden && alias.form == AliasForm::Name && alias.name == word;
        });
    });
    return found;
}

// An unknown "--name" that a subcommand named later on the line takes, or
// nearly: given too early.
[[gnu::cold]] void Matcher::tip_subcommand_argument(Refusal& r, std::string_view name) {
    Index sub = none;
    for (std::size_t i = pos_; i < w_.size() && sub == none && w_[i] != "--"; ++i)
        sub = t_.find_subcommand(cmd_, w_[i]);
    if (sub == none) return;
    Suggester names(name);
    std::string_view exact;
    t_.for_each_arg(sub, [&](Index, const ArgNode& a) {
        if (a.hidden || a.long_name.empty()) return;
        if (a.long_name == name) exact = a.long_name;
        names.consider(a.long_name);
    });
    // Spelled right is the likeliest case; a suggestion never offers the word itself.
    r.suggestion = !exact.empty() ? exact : names.best();
    if (r.suggestion.empty()) return;
    r.tip = Tip::SubcommandArgument;
    r.tip_word = t_.command(sub).name;
}

// Whether the positional `s` takes words starting with '-' as values.
bool Matcher::hyphen_value(Index s) { return arg_of(s).extended() && t_.values(arg_of(s)).allow_hyphen; }

// "-5" where the open positional takes numbers is that positional's value,
// unless a short option is named by the digit.
bool Matcher::negative_positional(std::string_view word) {
    if (!looks_like_negative_number(word) || find_slot_short(word[1]) != none) return false;
    const Index s = list_slot_ != none ? list_slot_ : next_positional_slot();
    return s != none && arg_of(s).kind->negative_numbers;
}

// Overriding holds both ways: an earlier occurrence of an argument that
// this one overrides, or that overrides this one, is discarded, as if never
// given (so that a default fills it in).
[[gnu::noinline]] void Matcher::apply_overrides(Index s) {
    const ArgNode& a = arg_of(s);
    const ValueSettings& mine = t_.values(a);
    overrides_given_ |= mine.has_overrides();
    // A walk over the level while the walks cost little beside its size;
    // then the index, which lists each argument's overrides both ways.
    const Level& lv = level();
    searched_ += index_ ? 0 : lv.slot_count;
    if ((!index_ && searched_ <= 16 * static_cast<std::size_t>(lv.slot_count) + 1024) || t_.relation_ops() == nullptr) {
        for (Index o = lv.first_slot; o < lv.first_slot + lv.slot_count; ++o) {
            if (o == s || slot_at(o).occurrences == 0) continue;
            const ArgNode& other = arg_of(o);
            // An argument without value settings names no overrides.
            if (!mine.overridden_by(other.id) && !(other.extended() && t_.values(other).overridden_by(a.id))) continue;
            Slot& gone = slot_at(o);
            gone.occurrences = 0;
            gone.first = gone.last = none;
            if (index_) index_->given(o, -1);
        }
        return;
    }
    for (Index o : level_index().overrides_of(s)) {
        Slot& gone = slot_at(o);
        if (gone.occurrences == 0) continue;
        gone.occurrences = 0;
        gone.first = gone.last = none;
        index_->given(o, -1);
    }
}

// The current level's index, made at its first use.
LevelIndex& Matcher::level_index() {
    return t_.relation_ops()->level_index(out_, static_cast<Index>(out_.levels_.size() - 1), index_);
}

std::optional<Refusal> Matcher::occur(Index s) {
    Slot& slot = slot_at(s);
    const ArgNode& a = arg_of(s);
    // A name takes an index of its own; a positional's word is its value's.
    at_ += !a.positional();
    if (run_slot_ != none && !a.positional()) [[unlikely]]
        end_run();
    if (slot.occurrences != 0 && a.action != Action::Append && a.action != Action::Count && !a.positional()) {
        // Refused once this occurrence has taken its values: a fault in
        // them is what the user is told first, as clap tells it.
        if (!t_.command(cmd_).args_override_self && !a.negatable && !(a.extended() && t_.values(a).overridden_by(a.id))) {
            repeated_ = s;
            return std::nullopt;
        }
        // The later occurrence replaces the earlier one's values.
        slot.first = slot.last = none;
    }
    if (slot.occurrences != 0) {
        // Counted up to the largest count there is, never round to none.
        slot.occurrences += slot.occurrences != UINT32_MAX;
        return std::nullopt;
    }
    slot.occurrences = 1;
    slot.seen = at_ + a.positional();
    if (index_) index_->given(s, 1);
    // Overrides may apply when this argument names some, or one given
    // before did: a command without them looks at none.
    if ((a.extended() && t_.values(a).has_overrides()) || overrides_given_) [[unlikely]]
        t_.value_ops()->apply_overrides(*this, s); // overrides are value settings
    // Conflicts hold both ways, and only between arguments given explicitly.
    // They are refused as soon as both sides are given. A level without
    // relations looks only once an argument that lists some was given.
    const Level& lv = level();
    conflicts_given_ |= !a.conflicts.empty();
    if (!lv.related && !conflicts_given_) return std::nullopt;
    // A conflict is found here, where both sides are at hand, and refused
    // once every word is read (as clap judges conflicts): a fault a later
    // word makes is what the user is told first.
    if (clash_) return std::nullopt;
    std::optional<Refusal> clash;
    if (t_.relation_ops() != nullptr) {
        clash = t_.relation_ops()->conflict_on(out_, static_cast<Index>(out_.levels_.size() - 1), s, program(), index_);
    } else {
        for (Index o = lv.first_slot; o < lv.first_slot + lv.slot_count && !clash; ++o) {
            if (o == s || slot_at(o).occurrences == 0) continue;
            const ArgNode& other = arg_of(o);
            bool clashes = false;
            for (std::string_view id : a.conflicts) clashes |= id == other.id;
            for (std::string_view id : other.conflicts) clashes |= id == a.id;
            if (clashes) {
                clash = about_arg(Reason::Conflict, s);
                clash->other = slot_at(o).arg;
            }
        }
    }
    if (clash) {
        clash_ = std::move(clash);
        clash_level_ = static_cast<Index>(out_.levels_.size() - 1);
    }
    return std::nullopt;
}


// Inlined: it is the tail of every value's path. Each value takes the next index.
[[gnu::always_inline]] inline void Matcher::push_value(Index s, std::string_view word, std::uint64_t bits) {
    push_at(s, word, bits, ++at_);
}
[[gnu::always_inline]] inline void Matcher::push_at(Index s, std::string_view word, std::uint64_t bits, Index at) {
    detail::append_value(out_.values_, slot_at(s), word, bits, at);
}

std::optional<Refusal> Matcher::add_value(Index s, std::string_view word) {
    const ArgNode& a = arg_of(s);
    if (a.extended()) [[unlikely]]
        return t_.value_ops()->add_value(*this, s, word);
    std::uint64_t bits = 0;
    const ValueFault fault = a.kind->convert(word, bits);
    if (fault != ValueFault::None) {
        Refusal r = about_arg(Reason::InvalidValue, s);
        r.word = word;
        r.fault = fault;
        return r;
    }
    push_value(s, word, bits);
    return std::nullopt;
}



// A flag that reads false when given holds that value (its absence reads
// true, a default filled in by validation).
[[gnu::noinline]] void Matcher::flag_given(Index s) {
    if (arg_of(s).action == Action::SetFalse && slot_at(s).first == none) push_at(s, "false", 0, slot_at(s).seen);
}

// A value of an argument with settings of its own: split at its delimiter,
// each piece held to its range and possible values. Each piece takes an
// index of its own, next to the word's others: one occurrence.
[[gnu::noinline]] std::optional<Refusal> Matcher::add_extended(Index s, std::string_view word) {
    const char delimiter = t_.values(arg_of(s)).delimiter;
    for (std::size_t at = 0;;) {
        const std::size_t cut = delimiter != 0 ? word.find(delimiter, at) : std::string_view::npos;
        const std::string_view piece = word.substr(at, cut - at);
        std::uint64_t bits = 0;
        if (auto e = refuse_value(t_, slot_at(s).arg, cmd_, program(), piece, bits)) return e;
        push_value(s, piece, bits);
        if (cut == std::string_view::npos) return std::nullopt;
        at = cut + 1;
    }
}

// The value of an option given without '=': the next word, unless that is
// missing or looks like an option (a value that begins with '-' can still be
// given as --name=-value). A kind that takes negative numbers takes "-5".
std::optional<Refusal> Matcher::take_option_value(Index s) {
    const ArgNode& a = arg_of(s);
    if (a.extended()) [[unlikely]]
        return t_.value_ops()->take_values(*this, s);
    open_occurrence_ = true;
    const bool has_next = pos_ < w_.size();
    const std::string_view next = has_next ? w_[pos_] : std::string_view();
    const bool is_value =
        has_next && (!option_like(next) || (a.kind->negative_numbers && looks_like_negative_number(next)));
    if (!is_value) return missing_value(s);
    ++pos_;
    if (auto e = add_value(s, next)) return e;
    if (a.one_or_more) {
        const bool names_end = t_.command(cmd_).subcommand_precedence_over_arg;
        while (pos_ < w_.size() && !option_like(w_[pos_])) {
            if (names_end && t_.find_subcommand(cmd_, w_[pos_]) != none) break;
            if (auto e = add_value(s, w_[pos_++])) return e;
        }
    }
    return std::nullopt;
}

// The values of an option with a count of its own: words are taken while
// they look like values and the maximum is not reached; what follows is
// matched as usual. Then the count is checked.
std::optional<Refusal> Matcher::take_values(Index s) {
    const ArgNode& a = arg_of(s);
    const ValueSettings& v = t_.values(a);
    const ValueCount n = t_.arity(a);
    std::size_t taken = 0;
    if (v.require_equals) {
        // Nothing after a bare occurrence is its value.
        if (n.min > 0) return about_arg(Reason::NoEquals, s);
    } else {
        open_occurrence_ = true;
        while (!n.reached(taken) && pos_ < w_.size()) {
            const std::string_view next = w_[pos_];
            if (!v.terminator.empty() && next == v.terminator) {
                ++pos_;
                break;
            }
            if (!v.allow_hyphen && option_like(next) && !(a.kind->negative_numbers && looks_like_negative_number(next)))
                break;
            // Hyphen values or not, "--" ends a list that has begun, and then
            // ends options as it always does.
            if (taken != 0 && next == "--") break;
            ++pos_;
            ++taken;
            if (auto e = add_value(s, next)) return e;
        }
    }
    // Bare, with a minimum of none: the value(s) such an occurrence stands for.
    if (taken == 0 && v.has_default_missing && n.min == 0) {
        for (std::string_view text : v.missing_defaults())
            if (auto e = add_value(s, text)) return e;
        return std::nullopt;
    }
    return check_count(s, taken);
}

// An option left without its value. The word after it is read on first,
// as clap reads it: when that word is refused before it gives anything
// (refused_first), it is what the user is told of. Reading on stops at one word, so a run of such options costs no
// depth.
std::optional<Refusal> Matcher::missing_value(Index s) {
    Refusal r = about_arg(Reason::MissingValue, s);
    if (reading_on_ || pos_ >= w_.size()) return r;
    reading_on_ = true;
    // "--" is read past, as the next word is after a refusal pending.
    const Mode before = mode_;
    std::string_view read = w_[pos_++];
    Index at_before = at_;
    std::optional<Refusal> next = word(read);
    if (!next && before <= Mode::ListOpen && mode_ == Mode::OptionsEnded && read == "--" && pos_ < w_.size()) {
        read = w_[pos_++];
        at_before = at_;
        next = word(read);
    }
    reading_on_ = false;
    if (next && refused_first(*next, read, at_before)) return next;
    return r;
}

// The count of one occurrence's values against what the argument takes.
std::optional<Refusal> Matcher::check_count(Index s, std::size_t given) {
    const ValueCount n = t_.arity(arg_of(s));
    if (n.holds(given)) return std::nullopt;
    if (given == 0) return missing_value(s);
    Refusal r = about_arg(n.fixed() ? Reason::WrongValueCount : Reason::TooFewValues, s);
    r.given = given;
    return r;
}

// An attached value ("--name=value", "-nvalue"): one value, which must be
// enough for the argument.
std::optional<Refusal> Matcher::add_checked(Index s, std::string_view word) {
    if (auto e = add_value(s, word)) return e;
    if (arg_of(s).extended()) [[unlikely]]
        return t_.value_ops()->check_count(*this, s, 1);
    return std::nullopt;
}


// The subcommand whose long flag is `name`, or, with infer_subcommands, the
// one whose long flag alone begins with it.
Index Matcher::flag_subcommand(std::string_view name) {
    const Index exact = t_.find_flag_subcommand(cmd_, 0, name);
    if (exact != none || !t_.settings(t_.command(cmd_)).infer_subcommands) return exact;
    Index found = none;
    std::size_t matches = 0;
    t_.for_each_sub(cmd_, [&](Index s, const CommandNode& sub) {
        bool match = !t_.settings(sub).long_flag.empty() && t_.settings(sub).long_flag.starts_with(name);
        t_.for_each_alias(s, [&](const AliasNode& alias) {
            match |= alias.form == AliasForm::LongFlag && alias.name.starts_with(name);
        });
        if (!match) return;
        ++matches;
        found = s;
    });
    return matches == 1 ? found : none;
}

bool Matcher::any_given() {
    const Level& lv = level();
    for (Index s = lv.first_slot; s < lv.first_slot + lv.slot_count; ++s)
        if (slot_at(s).occurrences != 0) return true;
    return false;
}

// A help or version argument: the match ends with the command's answer.
// Help and version by their long name (or always, for HelpLong) ask for the
// long form.
[[gnu::cold]] std::optional<Refusal> Matcher::answer(Index s, bool by_long) {
    if (run_slot_ != none) end_run(); // the help is given, as any argument, once the run is taken up
    const Action action = arg_of(s).action;
    Refusal r = refusal(action == Action::Version ? Reason::VersionRequested : Reason::HelpRequested);
    r.long_form = action == Action::HelpLong || (action != Action::HelpShort && by_long);
    return r;
}

std::optional<Refusal> Matcher::long_option(std::string_view word, const Lexeme& lexeme) {
    const std::string_view name = lexeme.name;
    Index s = name.empty() ? none : find_slot_long(name);
    // "--no-name" of a negatable flag "--name" (no argument has that name:
    // the tree's check).
    if (s == none && name.size() > 3 && name.starts_with("no-")) [[unlikely]]
        if (const Index f = find_slot_long(name.substr(3)); f != none && arg_of(f).negatable)
            return negation(f, lexeme);
    // Not a name of the command's: a prefix of one, then a subcommand
    // chosen as a flag (by a prefix too, where subcommands are inferred).
    if (s == none && !name.empty()) {
        std::vector<std::string_view> candidates;
        if (t_.settings(t_.command(cmd_)).infer_long_args) s = infer_slot_long(name, candidates);
        if (s == none && !lexeme.has_value)
            if (const Index sub = flag_subcommand(name); sub != none) return enter_flag_subcommand(sub);
        if (s == none && candidates.size() > 1) {
            // A prefix of several: they are what was meant.
            Refusal r = unexpected(!lexeme.has_value ? word : word.substr(0, name.size() + 2));
            r.tip = Tip::SimilarArguments;
            r.candidates = std::move(candidates);
            return r;
        }
    }
    if (s == none) {
        if (const Index p = next_positional_slot(); p != none && hyphen_value(p)) return positional(word);
        // "--name=value" is reported as "--name", and "--=x" as "--", as clap reports them.
        Refusal r = unexpected(!lexeme.has_value ? word : word.substr(0, name.size() + 2));
        r.unknown_long = true;
        // Every name the command takes is a candidate, the globals it holds
        // no slot of too.
        if (level().partial) [[unlikely]]
            complete_globals();
        Suggester names(name);
        const Level& lv = level();
        for (Index o = lv.first_slot; o < lv.first_slot + lv.slot_count; ++o)
            if (!arg_of(o).hidden && !arg_of(o).long_name.empty()) names.consider(arg_of(o).long_name);
        r.suggestion = names.best();
        if (!r.suggestion.empty()) r.tip = Tip::SimilarArgument;
        else if (!name.empty()) tip_subcommand_argument(r, name);
        if (r.tip == Tip::None) tip_dash_dash(r, word);
        return r;
    }
    const ArgNode& a = arg_of(s);
    // "--help=x" asks for nothing: it is no argument of the command.
    if (a.informational()) return lexeme.has_value ? unexpected(word.substr(0, name.size() + 2)) : answer(s, true);
    if (auto e = occur(s)) return e;
    if (!a.takes_value()) {
        if (a.extended() && bool_valued(s)) [[unlikely]]
            return flag_value(s, lexeme.has_value, lexeme.value);
        if (lexeme.has_value) return value_for_flag(s, lexeme.value);
        // A flag given again, which takes no value, is refused at once.
        if (repeated_ == s) [[unlikely]]
            return about_arg(Reason::Repeated, s);
        if (a.extended()) [[unlikely]]
            t_.value_ops()->flag_given(*this, s);
        return std::nullopt;
    }
    if (lexeme.has_value) return add_checked(s, lexeme.value);
    return take_option_value(s);
}

// "--no-name": the flag is given, and false; a later "--name" makes it true
// again, as a later negation makes it false (occur replaces the values).
[[gnu::cold]] std::optional<Refusal> Matcher::negation(Index s, const Lexeme& lexeme) {
    if (lexeme.has_value) return value_for_flag(s, lexeme.value);
    if (auto e = occur(s)) return e;
    Slot& slot = slot_at(s);
    slot.first = slot.last = none;
    push_at(s, "false", 0, slot.seen); // a flag's value is counted as the flag
    return std::nullopt;
}

// A flag that may take a value (num_args(0, 1)): "--flag=false", or a
// following "true" or "false", sets it so; else it is given, as any flag.
bool Matcher::bool_valued(Index s) {
    const ArgNode& a = arg_of(s);
    return a.action == Action::SetTrue && t_.values(a).counted && t_.values(a).count.max >= 1;
}

std::optional<Refusal> Matcher::flag_value(Index s, bool attached, std::string_view value) {
    if (!attached) {
        if (pos_ >= w_.size() || (w_[pos_] != "true" && w_[pos_] != "false")) return std::nullopt;
        value = w_[pos_++];
    }
    if (value != "true" && value != "false") {
        Refusal r = about_arg(Reason::InvalidValue, s);
        r.word = value;
        r.fault = ValueFault::NotBoolean;
        return r;
    }
    // A flag's value is counted as the flag itself.
    push_at(s, value, value == "true" ? 1 : 0, slot_at(s).seen);
    return std::nullopt;
}

// The letter at letters[i] of the cluster `word` names nothing.
[[gnu::cold]] Refusal Matcher::unknown_short(std::string_view word, std::size_t i, ShortLetter letter) {
    Refusal r = unexpected(word);
    // Shown as "-x"; anything else, bytes that are no UTF-8 too, as the whole word.
    if (letter.len != 0 && shown_as_typed(letter.c)) r.letter = letter.c;
    // The tip names what the refusal names: "-5" of "-5.5".
    if (i == 0) tip_dash_dash(r, r.letter != 0 ? word.substr(0, 1 + letter.len) : word);
    return r;
}

std::optional<Refusal> Matcher::short_cluster(std::string_view word, const Lexeme& lexeme) {
    const std::string_view letters = lexeme.name;
    // Where a positional that takes hyphen words is next, a cluster that is
    // not all known shorts is its value, whole (up to a short that takes
    // a value, whose value the rest would be).
    if (const Index p = next_positional_slot(); p != none && hyphen_value(p)) [[unlikely]] {
        for (std::size_t i = 0; i < letters.size();) {
            const auto [ch, len] = short_letter(letters, i);
            const Index s = find_slot_short(ch); // none for bytes that are no UTF-8, read as 0
            if (s == none) return positional(word);
            if (arg_of(s).takes_value()) break;
            i += len;
        }
    }
    // A short name is a character, of one byte or several.
    for (std::size_t i = 0, len = 1; i < letters.size(); i += len) {
        const ShortLetter at = short_letter(letters, i);
        const char32_t ch = at.c;
        len = at.len;
        const Index s = find_slot_short(ch);
        if (s == none && ch != 0) {
            // A subcommand chosen as a flag: the letters after it are its own.
            if (const Index sub = t_.find_flag_subcommand(cmd_, ch, {}); sub != none) {
                if (auto e = enter_flag_subcommand(sub)) return e;
                continue;
            }
        }
        if (s == none) return unknown_short(word, i, at);
        const ArgNode& a = arg_of(s);
        const std::size_t next = i + len; // where the cluster goes on after this letter
        if (a.informational()) return answer(s, false);
        if (auto e = occur(s)) return e;
        if (!a.takes_value()) {
            if (a.extended() && bool_valued(s)) [[unlikely]] {
                const bool attached = next < letters.size() && letters[next] == '=';
                if (attached || next == letters.size()) return flag_value(s, attached, attached ? letters.substr(next + 1) : "");
            }
            // The flag is given before what follows it in the cluster is read.
            if (repeated_ == s) [[unlikely]]
                return about_arg(Reason::Repeated, s);
            if (next < letters.size() && letters[next] == '=') return value_for_flag(s, letters.substr(next + 1));
            if (a.extended()) [[unlikely]]
                t_.value_ops()->flag_given(*this, s);
            continue;
        }
        std::string_view rest = letters.substr(next);
        if (!rest.empty() && rest[0] == '=') return add_checked(s, rest.substr(1));
        // Without '=', a value that may be left out is; the letters after
        // are more flags.
        if (a.extended() && t_.values(a).require_equals) [[unlikely]] {
            if (auto e = t_.value_ops()->take_values(*this, s)) return e;
            continue;
        }
        if (!rest.empty()) return add_checked(s, rest);
        return take_option_value(s);
    }
    return std::nullopt;
}

// What one run of a positional's words takes. An appending positional of
// one value at a time takes every word, each one more occurrence.
ValueCount Matcher::run_arity(const ArgNode& a) {
    ValueCount n = t_.arity(a);
    if (a.action == Action::Append && (!t_.values(a).counted || n.max <= 1)) n.max = open_count;
    return n;
}

// A named argument given ends the run: its count, if wrong, is what the
// word is refused for.
void Matcher::end_run() {
    const Index s = std::exchange(run_slot_, none);
    if (!run_fault_) run_fault_ = run_count(s);
}

std::optional<Refusal> Matcher::run_count(Index s) {
    const ValueCount n = run_arity(arg_of(s));
    const std::size_t given = slot_at(s).occurrences - run_from_;
    if (n.holds(given)) {
        if (std::exchange(resumed_, false)) return about_arg(Reason::Repeated, s);
        return std::nullopt;
    }
    resumed_ = false;
    Refusal r = about_arg(n.fixed() ? Reason::WrongValueCount : Reason::TooFewValues, s);
    r.given = given;
    return r;
}

// An option ends a positional list of one occurrence: the words after it
// go to the next positional. A list that appends is taken up again, each
// run of words another occurrence. Either way, a subcommand's name may
// follow the option.
void Matcher::pause_list() {
    if (list_slot_ == none || mode_ != Mode::ListOpen) return;
    list_ended_ = true;
    if (arg_of(list_slot_).action == Action::Append) return;
    paused_list_ = list_slot_;
    list_slot_ = none;
}

std::optional<Refusal> Matcher::positional(std::string_view word) {
    list_ended_ = false;
    Index s = list_slot_;
    if (s == none) {
        s = next_positional_slot();
        // Past the last positional, a word for a list an option ended is
        // that list given again: its words are a run of their own, refused
        // when the run ends (run_count), as clap refuses them.
        if (s == none && paused_list_ != none) {
            s = list_slot_ = std::exchange(paused_list_, none);
            run_slot_ = s;
            run_from_ = slot_at(s).occurrences;
            resumed_ = true;
        } else {
            // Every word after "--" is the last positional's: one more is it given again.
            if (s == none && last_slot_ != none) [[unlikely]]
                return about_arg(Reason::Repeated, last_slot_);
            if (s == none) {
                Refusal r = unexpected(word);
                if (mode_ == Mode::OptionsEnded && names_visible_subcommand(word)) {
                    r.tip = Tip::SubcommandAfterDashDash;
                    r.tip_word = word;
                }
                return r;
            }
            if (t_.settings(t_.command(cmd_)).allow_missing_positional) [[unlikely]]
                s = missing_positional(s);
            ++positional_cursor_;
            follower_ = t_.many(arg_of(s)) ? list_follower(s) : none;
        }
    }
    // A list with a positional after it leaves that one the last word: the
    // word that no value follows, or an option does ("--" aside).
    if (follower_ != none) [[unlikely]] {
        const bool last = pos_ >= w_.size() || (mode_ != Mode::OptionsEnded && w_[pos_] != "--" && option_like(w_[pos_]));
        if (last) {
            list_slot_ = none;
            if (mode_ == Mode::ListOpen || mode_ == Mode::HyphenList) mode_ = Mode::Open;
            s = follower_;
            positional_cursor_ = s - level().first_slot + 1;
            follower_ = none;
        }
    }
    const ArgNode& a = arg_of(s);
    if (a.extended() && !t_.values(a).terminator.empty() && word == t_.values(a).terminator) [[unlikely]] {
        // The list ends here (the cursor is past it): the next word fills
        // the next positional.
        list_slot_ = none;
        if (mode_ == Mode::ListOpen || mode_ == Mode::HyphenList) mode_ = Mode::Open;
        return std::nullopt;
    }
    if (auto e = occur(s)) return e;
    if (a.extended()) [[unlikely]] {
        // A positional with a count of its own: a fixed count ends it, a
        // range keeps collecting and refuses the value beyond it.
        const ValueCount n = run_arity(a);
        if (run_slot_ != s) {
            run_slot_ = s;
            run_from_ = slot_at(s).occurrences - 1;
        }
        const std::uint32_t run = slot_at(s).occurrences - run_from_;
        // A fixed count of several takes the words that follow too: the
        // count is checked once they end, as clap checks it.
        const bool collects = n.fixed() && n.max > 1;
        if (!collects && n.exceeded(run)) return value_for_flag(s, word);
        if (auto e = add_value(s, word)) return e;
        if (!collects && n.fixed() && n.reached(run)) {
            list_slot_ = none;
            if (mode_ == Mode::ListOpen || mode_ == Mode::HyphenList) mode_ = Mode::Open;
        } else if (a.trailing) {
            list_slot_ = s;
            mode_ = Mode::HyphenList; // every word, held to the argument's settings
        } else if (n.max > 1) {
            list_slot_ = s;
            if (mode_ == Mode::Open || mode_ == Mode::ListOpen) mode_ = t_.values(a).allow_hyphen ? Mode::HyphenList : Mode::ListOpen;
        }
        return std::nullopt;
    }
    if (auto e = add_value(s, word)) return e;
    if (a.trailing) {
        list_slot_ = s;
        mode_ = Mode::Trailing;
    } else if (t_.many(a)) {
        list_slot_ = s;
        if (mode_ == Mode::Open) mode_ = Mode::ListOpen;
    }
    return std::nullopt;
}

// The generated `help` subcommand: the words after it name a path of
// subcommands, from the command it belongs to, whose help is shown.
[[gnu::cold]] std::optional<Refusal> Matcher::help_of_siblings() {
    Index target = cmd_;
    for (std::size_t i = pos_; i < w_.size(); ++i) {
        const Index sub = t_.find_subcommand(target, w_[i]);
        if (sub == none) {
            cmd_ = target;
            return unknown_subcommand(w_[i]);
        }
        if (t_.command(sub).role == CommandRole::HelpOfSiblings) {
            // It takes no subcommands: `help help` is its own help.
            cmd_ = target;
            if (i + 1 == w_.size()) {
                cmd_ = sub;
                return refusal(Reason::HelpRequested);
            }
            Refusal r = refusal(Reason::UnknownSubcommand);
            r.word = w_[i + 1];
            return r;
        }
        target = sub;
    }
    cmd_ = target;
    Refusal r = refusal(Reason::HelpRequested);
    r.long_form = true;
    return r;
}

// The common path into a match: the one word loop (common_read.hpp) builds
// the levels, slots and values the full matcher would build for the line,
// each index and count as it counts them, and fills in the defaults as
// validation does.
struct detail::CommonWriter {
    using Handle = Index; // a command's part: its level
    Matches& m;
    const Tree& t;
    Index level = 0;
    Index at = 0; // clap's index of the level's last name or value, its command's name 0

    void push_level(Index cmd) {
        detail::Level lv;
        lv.command = cmd;
        lv.first_slot = static_cast<Index>(m.slots_.size());
        lv.related = t.command(cmd).related;
        t.for_each_own_arg(cmd, [&](Index a, const ArgNode&) { m.slots_.push_back(Slot{a}); });
        lv.slot_count = static_cast<Index>(m.slots_.size()) - lv.first_slot;
        m.levels_.push_back(lv);
        at = 0;
    }
    Slot& slot(Index part, Index j) { return m.slots_[m.levels_[part].first_slot + j]; }

    Handle here() const noexcept { return level; }
    bool enter(const fast::Layout&, Index child) {
        const auto next = static_cast<Index>(m.levels_.size());
        m.levels_[level].sub_level = next;
        m.levels_[level].sub_name = t.command(child).name;
        push_level(child);
        level = next;
        return true;
    }
    void occur(Index j, bool positional) {
        Slot& s = slot(level, j);
        // A name takes an index of its own; a positional's word is its value's.
        at += !positional;
        if (s.occurrences != 0) {
            s.occurrences += s.occurrences != UINT32_MAX;
            return;
        }
        s.occurrences = 1;
        s.seen = at + positional;
    }
    void value(Index j, std::string_view text, std::uint64_t bits) {
        detail::append_value(m.values_, slot(level, j), text, bits, ++at);
    }
    void reserve(Index, std::size_t) const noexcept {}
    // A flag's value is whether it occurred, which its slot holds.
    void flag(Handle, const fast::Command&, Index, bool) const noexcept {}
    void fill(Handle part, const fast::Command&, Index j, const fast::Default& d) {
        detail::append_value(m.values_, slot(part, j), d.text, d.bits);
    }
    std::uint64_t fresh(Index) const noexcept { return 0; }

    // Reads `words` into `m` over `layout`; false when the line needs the
    // full matcher, `m` then emptied for it.
    static bool read(const Tree& tree, const fast::Layout& layout, Words words, Matches& m) {
        // A root the common path never takes costs its lines nothing here.
        if (!layout.commands[0].common) return false;
        m.levels_.reserve(4);
        m.slots_.reserve(32);
        m.values_.reserve(words.size() + 16);
        CommonWriter w{m, tree};
        w.push_level(0);
        if (fast::detail::read_common(layout, w, words)) return true;
        m.levels_.clear();
        m.slots_.clear();
        m.values_.clear();
        return false;
    }
};

namespace {

// Both public forms: the environment `env`, or the process's when null.
// With `files`, a root that takes argument files has them read first,
// which then comes back here without.
Expected<Matches, Refusal> match_in(const Tree& tree, Words words, const Environment* env,
                                    std::pmr::memory_resource* memory, bool files = true, bool common = true) {
    if (files) {
        // Checked once, until the tree changes (a change clears the mark).
        tree.verify();
        if (const detail::ArgumentFileOps* ops = tree.settings(tree.command(0)).argument_file_ops) [[unlikely]]
            return ops->match(tree, words, env, nullptr, memory);
    }
    Matches out(tree, memory, env);
    if (const fast::Layout* layout = tree.common_layout(); layout != nullptr && common)
        if (detail::CommonWriter::read(tree, *layout, words, out)) return out;
    Matcher m(tree, words, out);
    if (auto e = m.run()) {
        if (tree.settings(tree.command(0)).ignore_errors && e->reason != Reason::HelpRequested &&
            e->reason != Reason::VersionRequested) [[unlikely]] {
            m.salvage();
            return out;
        }
        e->env = env != nullptr ? *env : Environment::process();
        return Unexpected(std::move(*e));
    }
    return out;
}

} // namespace

Expected<Matches, Refusal> detail::match_words(const Tree& tree, Words words, const Environment* env,
                                               std::pmr::memory_resource* memory) {
    return match_in(tree, words, env, memory, false);
}

std::optional<Matches> detail::match_common(const Tree& tree, const fast::Layout& layout, Words words,
                                            std::pmr::memory_resource* memory) {
    tree.verify();
    Matches out(tree, memory, nullptr);
    if (!CommonWriter::read(tree, layout, words, out)) return std::nullopt;
    return out;
}

Expected<Matches, Refusal> match(const Tree& tree, Words words, std::pmr::memory_resource* memory) {
    return match_in(tree, words, nullptr, memory);
}

Expected<Matches, Refusal> match_declined(const Tree& tree, Words words, std::pmr::memory_resource* memory) {
    return match_in(tree, words, nullptr, memory, true, false);
}

Expected<Matches, Refusal> match(const Tree& tree, Words words, const Environment& env,
                                 std::pmr::memory_resource* memory) {
    return match_in(tree, words, &env, memory);
}

const detail::ValueOps detail::value_ops{
    &Matcher::add_extended_of, &Matcher::take_values_of,      &Matcher::check_count_of, &Matcher::flag_given_of,
    &Matcher::apply_overrides_of, &Validator::fill_absent, &Validator::check_count,
};

} // namespace vur::cmdline
