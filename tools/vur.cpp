// The vur front-end: reads its own command line with the vur grammar and
// shows what it means. Nothing is carried out.
//
//   success                      the command's rendering on stdout, exit 0
//   --help, help, --version      the text on stdout, exit 0
//   any other refusal            the message on stderr, exit 2 (a bare `vur`
//                                or `vur live` shows help there: nothing was asked)
//   VUR_COMPLETE=bash|zsh|fish   the completion script for that shell on stdout, which
//                                asks VUR_COMPLETE=complete:<shell>:<index> vur -- <words>
//   memory running out           a line on stderr, exit 1
#include <cstdlib>
#include <new>
#include <string_view>

#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/run.hpp"

namespace {

using vur::cmdline::exit_write_failed;

int write_out(std::string_view text) { return vur::cmdline::write_out(text, vur::cli::program_name); }

int run(int argc, char** argv) {
    // An empty value (or "0") counts as unset, so that `VUR_COMPLETE= vur ...` parses.
    // The script the shell loads asks vur itself what to offer, with the words.
    if (const auto complete = vur::cmdline::CompleteEnv::with_args("VUR_COMPLETE", argc, argv); complete.asked())
        return complete.answer(vur::cli::make_vur_tree(nullptr));

    // Parsed once; a refusal goes where the engine's conventions send it,
    // in the style of that stream.
    auto parsed = vur::cli::parse_args(argc, argv);
    if (parsed) return write_out(parsed->command ? vur::cli::render_command(*parsed->command) : "None");
    return vur::cmdline::report(parsed.error(), vur::cli::make_vur_tree(nullptr));
}

} // namespace

// Memory running out is reported like a text that could not be written, not
// by the runtime's abort. The handler ends the program where an allocation
// fails, since with memory that short even throwing std::bad_alloc can fail
// (the runtime then terminates); the message is a literal, written without
// allocating. Whatever else throws std::bad_alloc is caught alike.
[[noreturn]] void out_of_memory() {
    vur::cmdline::write_error("vur: out of memory");
    std::_Exit(exit_write_failed);
}

int main(int argc, char** argv) {
    std::set_new_handler(out_of_memory);
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}
