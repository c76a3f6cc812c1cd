// thermo: a kind of its own, a group, a conflict, and the program's own
// completion scripts and manual page, all from one constant grammar.
//   thermo set (--celsius <C> | --kelvin <K>) [--quiet | --verbose]
//   THERMO_COMPLETE=bash|zsh|fish thermo    the completion script
//   THERMO_MAN=1 thermo                     the manual page
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/run.hpp"

namespace cl = vur::cmdline;

// A temperature no colder than absolute zero. `convert` is constexpr, so a
// constant grammar can give it a default (converted when compiled).
struct Celsius {
    using type = std::int64_t;
    static constexpr std::string_view name = "celsius";
    static constexpr bool negative_numbers = true; // "-5" is a value, not an option
    static constexpr cl::ValueFault convert(std::string_view word, type& out) noexcept {
        const cl::ValueFault fault = cl::I64::convert(word, out);
        return fault == cl::ValueFault::None && out < -273 ? cl::ValueFault::OutOfRange : fault;
    }
};

// Exactly one way to say the temperature; at most one way to say how much to say.
constexpr std::string_view scales[] = {"celsius", "kelvin"};
constexpr std::string_view quiet_conflicts[] = {"verbose"};

constexpr void grammar(cl::Tree& t) {
    auto root = t.root("thermo");
    root.about("Sets the thermostat").version("1.0").subcommand_required().arg_required_else_help();
    auto set = root.subcommand("set");
    set.about("Set the temperature");
    set.arg("celsius").long_name("celsius").kind<Celsius>().value_name("C").help("Degrees Celsius");
    set.arg("kelvin").long_name("kelvin").kind<cl::U32>().value_name("K").help("Kelvin");
    set.group("scale").members(scales).required();
    set.arg("quiet").short_name('q').long_name("quiet").flag().conflicts_with_all(quiet_conflicts).help("Say nothing");
    set.arg("verbose").short_name('v').long_name("verbose").flag().help("Say more");
}

int main(int argc, char** argv) {
    const cl::Tree tree = cl::build_checked<grammar>(nullptr);
    auto m = cl::run(tree, argc, argv, cl::CompleteEnv{"THERMO_COMPLETE"},
                     cl::ManualEnv{"THERMO_MAN", {.date = "2026-12-17", .source = "thermo 1.0"}});
    if (!m) return m.error();
    auto set = m->root().remove_subcommand()->matches;
    const bool quiet = *set.remove_one<cl::Flag>("quiet");
    if (auto c = set.remove_one<Celsius>("celsius"); c && !quiet) std::printf("set to %lld C\n", static_cast<long long>(*c));
    if (auto k = set.remove_one<cl::U32>("kelvin"); k && !quiet) std::printf("set to %u K\n", static_cast<unsigned>(*k));
}
