// The smallest program on the engine: one flag, help and version, read from
// a constant grammar. What it weighs (scripts/sizes.sh) is what any program
// pays for the engine before it uses any of its other parts.
//   one_flag [-v]
#include <cstdio>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/run.hpp"

namespace cl = vur::cmdline;

constexpr void grammar(cl::Tree& t) {
    auto root = t.root("one_flag");
    root.about("Says hello, loudly when asked").version("1.0.0");
    root.arg("verbose").short_name('v').long_name("verbose").flag().help("Say more");
}

int main(int argc, char** argv) {
    const cl::Tree tree = cl::build_checked<grammar>(nullptr);
    auto m = cl::run(tree, argc, argv);
    if (!m) return m.error();
    std::puts(*m->root().remove_one<cl::Flag>("verbose") ? "HELLO" : "hello");
    return 0;
}
