// hub: subcommands built in and subcommands that are programs of their own
// (hub-lint for `hub lint`), as git and cargo find theirs.
//   hub sync [--fast]          built in
//   hub <NAME> [WORDS]...      runs hub-NAME with the words
#include <cstdio>
#include <string>
#include <string_view>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/run.hpp"
#include "vur/cmdline/text.hpp"

namespace cl = vur::cmdline;

constexpr void grammar(cl::Tree& t) {
    auto root = t.root("hub");
    root.about("Runs its tools, built in or installed beside it").subcommand_required().allow_external_subcommands();
    auto sync = root.subcommand("sync");
    sync.about("Fetch the newest tools");
    sync.arg("fast").long_name("fast").flag().help("Skip the checks");
}

// What the user typed, shown without its control characters.
std::string shown(std::string_view word) {
    std::string out;
    cl::append_printable(out, word);
    return out;
}

int main(int argc, char** argv) {
    const cl::Tree tree = cl::build_checked<grammar>(nullptr);
    auto m = cl::run(tree, argc, argv);
    if (!m) return m.error();
    auto sub = *m->root().remove_subcommand();
    if (sub.external) {
        // A program would run hub-NAME here; its name and words are the user's.
        std::string line = "run hub-" + shown(sub.name);
        for (std::string_view word : sub.matches.remove_external_values()) line += " " + shown(word);
        std::printf("%s\n", line.c_str());
    } else if (sub.name == "sync") {
        const bool fast = *sub.matches.remove_one<cl::Flag>("fast");
        std::printf("sync%s\n", fast ? " without checks" : "");
    }
}
