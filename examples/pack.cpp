// A small archiver's command line on the engine alone:
//   pack add [--dry-run] [--level <LEVEL>] <FILE>...
//   pack list
#include <cstdint>
#include <cstdio>
#include <memory_resource>
#include <string_view>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/run.hpp"

namespace cl = vur::cmdline;

// Constant, so a mistake in it (a duplicate name, a default the kind
// refuses) does not compile.
constexpr void grammar(cl::Tree& t) {
    auto root = t.root("pack");
    root.about("Packs files into an archive").version("0.1.0").subcommand_required();
    auto add = root.subcommand("add");
    add.about("Add files to the archive");
    add.arg("dry-run").short_name('n').long_name("dry-run").flag().help("Only say what would be added");
    add.arg("level").short_name('l').long_name("level").kind<cl::U32>().value_name("LEVEL").default_value("6").help(
        "Compression level");
    add.arg("files").kind<cl::Path>().required().one_or_more().value_name("FILE").help("Files to add");
    root.subcommand("list").about("List what the archive holds");
}

int main(int argc, char** argv) {
    const cl::Tree tree = cl::build_checked<grammar>(std::pmr::get_default_resource());
    auto m = cl::run(tree, argc, argv);
    if (!m) return m.error();
    auto sub = m->root().remove_subcommand();
    if (sub->name == "list") {
        std::puts("nothing packed yet");
        return 0;
    }
    const bool dry_run = *sub->matches.remove_one<cl::Flag>("dry-run");
    const std::uint32_t level = *sub->matches.remove_one<cl::U32>("level");
    for (std::string_view file : sub->matches.remove_many<cl::Path>("files"))
        std::printf("%s %.*s at level %u\n", dry_run ? "would add" : "add", static_cast<int>(file.size()), file.data(),
                    static_cast<unsigned>(level));
}
