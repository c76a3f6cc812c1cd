// The vur front-end: reads its own command line with the vur grammar and
// shows what it means. Nothing is carried out.
//
//   success                      the command's rendering on stdout, exit 0
//   --help, help, --version      the text on stdout, exit 0
//   any other refusal            the message on stderr, exit 2 (a bare `vur`
//                                or `vur live` shows help there: nothing was asked)
//   VUR_COMPLETE=bash|zsh|fish   the completion script for that shell on stdout
//   memory running out           a line on stderr, exit 1
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "vur/cli/cli.hpp"
#include "vur/cli/grammar.hpp"
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/style.hpp"
#include "vur/cmdline/terminal.hpp"
#include "vur/cmdline/text.hpp"

namespace {

constexpr int exit_ok = 0;
constexpr int exit_write_failed = 1;
constexpr int exit_usage = 2;

// Colour and width follow the user's terminal conventions, per stream.
vur::cli::OutputStyle style_for(int fd) { return vur::cmdline::stream_style(fd); }

// Writes `text` as one line (adding the line break if it has none).
bool write_line(std::FILE* stream, std::string_view text) {
    bool ok = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (ok && (text.empty() || text.back() != '\n')) ok = std::fputc('\n', stream) != EOF;
    return std::fflush(stream) == 0 && ok;
}

int write_out(std::string_view text, int status) {
    if (write_line(stdout, text)) return status;
    write_line(stderr, "vur: cannot write to standard output");
    return exit_write_failed;
}

int print_completion(std::string_view shell_name) {
    const std::optional<vur::cmdline::Shell> shell = vur::cmdline::shell_named(shell_name);
    if (!shell) {
        const vur::cli::OutputStyle style = style_for(STDERR_FILENO);
        std::string message;
        vur::cmdline::append_styled(message, style, vur::cmdline::Tone::Error, "error:");
        message += " no completion for the shell '";
        std::string name;
        vur::cmdline::append_printable(name, shell_name);
        vur::cmdline::append_styled(message, style, vur::cmdline::Tone::Invalid, name);
        message += "' named by VUR_COMPLETE\n\n  ";
        vur::cmdline::append_styled(message, style, vur::cmdline::Tone::Tip, "tip:");
        message += " use one of ";
        message += vur::cmdline::shell_names;
        write_line(stderr, message);
        return exit_usage;
    }
    const vur::cmdline::Tree tree = vur::cli::make_vur_tree(nullptr);
    const auto script = vur::cmdline::completion_script(tree, *shell, vur::cli::program_name, "VUR_COMPLETE");
    // The names are the program's own constants: a refusal is its defect.
    if (!script) {
        write_line(stderr, "vur: no completion script for this program's name");
        return exit_write_failed;
    }
    return write_out(*script, exit_ok);
}

int run(int argc, char** argv) {
    // An empty value counts as unset, so that `VUR_COMPLETE= vur ...` parses.
    if (const char* shell = std::getenv("VUR_COMPLETE"); shell != nullptr && *shell != '\0')
        return print_completion(shell);

    // Parsed once; a refusal is written in the style of the stream it goes to.
    auto parsed = vur::cli::parse_args(argc, argv);
    if (parsed) {
        if (!parsed->command) return write_out("None", exit_ok);
        return write_out(vur::cli::render_command(*parsed->command), exit_ok);
    }

    const vur::cli::ParseErrorKind kind = parsed.error().kind();
    if (kind == vur::cli::ParseErrorKind::HelpRequested || kind == vur::cli::ParseErrorKind::VersionRequested)
        return write_out(vur::cli::format_refusal(parsed.error(), style_for(STDOUT_FILENO)).message, exit_ok);
    write_line(stderr, vur::cli::format_refusal(parsed.error(), style_for(STDERR_FILENO)).message);
    return exit_usage;
}

} // namespace

// Memory running out is reported like a text that could not be written, not
// by the runtime's abort. The handler ends the program where an allocation
// fails, since with memory that short even throwing std::bad_alloc can fail
// (the runtime then terminates); the message is a literal, written without
// allocating. Whatever else throws std::bad_alloc is caught alike.
[[noreturn]] void out_of_memory() {
    write_line(stderr, "vur: out of memory");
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
