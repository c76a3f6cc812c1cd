// A stand-in for vur whose tree has positionals that take file names and
// which reads argument files, for the completion tests in real shells: with
// VUR_COMPLETE=<shell> it prints the script, as vur does.
#include <cstdio>
#include <cstdlib>

#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/tree.hpp"

int main() {
    using namespace vur::cmdline;
    Tree tree;
    // It reads argument files too: a word @FILE is completed with file names.
    CommandRef root = tree.root("vur").argument_files();
    root.subcommand("open").about("Open a file").arg(Arg("file").value_name("FILE").kind<Path>().required());
    root.subcommand("name").about("Name something").arg(Arg("name").value_name("NAME"));
    const char* shell = std::getenv("VUR_COMPLETE");
    const auto chosen = shell_named(shell == nullptr ? "" : shell);
    if (!chosen) return 2;
    const auto script = completion_script(tree, *chosen, "vur", "VUR_COMPLETE");
    if (!script) return 1;
    std::fputs(script->c_str(), stdout);
    return 0;
}
