// The first two units of work copy the first half of try_parse_args
// (src/cli/parse.cpp), so that the differences between them and the whole
// parse split a parse into building, matching and extraction; keep them in
// step with it.
#include "workloads.hpp"

#include <memory_resource>

#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace vur::bench {

std::size_t build_tree_once() {
    const vur::cmdline::Tree tree = cli::make_vur_tree(nullptr);
    return tree.command_count();
}

bool build_and_match_once(std::span<const std::string_view> words) {
    // As try_parse_args: one block for a match of this many words.
    std::pmr::monotonic_buffer_resource arena(2048 + 32 * words.size());
    const vur::cmdline::Tree tree = cli::make_vur_tree(&arena);
    const auto matched = vur::cmdline::match(tree, vur::cmdline::Words(words), &arena);
    return matched.has_value();
}

// The result, with everything it owns, is dropped inside the call: freeing
// it is part of the cost of a parse.
bool parse_once(std::span<const std::string_view> words) { return cli::try_parse_args(words).has_value(); }

} // namespace vur::bench
