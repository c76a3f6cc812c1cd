// pack on the engine's builder API, and its completion scripts and manual
// page from the same tree:
//   pack add -a <ARCHIVE> [-n] [--fast | --best] [--level <1..5>] <FILES>...
//   pack list [-s] <ARCHIVE>
//   pack extract [--into <INTO>] <ARCHIVE>
//   PACK_COMPLETE=bash|zsh|fish pack    PACK_MAN=1 pack
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/run.hpp"

namespace cl = vur::cmdline;

// Describes an archiver's command line as a constant grammar and prints what each subcommand would
// do. main builds the tree, lets run deal with the line and the two environment variables, and
// leaves with run's status when there is no match. Otherwise it takes the subcommand, reads the
// archive that all three share, and branches on the name for the rest.
constexpr std::string_view fast_conflicts[] = {"best"};

// Constant, so a mistake in it (a duplicate name, a default the kind
// refuses) does not compile.
constexpr void grammar(cl::Tree& t) {
    auto root = t.root("pack");
    root.about("Packs files into an archive").version("0.1.0").subcommand_required().arg_required_else_help();
    auto add = root.subcommand("add");
    add.about("Add files to an archive");
    // The id archive is an option here and a positional in list and extract. Sharing the id is
    // what lets main read it once for all three, so a rename has to be made in each.
    add.arg("archive").short_name('a').long_name("archive").value_name("ARCHIVE").required().help("Archive to add to");
    add.arg("dry_run").short_name('n').long_name("dry-run").flag().help("Only say what would be added");
    // The conflict is stated on this side alone and names the other argument by id.
    add.arg("fast").long_name("fast").flag().conflicts_with_all(fast_conflicts).help("Compress faster");
    add.arg("best").long_name("best").flag().help("Compress smaller");
    // The default is text read by the same kind as a typed level, so it must lie within 1 to 5.
    add.arg("level").long_name("level").kind<cl::Bounded<std::uint32_t, 1, 5>>().value_name("LEVEL").default_value("3").help(
        "Level, 1 to 5");
    add.arg("files").kind<cl::Text>().required().one_or_more().value_name("FILES").help("Files to add");
    auto list = root.subcommand("list");
    list.about("List an archive's files");
    list.arg("archive").value_name("ARCHIVE").required().help("Archive to list");
    list.arg("sizes").short_name('s').long_name("sizes").flag().help("Show sizes");
    auto extract = root.subcommand("extract");
    extract.about("Extract files from an archive");
    extract.arg("archive").value_name("ARCHIVE").required().help("Archive to extract");
    // No default here, so main supplies "." when the option is absent.
    extract.arg("into").long_name("into").value_name("INTO").help("Directory to extract into");
}

int main(int argc, char** argv) {
    const cl::Tree tree = cl::build_checked<grammar>(nullptr);
    auto m = cl::run(tree, argc, argv, cl::CompleteEnv{"PACK_COMPLETE"}, cl::ManualEnv{"PACK_MAN"});
    if (!m) return m.error();
    // Dereferenced without a test, because the root requires a subcommand.
    auto sub = *m->root().remove_subcommand();
    // Read before the branches, again without a test: archive is required in all three
    // subcommands. A new subcommand without it would break this line.
    const std::string_view archive = *sub.matches.remove_one<cl::Text>("archive");
    if (sub.name == "add") {
        const bool dry_run = *sub.matches.remove_one<cl::Flag>("dry_run");
        // The kind repeats the one in the grammar, bounds included; change the two together.
        const std::uint32_t level = *sub.matches.remove_one<cl::Bounded<std::uint32_t, 1, 5>>("level");
        // A string_view need not end in a null, so the files are printed with %.*s and a length,
        // cast to the int that printf expects there.
        for (std::string_view file : sub.matches.remove_many<cl::Text>("files"))
            std::printf("%s %.*s to %.*s at level %u\n", dry_run ? "would add" : "add", static_cast<int>(file.size()),
                        file.data(), static_cast<int>(archive.size()), archive.data(), static_cast<unsigned>(level));
    } else if (sub.name == "list") {
        const bool sizes = *sub.matches.remove_one<cl::Flag>("sizes");
        std::printf("list %.*s%s\n", static_cast<int>(archive.size()), archive.data(), sizes ? " with sizes" : "");
    } else {
        const std::string_view into = sub.matches.remove_one<cl::Text>("into").value_or(".");
        std::printf("extract %.*s into %.*s\n", static_cast<int>(archive.size()), archive.data(),
                    static_cast<int>(into.size()), into.data());
    }
}
