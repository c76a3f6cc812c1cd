// greet: its command line read into a struct, with help, version, clear
// refusals, shell completion scripts (GREET_COMPLETE=bash greet) and a
// manual page (GREET_MAN=1 greet), all from the one description below.
#include <cstdio>
#include <string>

#include <vur/cmdline/completion.hpp>
#include <vur/cmdline/manpage.hpp>
#include <vur/cmdline/typed.hpp>

namespace cl = vur::cmdline;
using namespace cl::typed;

struct Greet : Subcommand<"Greet", "greet"> {
    static constexpr SubcommandText text{.about = "Greets someone", .version = "1.0.0"};
    std::string name;
    unsigned times = 1;
    bool shout = false;
    static constexpr auto fields = field_list(
        positional<&Greet::name>({.help = "Who to greet"}),
        option<&Greet::times, Bounded<unsigned, 1, 10>>({.help = "How many times", .default_value = "1"}),
        option<&Greet::shout>({.help = "Greet loudly", .short_name = 's'}));
};

int main(int argc, char** argv) {
    // Help, version and refusals are written here, and their status returned.
    const cl::Expected<Greet, int> greet = run<Greet>(argc, argv, cl::CompleteEnv{"GREET_COMPLETE"},
                                                      cl::ManualEnv{"GREET_MAN"});
    if (!greet) return greet.error();
    for (unsigned i = 0; i < greet->times; ++i)
        std::printf(greet->shout ? "HELLO, %s!\n" : "Hello, %s.\n", greet->name.c_str());
    return 0;
}
