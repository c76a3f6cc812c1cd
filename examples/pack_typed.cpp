// pack on the typed layer: pack_builder.cpp's command line as a plain struct.
#include <cstdio>

#include "vur/cmdline/typed.hpp"

using namespace vur::cmdline::typed;

// Ties the arguments of add to the members of a plain struct, which main then reads directly to
// print one line per file. Each entry in fields pairs an id with a member pointer, and run<Pack>
// returns either the filled result or the exit status. The default level is written twice, as the
// member's 3 and the option's "3", so change both together.
struct Add : Subcommand<"Add", "add", "Add files to an archive"> {
    std::string archive;
    bool dry_run = false, fast = false, best = false;
    unsigned level = 3;
    std::vector<std::string> files;
    static constexpr auto fields = field_list(
        option<"archive">(&Add::archive, {.help = "Archive to add to", .short_name = 'a'}),
        option<"dry_run">(&Add::dry_run, {.help = "Only say what would be added", .short_name = 'n'}),
        option<"fast">(&Add::fast, {.help = "Compress faster", .conflicts_with = "best"}),
        option<"best">(&Add::best, {.help = "Compress smaller"}),
        option<"level", Bounded<unsigned, 1, 5>>(&Add::level, {.help = "Level, 1 to 5", .default_value = "3"}),
        positional<"files">(&Add::files, {.help = "Files to add", .required = true}));
};
using Pack = Program<"pack", "Packs files into an archive", "0.1.0", Add>;

int main(int argc, char** argv) {
    auto pack = run<Pack>(argc, argv);
    if (!pack) return pack.error();
    // Pack lists no subcommand besides Add, so it is fetched without asking which one was chosen.
    const Add& add = std::get<Add>(*pack);
    for (const std::string& file : add.files)
        std::printf("%s %s to %s at level %u\n", add.dry_run ? "would add" : "add", file.c_str(), add.archive.c_str(),
                    add.level);
}
