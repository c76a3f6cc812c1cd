// pack on the engine's builder API:
//   pack add -a <ARCHIVE> [-n] [--fast | --best] [--level <1..5>] <FILES>...
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/run.hpp"

namespace cl = vur::cmdline;

// Describes a pack command with one subcommand, add, and prints a line for each file named,
// without touching an archive. The grammar function fills the tree, cl::run matches argv against
// it, and main takes the values out by id and kind. Those ids and kinds are written in both
// functions and have to agree.
constexpr std::string_view fast_conflicts[] = {"best"};

// Constant, so a mistake in it (a duplicate name, a default the kind
// refuses) does not compile.
constexpr void grammar(cl::Tree& t) {
    auto root = t.root("pack");
    root.about("Packs files into an archive").version("0.1.0").subcommand_required().arg_required_else_help();
    auto add = root.subcommand("add");
    add.about("Add files to an archive");
    add.arg("archive").short_name('a').long_name("archive").value_name("ARCHIVE").required().help("Archive to add to");
    // The id has an underscore and is what main asks for; the user types --dry-run.
    add.arg("dry_run").short_name('n').long_name("dry-run").flag().help("Only say what would be added");
    add.arg("fast").long_name("fast").flag().conflicts_with_all(fast_conflicts).help("Compress faster");
    add.arg("best").long_name("best").flag().help("Compress smaller");
    // main repeats this Bounded kind to fetch the level, so new bounds have to go in both places.
    add.arg("level").long_name("level").kind<cl::Bounded<std::uint32_t, 1, 5>>().value_name("LEVEL").default_value("3").help(
        "Level, 1 to 5");
    add.arg("files").kind<cl::Text>().required().one_or_more().value_name("FILES").help("Files to add");
}

int main(int argc, char** argv) {
    const cl::Tree tree = cl::build_checked<grammar>(nullptr);
    auto m = cl::run(tree, argc, argv);
    if (!m) return m.error();
    // subcommand_required lets this dereference go unchecked, and with add the only subcommand its
    // name needs no test; a second one would.
    auto add = m->root().remove_subcommand()->matches;
    const std::string_view archive = *add.remove_one<cl::Text>("archive");
    const bool dry_run = *add.remove_one<cl::Flag>("dry_run");
    const std::uint32_t level = *add.remove_one<cl::Bounded<std::uint32_t, 1, 5>>("level");
    for (std::string_view file : add.remove_many<cl::Text>("files"))
        std::printf("%s %.*s to %.*s at level %u\n", dry_run ? "would add" : "add", static_cast<int>(file.size()),
                    file.data(), static_cast<int>(archive.size()), archive.data(), static_cast<unsigned>(level));
}
