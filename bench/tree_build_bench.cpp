// Building a run-time tree: every text copied once into the tree's own
// storage, so the cost grows with the texts given, at n and 10n.
//   build/release/bench/tree_build_bench --benchmark_filter=Build
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vur/cmdline/tree.hpp"

namespace {

// Times the filling of a run-time tree in two shapes: many arguments on one command, and many
// subcommands under one root. The strings are made before the timed loop, so their cost stays out
// of the figures, while a whole tree is built and dropped on every iteration. The runs at 2'000
// and 20'000 then give the complexity fit its two sizes.
void BuildArguments(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> names(n), helps(n);
    for (std::size_t i = 0; i < n; ++i) {
        names[i] = "option-" + std::to_string(i);
        helps[i] = "What option " + std::to_string(i) + " does";
    }
    for (auto _ : state) {
        vur::cmdline::Tree tree;
        auto root = tree.root("tool");
        for (std::size_t i = 0; i < n; ++i) root.arg(names[i]).long_name(names[i]).help(helps[i]);
        benchmark::DoNotOptimize(tree);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BuildArguments)->Arg(2'000)->Arg(20'000)->Complexity();

void BuildSubcommands(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> names(n);
    for (std::size_t i = 0; i < n; ++i) names[i] = "sub-" + std::to_string(i);
    for (auto _ : state) {
        vur::cmdline::Tree tree;
        auto root = tree.root("tool");
        for (std::size_t i = 0; i < n; ++i) root.subcommand(names[i]).about(names[i]);
        // Keeps the compiler from dropping a tree that nothing reads.
        benchmark::DoNotOptimize(tree);
    }
    // The fit needs n told to it; without this it has no size to set the times against.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BuildSubcommands)->Arg(2'000)->Arg(20'000)->Complexity();

} // namespace

BENCHMARK_MAIN();
