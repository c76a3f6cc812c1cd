// The common path against the full match, for the tests and the fuzzer: a
// line the common path takes (read_common) must come out of the full match
// and extraction as exactly the same Cli.
#pragma once

#include "vur/cli/grammar.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/words.hpp"

namespace vur::test {

// True when the common path declines `words` (the whole vector), or takes
// it and the full match agrees; `taken` learns which.
inline bool common_path_agrees(cmdline::Words words, bool& taken) {
    cli::Cli common{};
    taken = cli::read_common(words, common);
    if (!taken) return true;
    const cmdline::Tree tree = cli::make_vur_tree(nullptr);
    auto matched = cmdline::match(tree, words);
    if (!matched) return false;
    cmdline::ArgMatches root = matched->root();
    const auto full = cli::extract_cli(root);
    return full && *full == common;
}

} // namespace vur::test
