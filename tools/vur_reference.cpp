// Writes the Markdown reference vur.md from the vur command tree, at build
// time, as vur_manpage writes the manual page.
//
//   vur_reference OUTPUT
#include <cstdio>
#include <string>

#include "vur/cli/grammar.hpp"
#include "vur/cmdline/markdown.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vur_reference OUTPUT\n", stderr);
        return 2;
    }
    const vur::cmdline::Tree tree = vur::cli::make_vur_tree(nullptr);
    const std::string reference = vur::cmdline::markdown_reference(tree, vur::cli::program_name);

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "vur_reference: cannot open %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(reference.data(), 1, reference.size(), out) == reference.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "vur_reference: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
