// The value path: a word becomes an argument's value by its kind, within its
// range, among its possible values, whatever it came from (the command
// line, the environment, a default). Matching and validation both pass
// every value through here.
#include "values.hpp"

#include "vur/cmdline/suggest.hpp"

namespace vur::cmdline {

namespace {

// A word that is none of the argument's possible values, with the visible
// one it most plausibly means.
[[gnu::cold]] Refusal not_possible(Refusal r, const Tree& tree, const ArgNode& a, std::string_view word) {
    r.reason = Reason::NotPossible;
    r.word = word;
    Suggester names(word);
    for (const PossibleValue& v : tree.values(a).possible)
        if (!v.hidden) names.consider(v.name);
    r.suggestion = names.best();
    if (!r.suggestion.empty()) r.tip = Tip::SimilarValue;
    return r;
}

} // namespace

Refusal refuse_flag_word(Index arg, Index cmd, std::string_view program, std::string_view word) {
    Refusal r = Refusal::of(Reason::NotPossible, cmd, program);
    r.arg = arg;
    r.word = word;
    Suggester names(word);
    for (std::string_view w : flag_words) names.consider(w);
    r.suggestion = names.best();
    if (!r.suggestion.empty()) r.tip = Tip::SimilarValue;
    return r;
}

std::optional<Refusal> refuse_value(const Tree& tree, Index arg, Index cmd, std::string_view program,
                                    std::string_view word, std::uint64_t& bits) {
    const ArgNode& a = tree.arg(arg);
    ValueFault fault = a.kind->convert(word, bits);
    const ValueSettings& v = tree.values(a);
    // A number the argument's range refuses is told by the range, also one
    // beyond the type.
    if (v.ranged) [[unlikely]] {
        if (fault == ValueFault::TooLarge || fault == ValueFault::TooSmall ||
            (fault == ValueFault::None && !v.in_range(*a.kind, bits)))
            fault = ValueFault::OutOfRange;
    }
    if (fault != ValueFault::None) [[unlikely]] {
        Refusal r = Refusal::of(Reason::InvalidValue, cmd, program);
        r.arg = arg;
        r.word = word;
        r.fault = fault;
        return r;
    }
    if (!v.possible.empty()) [[unlikely]] {
        bool known = false;
        for (const PossibleValue& p : v.possible) known |= p.accepts(word, v.ignore_case);
        if (!known) {
            Refusal r = Refusal::of(Reason::NotPossible, cmd, program);
            r.arg = arg;
            return not_possible(std::move(r), tree, a, word);
        }
    }
    return std::nullopt;
}

} // namespace vur::cmdline
