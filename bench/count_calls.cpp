// Runs one kind of parse work a given number of times, for counting its
// instructions under callgrind (scripts/callgrind.sh):
//
//   count_calls parse    REPS        try_parse_args over the 43 check vectors
//   count_calls vector   REPS I      try_parse_args over check vector I alone (0 to 42)
//   count_calls loop     REPS        the loop of `parse` around a call that does nothing
//   count_calls loop-vector REPS I   the loop of `vector` alike: what to subtract from each
//   count_calls full     REPS        the full path alone (no common path), over the same
//   count_calls build    REPS        building the vur tree alone
//   count_calls trailing REPS N      `vur live amend-signoff me` + N words
//   count_calls word     REPS BYTES  `vur send <word>`, the word BYTES long
//   count_calls copy     REPS BYTES  a std::string copy of such a word
//   count_calls values   REPS        the values grammar's four vectors, matched and every value read
//   count_calls cli11-values REPS    the same on CLI11 (when built with it), App built for each
//
// The repetitions run inside count_calls_measured, the one function to
// collect (callgrind --collect-atstart=no --toggle-collect='*count_calls_measured*'),
// after one untimed round that takes the first-call costs (symbol binding,
// the allocator's set-up) out of the figures. Prints one line:
//   calls=<parses or builds made> allocs=<heap allocations> bytes=<bytes allocated>
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "alloc_counter.hpp"
#include "check_vectors.hpp"
#include "workloads.hpp"

namespace {

using Vector = std::vector<std::string_view>;

enum class Mode { parse, full, loop, build, trailing, word, copy, values, cli11_values };

struct Job {
    Mode mode;
    std::vector<Vector> vectors; // parse, full, vector, trailing, word
    std::vector<bool> accepts;   // parse, full, vector: for each vector, whether the grammar takes it
    std::string word;            // word, copy
};

// The call of the loop modes: as parse_once, but nothing inside.
[[gnu::noinline, gnu::noipa]] bool no_parse(std::span<const std::string_view> words, bool accepts) {
    benchmark::DoNotOptimize(words);
    return accepts;
}

// One round: returns the number of calls made, or 0 when an outcome is not
// the expected one (a check vector refused, or the unknown command accepted).
std::size_t round(const Job& job) {
    std::size_t calls = 0;
    bool as_expected = true;
    const auto check = [&](bool accepted, bool expected) {
        as_expected = as_expected && accepted == expected;
        ++calls;
    };
    switch (job.mode) {
    case Mode::parse:
    case Mode::full:
    case Mode::loop:
        for (std::size_t i = 0; i < job.vectors.size(); ++i) {
            const bool accepted = job.mode == Mode::parse  ? vur::bench::parse_once(job.vectors[i])
                                  : job.mode == Mode::full ? vur::bench::full_parse_once(job.vectors[i])
                                                           : no_parse(job.vectors[i], job.accepts[i]);
            check(accepted, job.accepts[i]);
        }
        break;
    case Mode::build: {
        auto commands = vur::bench::build_tree_once();
        benchmark::DoNotOptimize(commands);
        check(commands > 0, true);
        break;
    }
    case Mode::trailing:
    case Mode::word:
        check(vur::bench::parse_once(job.vectors.front()), true);
        break;
    case Mode::values:
    case Mode::cli11_values:
        for (const auto& v : vur::bench::values_vectors()) {
            vur::bench::PackValues out;
#ifdef VUR_BENCH_CLI11
            const bool ok = job.mode == Mode::values ? vur::bench::read_values_once(v.words, out)
                                                     : vur::bench::cli11_values_once(v.words, out);
#else
            const bool ok = vur::bench::read_values_once(v.words, out);
#endif
            benchmark::DoNotOptimize(out);
            check(ok, true);
        }
        break;
    case Mode::copy: {
        std::string copy(job.word);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        check(copy.size() == job.word.size(), true);
        break;
    }
    }
    return as_expected ? calls : 0;
}

// Not inlined and not cloned: callgrind finds it by this name.
[[gnu::noinline, gnu::noipa]] std::size_t count_calls_measured(const Job& job, std::size_t reps) {
    std::size_t calls = 0;
    for (std::size_t r = 0; r < reps; ++r) {
        const std::size_t made = round(job);
        if (made == 0) return 0;
        calls += made;
    }
    return calls;
}

bool to_size(std::string_view text, std::size_t& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

int usage() {
    std::fputs("usage: count_calls parse|full|loop|build|values|cli11-values REPS\n"
               "       count_calls vector|loop-vector REPS INDEX\n"
               "       count_calls trailing REPS WORDS\n"
               "       count_calls word|copy REPS BYTES\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    if (args.size() < 3) return usage();
    const std::string_view name = args[1];
    std::size_t reps = 0;
    std::size_t size = 0;
    if (!to_size(args[2], reps)) return usage();

    Job job{};
    if (name == "parse" || name == "full" || name == "loop") {
        job.mode = name == "parse" ? Mode::parse : name == "full" ? Mode::full : Mode::loop;
        for (const vur::test::CheckVector& check : vur::test::check_vectors) {
            job.vectors.emplace_back(check.args.begin(), check.args.end());
            job.accepts.push_back(!check.refusal);
        }
    } else if (name == "build") {
        job.mode = Mode::build;
    } else if (name == "values") {
        job.mode = Mode::values;
#ifdef VUR_BENCH_CLI11
    } else if (name == "cli11-values") {
        job.mode = Mode::cli11_values;
        // Both say the same of every vector, or the counts compare nothing.
        for (const auto& v : vur::bench::values_vectors()) {
            vur::bench::PackValues ours, theirs;
            if (!vur::bench::read_values_once(v.words, ours) || !vur::bench::cli11_values_once(v.words, theirs) ||
                !(ours == theirs)) {
                std::fprintf(stderr, "count_calls: the two values grammars differ on %.*s\n",
                             static_cast<int>(v.name.size()), v.name.data());
                return 1;
            }
        }
#endif
    } else if (args.size() != 4 || !to_size(args[3], size)) {
        return usage();
    } else if (name == "vector" || name == "loop-vector") {
        if (size >= std::size(vur::test::check_vectors)) return usage();
        const vur::test::CheckVector& check = vur::test::check_vectors[size];
        job.mode = name == "vector" ? Mode::parse : Mode::loop;
        job.vectors.emplace_back(check.args.begin(), check.args.end());
        job.accepts.push_back(!check.refusal);
    } else if (name == "trailing") {
        job.mode = Mode::trailing;
        job.vectors.push_back(vur::bench::trailing_words(size));
    } else if (name == "word" || name == "copy") {
        job.mode = name == "word" ? Mode::word : Mode::copy;
        job.word = vur::bench::long_word(size);
        job.vectors.push_back({"vur", "send", job.word});
    } else {
        return usage();
    }

    if (round(job) == 0) {
        std::fprintf(stderr, "count_calls: %s: a parse came out other than expected\n", argv[1]);
        return 1;
    }
    const auto before = vur::bench::alloc_stats();
    const std::size_t calls = count_calls_measured(job, reps);
    const auto used = vur::bench::alloc_stats() - before;
    if (calls == 0 && reps > 0) {
        std::fprintf(stderr, "count_calls: %s: a parse came out other than expected\n", argv[1]);
        return 1;
    }
    std::printf("calls=%zu allocs=%llu bytes=%llu\n", calls, static_cast<unsigned long long>(used.count),
                static_cast<unsigned long long>(used.bytes));
    return 0;
}
