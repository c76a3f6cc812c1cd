// vur's tree answering VUR_COMPLETE=<shell> with the static script, for the
// completion tests in real shells: the scripts that complete without
// running the program.
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/completion.hpp"

int main() {
    const vur::cmdline::CompleteEnv complete{"VUR_COMPLETE", "vur"};
    return complete.asked() ? complete.answer(vur::cli::make_vur_tree(nullptr)) : 2;
}
