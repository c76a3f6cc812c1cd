// Validation of one command's part of a match, once every word is consumed:
// help on an empty command, defaults, a required subcommand, an exclusive
// argument, groups that take one member, then what is required. It waits for
// the last word, so that a request for help or version anywhere on the line
// wins over what a command passed through lacks.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"

namespace vur::cmdline {

class Matcher;
class LevelIndex;
class SlotLookup;

namespace detail {
// The value settings' part of matching and validation, reached through the
// tree, so that only a program with some carries it (match.cpp).
struct ValueOps {
    std::optional<Refusal> (*add_value)(Matcher& m, Index slot, std::string_view word);
    std::optional<Refusal> (*take_values)(Matcher& m, Index slot);
    std::optional<Refusal> (*check_count)(Matcher& m, Index slot, std::size_t given);
    void (*flag_given)(Matcher& m, Index slot);
    void (*apply_overrides)(Matcher& m, Index slot);
    std::optional<Refusal> (*fill_absent)(Matches& m, Index level, Index slot, std::string_view program, bool& env_read,
                                          bool& filled, SlotLookup& ids);
    std::optional<Refusal> (*check_given_count)(Matches& m, Index level, Index slot, std::string_view program);
};
// Relations, groups and what is required (validate.cpp), likewise.
struct RelationOps {
    std::optional<Refusal> (*conflict_on)(Matches& m, Index level, Index slot, std::string_view program,
                                          std::unique_ptr<LevelIndex>& index);
    std::optional<Refusal> (*relations)(Matches& m, Index level, std::string_view program, bool conflicts,
                                        bool required_absent);
    LevelIndex& (*level_index)(Matches& m, Index level, std::unique_ptr<LevelIndex>& index);
};
} // namespace detail

// What one command's relations name, resolved once to the slots of its
// level and the command's groups (numbered from 0 in declaration order):
// validation then looks every name up in constant time and walks each
// relation once, whatever the number of arguments.
class LevelIndex {
public:
    LevelIndex(const Tree& t, const std::pmr::vector<detail::Slot>& slots, const detail::Level& lv);

    // One name a conflict resolves to: a slot, or else a group.
    struct Target {
        Index slot = none, group = none;
    };

    Index command() const noexcept { return cmd_; }
    Index first() const noexcept { return first_; }
    Index end() const noexcept { return end_; }
    Index slot_of(std::string_view id) const;
    Index group_of(std::string_view id) const;
    Index group_count() const noexcept { return static_cast<Index>(group_nodes_.size()); }
    Index group_node(Index k) const noexcept { return group_nodes_[k]; }
    // Member slots of group `k`, its list first, then the arguments that joined it.
    std::span<const Index> members(Index k) const { return part(members_, member_at_, k); }
    // The groups slot `s` belongs to.
    std::span<const Index> groups_of(Index s) const { return part(groups_of_, groups_at_, s - first_); }
    bool in_group(Index k, Index s) const;
    // What slot `s` may not be given with: its own list, its relations and
    // those of the groups it belongs to.
    std::span<const Target> conflicts_of(Index s) const { return part(conflicts_, conflict_at_, s - first_); }
    // The slots whose conflicts name slot `s`, and the groups whose own relations do.
    std::span<const Index> named_by(Index s) const { return part(named_by_, named_at_, s - first_); }
    std::span<const Index> groups_naming(Index s) const { return part(groups_naming_, groups_naming_at_, s - first_); }
    // The slots whose conflicts name group `k`.
    std::span<const Index> group_named_by(Index k) const { return part(group_named_by_, group_named_at_, k); }
    // The slots whose earlier occurrence slot `s` discards, or that discard
    // its own (overriding holds both ways).
    std::span<const Index> overrides_of(Index s) const { return part(overrides_, override_at_, s - first_); }

    // While matching: how many members of each group are given, kept as
    // arguments are given and discarded (`given(slot, ±1)`), from a count
    // of what was given when the index was made. Empty until then.
    void count_given(const std::pmr::vector<detail::Slot>& slots);
    void given(Index s, int delta) {
        if (given_members_.empty()) return;
        for (Index k : groups_of(s)) {
            given_members_[k] += static_cast<Index>(delta);
            if (named_[s - first_]) given_named_[k] += static_cast<Index>(delta);
        }
    }
    const std::vector<Index>& given_members() const noexcept { return given_members_; }
    // Of those, the members with a name (options and flags), not positionals.
    const std::vector<Index>& given_named() const noexcept { return given_named_; }

private:
    template <class T> static std::span<const T> part(const std::vector<T>& all, const std::vector<Index>& at, Index i) {
        return std::span<const T>(all.data() + at[i], at[i + 1] - at[i]);
    }
    Index cmd_, first_, end_;
    std::unordered_map<std::string_view, Index> slots_, groups_;
    std::vector<Index> group_nodes_;
    std::vector<Index> members_, member_at_, groups_of_, groups_at_;
    std::vector<Target> conflicts_;
    std::vector<Index> conflict_at_, named_by_, named_at_, groups_naming_, groups_naming_at_, group_named_by_,
        group_named_at_, overrides_, override_at_;
    std::vector<Index> given_members_, given_named_;
    std::vector<bool> named_; // per slot: an option or a flag, not a positional
};

// The environment's variables as validation reads them: one by one when
// few are read, from a table of the entries made once when many are.
class EnvLookup {
public:
    EnvLookup(const Environment& env, std::size_t names);
    std::optional<std::string_view> find(std::string_view name) const;

private:
    Environment env_;
    bool indexed_ = false;
    std::unordered_map<std::string_view, std::string_view> entries_;
};

// The slots of one level by id, for the lookups of conditional defaults:
// searched while the searches cost little beside the level's size, then
// found in a table made once.
class SlotLookup {
public:
    SlotLookup(const Tree& t, const std::pmr::vector<detail::Slot>& slots, const detail::Level& lv) noexcept
        : t_(t), slots_(slots), first_(lv.first_slot), end_(lv.first_slot + lv.slot_count) {}
    Index find(std::string_view id);

private:
    const Tree& t_;
    const std::pmr::vector<detail::Slot>& slots_;
    Index first_, end_;
    std::size_t searched_ = 0;
    std::unique_ptr<std::unordered_map<std::string_view, Index>> table_; // made once the searches cost enough
};

class Validator {
public:
    // Validates level `level` of `m`, a command's (not an external
    // subcommand's).
    // `clash`, when given, is a conflict matching found among the level's
    // words: refused once a missing subcommand has been told, before what
    // the level requires. `lenient`: fill_level's part only.
    static std::optional<Refusal> finish_level(Matches& m, Index level, std::string_view program,
                                               std::optional<Refusal>* clash = nullptr, bool lenient = false);
    // What finish_level fills in, and nothing it checks, for a match that
    // keeps what it holds despite a refusal (ignore_errors): the environment
    // and defaults of the arguments absent and still without a value, a
    // value refused leaving its argument so. Doing it again changes nothing.
    static void fill_level(Matches& m, Index level, std::string_view program);

    // Global arguments given on the command line are shared along the path
    // before any level is validated, so that a relation sees a global
    // wherever it was given: the lowest level that was given one holds it
    // for every level. `ranked` (after validation): every source counts, by
    // precedence (command line, environment, default), the lowest level
    // winning a tie.
    static void share_globals(Matches& m, bool ranked);

    // Reached through the tree (Tree::relation_ops):
    // Whether `slot`, just given for the first time, conflicts with what was
    // given before it, through relations or conflict lists; `index` is the
    // level's, made at the first call. The refusal names the earlier
    // argument first, as the user wrote it.
    static std::optional<Refusal> conflict_on(Matches& m, Index level, Index slot, std::string_view program,
                                              std::unique_ptr<LevelIndex>& index);
    // After a level's defaults and its exclusive argument: conflicts of
    // values matching did not see together (`conflicts`), groups that take
    // one member, then what the level requires and lacks.
    static std::optional<Refusal> relations(Matches& m, Index level, std::string_view program, bool conflicts,
                                            bool required_absent);
    // The level's index, made when first asked for.
    static LevelIndex& level_index(Matches& m, Index level, std::unique_ptr<LevelIndex>& index);

    // Reached through the tree (detail::value_ops), like matching's:
    // An absent argument with settings of its own: the environment of it
    // and every later one (once per level, `env_read`), then its conditional
    // defaults (or, for SetFalse, its value). `filled` when one gave it a
    // value, or a condition left it without a default.
    static std::optional<Refusal> fill_absent(Matches& m, Index level, Index slot, std::string_view program,
                                              bool& env_read, bool& filled, SlotLookup& ids);
    // A given positional with settings of its own, given fewer values than it takes.
    static std::optional<Refusal> check_count(Matches& m, Index level, Index slot, std::string_view program);

private:
    static void push_split(Matches& m, detail::Slot& slot, const ArgNode& a, std::string_view text);
    static void push(Matches& m, detail::Slot& slot, std::string_view text, std::uint64_t bits);
    // An absent argument's environment variable, when it has one and it is set.
    // `overriders`: the slots given on the line that name overrides.
    static std::optional<Refusal> fill_env(Matches& m, Index level, Index slot, std::string_view program,
                                           std::span<const Index> overriders, const EnvLookup& env);
    static bool holds(const Matches& m, SlotLookup& ids, const DefaultIf& condition);
};

} // namespace vur::cmdline
