// How matching and validation grow with the size of a command: each
// scenario is one command of n arguments, matched against a line that gives
// them, at n and at 10n. Linear work takes about ten times as long at 10n;
// a search or a check for each argument over all the others would take a
// hundred.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/tree.hpp"

namespace {

using vur::cmdline::Arg;
using vur::cmdline::Environment;
using vur::cmdline::Group;
using vur::cmdline::Tree;

// A command of flags --a0, --a1, ... and the line that gives each of the
// first `given` of them once; `relate(root, i)` adds what flag i declares.
struct Scenario {
    std::vector<std::string> ids, names, env;
    std::vector<std::string_view> words, env_entries, members;
    std::vector<vur::cmdline::DefaultIf> conditions;
    Tree tree;

    template <class Relate> Scenario(std::size_t n, std::size_t given, Relate relate) {
        ids.resize(n);
        names.resize(n);
        conditions.reserve(n); // held in place: the tree refers to them
        for (std::size_t i = 0; i < n; ++i) {
            ids[i] = std::to_string(i);
            ids[i].insert(ids[i].begin(), 'a');
            names[i] = "--";
            names[i] += ids[i];
        }
        auto root = tree.root("p");
        for (std::size_t i = 0; i < n; ++i) relate(*this, root, i);
        words.push_back("p");
        for (std::size_t i = 0; i < given; ++i) words.push_back(names[i]);
    }
    Arg flag(std::size_t i) const { return Arg(ids[i]).long_name(ids[i]).flag(); }
};

void run(benchmark::State& state, const Scenario& s, const Environment* env = nullptr) {
    const std::span<const std::string_view> words(s.words);
    for (auto _ : state) {
        auto m = env != nullptr ? vur::cmdline::match(s.tree, vur::cmdline::Words(words), *env)
                                : vur::cmdline::match(s.tree, vur::cmdline::Words(words));
        if (!m) state.SkipWithError("the line was refused");
        benchmark::DoNotOptimize(m);
    }
    state.SetComplexityN(state.range(0));
}

std::size_t size_of(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Every flag given, no relation: each name found among n.
void BM_flags(benchmark::State& state) {
    const Scenario s(size_of(state), size_of(state), [](Scenario& x, auto& root, std::size_t i) { root.arg(x.flag(i)); });
    run(state, s);
}

// The same with one alias: a command with relations, whose every argument
// given is checked for conflicts.
void BM_flags_one_alias(benchmark::State& state) {
    const Scenario s(size_of(state), size_of(state), [](Scenario& x, auto& root, std::size_t i) {
        auto a = root.arg(x.flag(i));
        if (i == 0) a.alias("first");
    });
    run(state, s);
}

// Flag 2k conflicts with flag 2k+1; the even ones are given.
void BM_each_conflicting_with_one(benchmark::State& state) {
    const std::size_t n = size_of(state);
    Scenario s(n, 0, [](Scenario& x, auto& root, std::size_t i) {
        auto a = root.arg(x.flag(i));
        if (i % 2 == 0 && i + 1 < x.ids.size()) a.conflicts_with(x.ids[i + 1]);
    });
    for (std::size_t i = 0; i < n; i += 2) s.words.push_back(s.names[i]);
    run(state, s);
}

// The first flag requires every other; all are given.
void BM_one_requiring_all(benchmark::State& state) {
    const Scenario s(size_of(state), size_of(state), [](Scenario& x, auto& root, std::size_t i) {
        auto a = root.arg(x.flag(i));
        if (i == 0)
            for (std::size_t k = 1; k < x.ids.size(); ++k) a.requires_arg(x.ids[k]);
    });
    run(state, s);
}

// Each flag requires the next: a chain, all given.
void BM_chain_of_requirements(benchmark::State& state) {
    const Scenario s(size_of(state), size_of(state), [](Scenario& x, auto& root, std::size_t i) {
        auto a = root.arg(x.flag(i));
        if (i + 1 < x.ids.size()) a.requires_arg(x.ids[i + 1]);
    });
    run(state, s);
}

// Each flag overrides the one before it; all are given, each discarding
// the one before.
void BM_each_overriding_one(benchmark::State& state) {
    const Scenario s(size_of(state), size_of(state), [](Scenario& x, auto& root, std::size_t i) {
        Arg a = x.flag(i);
        if (i != 0) a.overrides_with(x.ids[i - 1]);
        root.arg(a);
    });
    run(state, s);
}

// Two groups of half the flags each, the first conflicting with the
// second; the first half is given.
void BM_group_conflicts(benchmark::State& state) {
    const std::size_t n = size_of(state);
    Scenario s(n, n / 2, [](Scenario& x, auto& root, std::size_t i) { root.arg(x.flag(i)); });
    s.members.assign(s.ids.begin(), s.ids.end());
    vur::cmdline::CommandRef root(s.tree, 0);
    const std::span<const std::string_view> all(s.members);
    root.group(Group("low").members(all.first(n / 2)).multiple()).conflicts_with("high");
    root.group(Group("high").members(all.subspan(n / 2)).multiple());
    run(state, s);
}

// Each option defaults to "on" when the one before holds "on"; the first
// is given so, and every default follows from the one before.
void BM_conditional_defaults(benchmark::State& state) {
    const std::size_t n = size_of(state);
    Scenario s(n, 0, [](Scenario& x, auto& root, std::size_t i) {
        x.conditions.push_back(vur::cmdline::DefaultIf::equals(x.ids[i == 0 ? 0 : i - 1], "on", "on"));
        Arg a = Arg(x.ids[i]).long_name(x.ids[i]);
        if (i != 0) a.default_value_ifs(std::span(&x.conditions[i], 1)).default_value("off");
        root.arg(a);
    });
    s.words = {"p", s.names[0], "on"};
    run(state, s);
}

// Every option required, each given with a value.
void BM_required(benchmark::State& state) {
    const std::size_t n = size_of(state);
    Scenario s(n, 0, [](Scenario& x, auto& root, std::size_t i) {
        root.arg(Arg(x.ids[i]).long_name(x.ids[i]).required());
    });
    for (std::size_t i = 0; i < n; ++i) {
        s.words.push_back(s.names[i]);
        s.words.push_back("v");
    }
    run(state, s);
}

// One group of every flag, which takes one member at most, and one given.
void BM_group_members(benchmark::State& state) {
    const std::size_t n = size_of(state);
    Scenario s(n, 1, [](Scenario& x, auto& root, std::size_t i) { root.arg(x.flag(i)); });
    s.members.assign(s.ids.begin(), s.ids.end());
    vur::cmdline::CommandRef(s.tree, 0).group(Group("all").members(s.members).required());
    run(state, s);
}

// Every option read from its own variable, all set, none given.
void BM_environment(benchmark::State& state) {
    const std::size_t n = size_of(state);
    Scenario s(n, 0, [](Scenario& x, auto& root, std::size_t i) {
        x.env.push_back("P_");
        x.env.back() += x.ids[i];
        root.arg(Arg(x.ids[i]).long_name(x.ids[i]).env(x.env.back()));
    });
    std::vector<std::string> entries;
    for (const std::string& name : s.env) {
        entries.push_back(name);
        entries.back() += "=1";
    }
    std::vector<std::string_view> views(entries.begin(), entries.end());
    const Environment env(views);
    run(state, s, &env);
}

// A chain of n commands, each declaring one global flag, and the line that
// goes down to the last and gives every flag there.
struct Chain {
    std::vector<std::string> ids, flags;
    std::vector<std::string_view> words{"p"};
    Tree tree;

    explicit Chain(std::size_t n) : ids(n) {
        for (std::size_t i = 0; i < n; ++i) ids[i] = "g" + std::to_string(i);
        auto cmd = tree.root("p");
        for (std::size_t i = 0; i < n; ++i) {
            cmd.arg(Arg(ids[i]).long_name(ids[i]).flag().global());
            if (i + 1 < n) {
                cmd = cmd.subcommand(ids[i + 1]);
                words.push_back(ids[i + 1]);
            }
        }
        flags.reserve(n);
        for (std::size_t i = 0; i < n; ++i) flags.push_back("--" + ids[i]);
        for (const std::string& f : flags) words.push_back(f);
    }
};

void BM_globals_in_depth(benchmark::State& state) {
    const Chain c(size_of(state));
    const std::span<const std::string_view> line(c.words);
    for (auto _ : state) {
        auto m = vur::cmdline::match(c.tree, vur::cmdline::Words(line));
        if (!m) state.SkipWithError("the line was refused");
        benchmark::DoNotOptimize(m);
    }
}

// The tree check of the same chain: each command against what it inherits.
void BM_check_globals_in_depth(benchmark::State& state) {
    const Chain c(size_of(state));
    for (auto _ : state) {
        auto defect = vur::cmdline::find_defect(c.tree);
        if (defect) state.SkipWithError("the tree is defective");
        benchmark::DoNotOptimize(defect);
    }
}

constexpr int n = 1'000;
BENCHMARK(BM_flags)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_flags_one_alias)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_each_conflicting_with_one)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_one_requiring_all)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_chain_of_requirements)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_each_overriding_one)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_group_conflicts)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_conditional_defaults)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_required)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_group_members)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_environment)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_globals_in_depth)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_check_globals_in_depth)->Arg(n)->Arg(10 * n)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
