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

// What a program keeps of that grammar's match: every value, read out.
struct PackValues {
    unsigned verbose = 0;
    std::vector<std::string> size;
    unsigned level = 0;
    std::string mode;
    std::vector<std::string> tags;
    std::string color;
    bool plain = false;
    std::vector<std::string> exec;
    unsigned opt = 0;
    std::vector<std::string> files;

    bool operator==(const PackValues&) const = default;
};

// Matches `words` against that grammar and reads every value into `out`;
// true when they match.
bool read_values_once(std::span<const std::string_view> words, PackValues& out);

#ifdef VUR_BENCH_CLI11
// The same grammar on CLI11, as near as CLI11 can say it (bench/cli11_values.cpp):
// the App built, `words` parsed and every value read into `out`.
bool cli11_values_once(std::span<const std::string_view> words, PackValues& out);
#endif

// Representative argument vectors of that grammar, each one accepted. Each
// word is a literal, so that its data is also a C string.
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
