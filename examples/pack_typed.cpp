// pack on the typed layer: pack_builder.cpp's command line as plain structs,
// and its completion scripts and manual page from the same descriptions:
//   PACK_COMPLETE=bash|zsh|fish pack    PACK_MAN=1 pack
#include <cstdio>

#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/typed.hpp"

using namespace vur::cmdline::typed;
namespace cl = vur::cmdline;

// Describes an archiver's command line as one struct for each subcommand and prints what the
// chosen one would do. Pack joins the three structs with the program's name, about text and
// version, and run returns either the struct that matches the line, held in a variant, or an exit
// status. main tests the variant for each type in turn.
struct Add : Subcommand<"Add", "add", "Add files to an archive"> {
    std::string archive;
    bool dry_run = false, fast = false, best = false;
    // The same 3 stands in the field's default_value, as text; keep the two in step.
    unsigned level = 3;
    // The field marks it required, so an add without files is refused and the loop in main has at
    // least one to print.
    std::vector<std::string> files;
    static constexpr auto fields = field_list(
        option<&Add::archive>({.help = "Archive to add to", .short_name = 'a'}),
        option<&Add::dry_run>({.help = "Only say what would be added", .short_name = 'n'}),
        option<&Add::fast>({.help = "Compress faster", .conflicts_with = "best"}),
        option<&Add::best>({.help = "Compress smaller"}),
        option<&Add::level, Bounded<unsigned, 1, 5>>({.help = "Level, 1 to 5", .default_value = "3"}),
        positional<&Add::files>({.help = "Files to add", .required = true}));
};
// archive is a positional here and in Extract but an option in Add; the field list decides that,
// not the member's type.
struct List : Subcommand<"List", "list", "List an archive's files"> {
    std::string archive;
    bool sizes = false;
    static constexpr auto fields = field_list(positional<&List::archive>({.help = "Archive to list"}),
                                              option<&List::sizes>({.help = "Show sizes", .short_name = 's'}));
};
struct Extract : Subcommand<"Extract", "extract", "Extract files from an archive"> {
    std::string archive;
    // Left empty when --into is not given; main then prints "." in its place.
    std::optional<std::string> into;
    static constexpr auto fields = field_list(positional<&Extract::archive>({.help = "Archive to extract"}),
                                              option<&Extract::into>({.help = "Directory to extract into"}));
};
using Pack = Program<"pack", "Packs files into an archive", "0.1.0", Add, List, Extract>;

int main(int argc, char** argv) {
    auto pack = run<Pack>(argc, argv, cl::CompleteEnv{"PACK_COMPLETE"}, cl::ManualEnv{"PACK_MAN"});
    if (!pack) return pack.error();
    // *pack is the variant inside the result, and get_if wants its address. It gives null for a
    // type not held, so one of the three tests succeeds.
    if (const Add* add = std::get_if<Add>(&*pack))
        for (const std::string& file : add->files)
            std::printf("%s %s to %s at level %u\n", add->dry_run ? "would add" : "add", file.c_str(),
                        add->archive.c_str(), add->level);
    if (const List* list = std::get_if<List>(&*pack))
        std::printf("list %s%s\n", list->archive.c_str(), list->sizes ? " with sizes" : "");
    // value_or returns a temporary string that lives until printf returns, so its c_str() may be
    // passed directly.
    if (const Extract* x = std::get_if<Extract>(&*pack))
        std::printf("extract %s into %s\n", x->archive.c_str(), x->into.value_or(".").c_str());
}
