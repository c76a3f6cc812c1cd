// The units of work that the benchmarks time and count_calls counts: building
// the tree alone, building and matching, and the whole parse. The first two
// copy the first half of try_parse_args (src/cli/parse.cpp) so that the
// differences between them split a parse into building, matching and
// extraction; keep them in step with it. And the inputs of the scaling runs.
// The argument vectors of the 43 checks come from tests/check_vectors.hpp.
#pragma once

#include <array>
#include <cstddef>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/match.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace vur::bench {

// The size of try_parse_args's stack buffer.
inline constexpr std::size_t parse_buffer_bytes = 40 * 1024;

// Returns the number of commands so that the work has a result to keep.
inline std::size_t build_tree_once() {
    alignas(std::max_align_t) std::array<std::byte, parse_buffer_bytes> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    const vur::cmdline::Tree tree = cli::make_vur_tree(&arena);
    return tree.command_count();
}

inline bool build_and_match_once(std::span<const std::string_view> words) {
    alignas(std::max_align_t) std::array<std::byte, parse_buffer_bytes> buffer;
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    const vur::cmdline::Tree tree = cli::make_vur_tree(&arena);
    const auto matched = vur::cmdline::match(tree, vur::cmdline::Words(words), &arena);
    return matched.has_value();
}

// The result, with everything it owns, is dropped inside the call: freeing
// it is part of the cost of a parse.
inline bool parse_once(std::span<const std::string_view> words) {
    return cli::try_parse_args(words).has_value();
}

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
