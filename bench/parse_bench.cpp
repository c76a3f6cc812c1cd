// Timings of try_parse_args over the argument vectors of the parse checks, of
// building the vur tree alone, and of inputs that grow (many trailing words,
// one long word). Every benchmark also reports the heap allocations per call,
// counted by the operator new of alloc_counter.cpp.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_counter.hpp"
#include "check_vectors.hpp"
#include "workloads.hpp"

namespace {

using vur::bench::alloc_stats;
using Vector = std::vector<std::string_view>;
using Words = std::span<const std::string_view>;

// Runs `body` (which makes `calls` parses or builds) once per iteration and
// reports the allocations per call.
template <class Body> void run(benchmark::State& state, std::size_t calls, Body&& body) {
    const auto before = alloc_stats();
    for (auto _ : state) body();
    const auto used = alloc_stats() - before;
    const double total = static_cast<double>(state.iterations()) * static_cast<double>(calls);
    if (total > 0) {
        state.counters["allocs_per_call"] = static_cast<double>(used.count) / total;
        state.counters["bytes_per_call"] = static_cast<double>(used.bytes) / total;
    }
}

// The vectors of one family, or of all families when `family` is empty.
// False when a vector no longer parses as its check expects: timing a
// refusal instead would flatter the figures.
bool select(std::string_view family, std::vector<Words>& out) {
    for (const vur::test::CheckVector& check : vur::test::check_vectors) {
        if (!family.empty() && check.family != family) continue;
        const Words words(check.args);
        if (vur::bench::parse_once(words) != !check.refusal) return false;
        out.push_back(words);
    }
    return !out.empty();
}

// Runs `once` over the check vectors of `family` (all of them when empty),
// every vector once per iteration.
void over_checks(benchmark::State& state, std::string_view family, bool (*once)(std::span<const std::string_view>)) {
    std::vector<Words> vectors;
    if (!select(family, vectors)) {
        state.SkipWithError("a check vector parses differently than its check expects");
        return;
    }
    run(state, vectors.size(), [&] {
        for (const auto& words : vectors) {
            bool ok = once(words);
            benchmark::DoNotOptimize(ok);
        }
    });
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(vectors.size()));
}

void BM_checks(benchmark::State& state, std::string_view family) {
    over_checks(state, family, &vur::bench::parse_once);
}

void BM_all_checks(benchmark::State& state) { BM_checks(state, {}); }

void BM_make_vur_tree(benchmark::State& state) {
    run(state, 1, [] {
        auto commands = vur::bench::build_tree_once();
        benchmark::DoNotOptimize(commands);
    });
}

// Building and matching without extraction; its difference to BM_all_checks
// is the cost of extraction.
void BM_build_and_match(benchmark::State& state) { over_checks(state, {}, &vur::bench::build_and_match_once); }

// One parse of `words` per iteration; false, with the benchmark marked as
// failed, when the grammar refuses them.
bool parse_repeatedly(benchmark::State& state, const Vector& words) {
    if (!vur::bench::parse_once(words)) {
        state.SkipWithError("refused");
        return false;
    }
    run(state, 1, [&] {
        bool ok = vur::bench::parse_once(words);
        benchmark::DoNotOptimize(ok);
    });
    return true;
}

// `vur live amend-signoff me` + N trailing words: items are the words, so
// the time per item is the cost of one more word.
void BM_trailing_words(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    if (parse_repeatedly(state, vur::bench::trailing_words(count)))
        state.SetItemsProcessed(state.iterations() * state.range(0));
}

// `vur send <word>` with one long word; bytes are the word's.
void BM_long_word(benchmark::State& state) {
    const auto word = vur::bench::long_word(static_cast<std::size_t>(state.range(0)));
    if (parse_repeatedly(state, Vector{"vur", "send", word}))
        state.SetBytesProcessed(state.iterations() * state.range(0));
}

// What a long word should cost at least: one copy into a std::string.
void BM_copy_word(benchmark::State& state) {
    const auto word = vur::bench::long_word(static_cast<std::size_t>(state.range(0)));
    run(state, 1, [&] {
        std::string copy(word);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The engine's value settings, on a grammar of their own: one match of a
// representative vector per iteration.
void BM_values_grammar(benchmark::State& state, std::string_view name) {
    for (const auto& v : vur::bench::values_vectors()) {
        if (v.name != name) continue;
        if (!vur::bench::match_values_once(v.words)) {
            state.SkipWithError("refused");
            return;
        }
        run(state, 1, [&] {
            bool ok = vur::bench::match_values_once(v.words);
            benchmark::DoNotOptimize(ok);
        });
        return;
    }
    state.SkipWithError("no such vector");
}

} // namespace

BENCHMARK_CAPTURE(BM_values_grammar, counts, std::string_view("counts"));
BENCHMARK_CAPTURE(BM_values_grammar, choices_ranges, std::string_view("choices_ranges"));
BENCHMARK_CAPTURE(BM_values_grammar, delimited_optional, std::string_view("delimited_optional"));
BENCHMARK_CAPTURE(BM_values_grammar, terminated, std::string_view("terminated"));
BENCHMARK_CAPTURE(BM_checks, setup, std::string_view("setup"));
BENCHMARK_CAPTURE(BM_checks, poll, std::string_view("poll"));
BENCHMARK_CAPTURE(BM_checks, doctor, std::string_view("doctor"));
BENCHMARK_CAPTURE(BM_checks, send_deliver, std::string_view("send"));
BENCHMARK_CAPTURE(BM_checks, ring_ask, std::string_view("ring"));
BENCHMARK_CAPTURE(BM_checks, reply, std::string_view("reply"));
BENCHMARK_CAPTURE(BM_checks, list, std::string_view("list"));
BENCHMARK_CAPTURE(BM_checks, stop, std::string_view("stop"));
BENCHMARK_CAPTURE(BM_checks, cleanup_session, std::string_view("cleanup-session"));
BENCHMARK_CAPTURE(BM_checks, gsd_setup, std::string_view("gsd-setup"));
BENCHMARK_CAPTURE(BM_checks, reboot, std::string_view("reboot"));
BENCHMARK_CAPTURE(BM_checks, stash, std::string_view("stash"));
BENCHMARK_CAPTURE(BM_checks, session_resume, std::string_view("session-resume"));
BENCHMARK_CAPTURE(BM_checks, live, std::string_view("live"));
BENCHMARK_CAPTURE(BM_checks, reject, std::string_view("reject"));
BENCHMARK(BM_all_checks);
BENCHMARK(BM_make_vur_tree);
BENCHMARK(BM_build_and_match);
BENCHMARK(BM_trailing_words)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_long_word)->Arg(1024)->Arg(1024 * 1024);
BENCHMARK(BM_copy_word)->Arg(1024 * 1024);

BENCHMARK_MAIN();
