// Writes the manual page vur.1 from the vur command tree, at build time.
//
//   vur_manpage OUTPUT DATE BASH_COMPLETION ZSH_COMPLETION FISH_COMPLETION
//
// DATE is the date of this version; the completion arguments are the paths
// the completion scripts are installed at, listed under FILES.
#include <cstdio>
#include <string>
#include <string_view>

#include "vur/cli/grammar.hpp"
#include "vur/cmdline/manpage.hpp"

namespace {

// Adjacent literals are joined with nothing between them, so each piece that breaks mid-sentence
// must keep its trailing space. The \n\n leaves a blank line between the two paragraphs.
constexpr std::string_view description =
    "This vur shows what a command line means: it prints the command it understood, or says why it "
    "refused the line. Nothing behind the commands is carried out.\n\n"
    "Help and errors are coloured on a terminal and wrapped to its width; see ENVIRONMENT.";

// Written by hand, not derived from the command tree: a change to the exit codes of vur has to be
// repeated here.
constexpr vur::cmdline::ManItem exit_status[] = {
    {"0", "The command line was understood and its meaning printed, or help or the version was asked for."},
    {"1", "What was to be printed could not be written to standard output."},
    {"2", "The command line was refused, and why is printed on standard error; also when vur or vur live is "
          "run with nothing after it, which prints their help there."},
};

// Also kept by hand. The colour entries describe one order of precedence, so edit them together:
// NO_COLOR beats CLICOLOR_FORCE, which beats TERM.
constexpr vur::cmdline::ManItem environment[] = {
    {"COLUMNS", "The width help is wrapped at, when it is a positive number; otherwise the width of the "
                "terminal, or else 100 columns."},
    {"NO_COLOR", "When present and not empty, nothing is coloured."},
    {"CLICOLOR_FORCE", "When set to anything but 0 (and not empty), help and errors are coloured even when they do "
                       "not go to a terminal, unless NO_COLOR says otherwise."},
    {"TERM", "When dumb, nothing is coloured unless CLICOLOR_FORCE asks for colour."},
    {"VUR_COMPLETE", "When set to bash, zsh or fish, vur prints the completion script of that shell instead of "
                     "reading its command line: for example, source <(VUR_COMPLETE=bash vur) in ~/.bashrc."},
};

} // namespace

int main(int argc, char** argv) {
    // argc counts the program name too, so five arguments make 6. A wrong count ends the run
    // before any file is touched.
    if (argc != 6) {
        std::fputs("usage: vur_manpage OUTPUT DATE BASH_COMPLETION ZSH_COMPLETION FISH_COMPLETION\n", stderr);
        return 2;
    }
    // Built at run time because the install paths are known only from the arguments.
    const vur::cmdline::ManItem files[] = {
        {argv[3], "Completion for bash, loaded by bash-completion when vur is first completed."},
        {argv[4], "Completion for zsh, found on $fpath by compinit."},
        {argv[5], "Completion for fish, loaded when vur is first completed."},
    };
    // A named variable, so that the joined text is still alive while the page is built from it
    // below.
    const std::string source = std::string(vur::cli::program_name) + " " + std::string(vur::cli::program_version);

    const vur::cmdline::Tree tree = vur::cli::make_vur_tree(nullptr);
    // The whole page is made in memory before the output is opened, so a failure while building it
    // leaves an existing file as it was.
    const std::string page = vur::cmdline::manual_page(tree, {.name = vur::cli::program_name,
                                                             .date = argv[2],
                                                             .source = source,
                                                             .description = description,
                                                             .exit_status = exit_status,
                                                             .environment = environment,
                                                             .files = files});

    // Opening with "wb" empties an existing file and stops newlines being translated on platforms
    // that do so.
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "vur_manpage: cannot open %s\n", argv[1]);
        return 1;
    }
    // With an element size of 1, fwrite returns the number of bytes taken, so any smaller count is
    // a failed write. The result is kept instead of returning at once, so that the file still gets
    // closed.
    const bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
    // fclose stands first so that it runs even after a failed write. It also flushes buffered
    // bytes, so an error such as a full disk may show up only here.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "vur_manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
