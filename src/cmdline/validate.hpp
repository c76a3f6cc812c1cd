// Validation of one command's part of a match, once every word is consumed:
// help on an empty command, defaults, a required subcommand, an exclusive
// argument, groups that take one member, then what is required. It waits for
// the last word, so that a request for help or version anywhere on the line
// wins over what a command passed through lacks.
#pragma once

#include <optional>
#include <string_view>

#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"

namespace vur::cmdline {

class Matcher;

namespace detail {
struct ValueOps {
    std::optional<Refusal> (*add_value)(Matcher& m, Index slot, std::string_view word);
    std::optional<Refusal> (*take_values)(Matcher& m, Index slot);
    std::optional<Refusal> (*check_count)(Matcher& m, Index slot, std::size_t given);
    void (*flag_given)(Matcher& m, Index slot);
    void (*apply_overrides)(Matcher& m, Index slot);
    std::optional<Refusal> (*fill_absent)(Matches& m, Index level, Index slot, std::string_view program, bool& env_read,
                                          bool& filled);
    std::optional<Refusal> (*check_given_count)(Matches& m, Index level, Index slot, std::string_view program);
};
struct RelationOps {
    std::optional<Refusal> (*conflict_on)(Matches& m, Index level, Index slot, std::string_view program);
    std::optional<Refusal> (*missing_required)(Matches& m, Index level, std::string_view program);
};
} // namespace detail

class Validator {
public:
    // Validates level `level` of `m`, a command's (not an external
    // subcommand's).
    static std::optional<Refusal> finish_level(Matches& m, Index level, std::string_view program);

    // Whether `slot`, just given for the first time, conflicts with what was
    // given before it, through relations or conflict lists (a level with
    // relations only; groups that take one member are validated at the end).
    // The refusal names the earlier argument first, as the user wrote it.
    static std::optional<Refusal> conflict_on(Matches& m, Index level, Index slot, std::string_view program);
    // What level `level` requires and lacks, after its other checks: the
    // refusal that lists it, or nothing when it lacks nothing. Reached
    // through the tree (Tree::relation_ops), like conflict_on.
    static std::optional<Refusal> missing_required(Matches& m, Index level, std::string_view program);

    // The value settings' part of validation, reached through the tree
    // (detail::value_ops) like matching's.
    // An absent argument with settings of its own: the environment of it
    // and every later one (once per level, `env_read`), then its conditional
    // defaults (or, for SetFalse, its value). `filled` when one gave it a
    // value, or a condition left it without a default.
    static std::optional<Refusal> fill_absent(Matches& m, Index level, Index slot, std::string_view program,
                                              bool& env_read, bool& filled);
    // A given positional with settings of its own, given fewer values than it takes.
    static std::optional<Refusal> check_count(Matches& m, Index level, Index slot, std::string_view program);

private:
    static void push_split(Matches& m, detail::Slot& slot, const ArgNode& a, std::string_view text);
    static void push(Matches& m, detail::Slot& slot, std::string_view text, std::uint64_t bits);
    // An absent argument's environment variable, when it has one and it is set.
    static std::optional<Refusal> fill_env(Matches& m, Index level, Index slot, std::string_view program);
    static bool holds(const Matches& m, Index level, const DefaultIf& condition);
};

} // namespace vur::cmdline
