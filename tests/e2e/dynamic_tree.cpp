// A stand-in for vur answering dynamic completion from a tree of the tests'
// own, whose completer hands back hostile names: quotes, command
// substitutions, a line break, a terminal escape.
#include <string_view>
#include <vector>

#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/tree.hpp"

namespace {

std::vector<vur::cmdline::Candidate> names(std::string_view partial, const void*) {
    std::vector<vur::cmdline::Candidate> out;
    for (std::string_view name : {"my host", "it's", "$(touch PWNED)", "`touch PWNED`", "a;touch PWNED", "say\"hi\"",
                                  "a\ntouch PWNED", "\x1b[31mred"})
        if (name.starts_with(partial)) out.push_back({std::string(name), "a host"});
    return out;
}

} // namespace

int main(int argc, char** argv) {
    using namespace vur::cmdline;
    Tree tree;
    CommandRef root = tree.root("vur");
    root.subcommand("host").about("Reach a host").arg("name").completer(names);
    root.subcommand("open").about("Open a file").arg(Arg("file").kind<Path>());
    // Short flags to cluster, and an option whose value may follow in the cluster.
    CommandRef pack = root.subcommand("pack").about("Pack things");
    pack.arg(Arg("all").short_name('a').long_name("all").flag());
    pack.arg(Arg("bare").short_name('b').long_name("bare").flag());
    static constexpr PossibleValue speeds[] = {PossibleValue("fast"), PossibleValue("slow")};
    pack.arg(Arg("speed").short_name('s').long_name("speed").possible_values(speeds));
    const auto complete = CompleteEnv::with_args("VUR_COMPLETE", argc, argv);
    return complete.asked() ? complete.answer(tree) : 2;
}
