// libFuzzer target: the input's bytes are the choices of the command-line
// generator in tests/cli/oracle.hpp, which knows what every line it makes must
// parse to: the exact command, or the kind of refusal when it broke the line
// on purpose. A disagreement stops the run, showing the words (ready to paste
// into a regression test) and both outcomes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "oracle.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vur::oracle::Source source(std::span<const std::uint8_t>(data, size));
    const vur::oracle::Case c = vur::oracle::generate(source);
    const std::string why = vur::oracle::disagreement(c);
    if (why.empty()) return 0;
    std::fprintf(stderr, "\nthe parser disagrees with the oracle on\n  %s\n  %s\n", vur::oracle::describe(c).c_str(),
                 why.c_str());
    std::abort();
}
