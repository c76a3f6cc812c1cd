// The consistency check of a tree built or changed at run time, compiled
// once, here: a tree refers to it only then (tree.hpp), so a program whose
// trees are all constant grammars links none of it.
#include "vur/cmdline/check.hpp"

namespace vur::cmdline {

void detail::check_at_run_time(const Tree& tree) { check_tree(tree); }

} // namespace vur::cmdline
