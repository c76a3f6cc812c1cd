// The units of work that the benchmarks time and count_calls counts: building
// the tree alone, building and matching, and the whole parse (workloads.cpp,
// compiled once for both programs); and the inputs of the scaling runs. The
// argument vectors of the 43 checks come from tests/check_vectors.hpp.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vur::bench {

// Builds the vur tree; returns the number of commands so that the work has a
// result to keep.
std::size_t build_tree_once();

// Builds the tree and matches `words` against it; true when they match.
bool build_and_match_once(std::span<const std::string_view> words);

// try_parse_args; true when it accepts `words`.
bool parse_once(std::span<const std::string_view> words);

// The same by the full path alone (matching and extraction, a refusal's
// text written), as a line takes it that the common path declines.
bool full_parse_once(std::span<const std::string_view> words);

// Matches `words` against a constant grammar of the engine's own that uses
// the value settings (counts, counting flags, overrides, possible values,
// ranges, delimiters, terminators, optional values, the environment,
// conditional defaults), with an empty environment; true when they match.
bool match_values_once(std::span<const std::string_view> words);

// Representative argument vectors of that grammar, each one accepted.
struct ValuesVector {
    std::string_view name;
    std::vector<std::string_view> words;
};
std::vector<ValuesVector> values_vectors();

// `vur live amend-signoff me` followed by `count` trailing words, which all
// land in the message list.
inline std::vector<std::string_view> trailing_words(std::size_t count) {
    std::vector<std::string_view> words{"vur", "live", "amend-signoff", "me"};
    words.resize(words.size() + count, "word");
    return words;
}

// A single word of `bytes` bytes, for `vur send <word>`.
inline std::string long_word(std::size_t bytes) { return std::string(bytes, 'x'); }

} // namespace vur::bench
