#include "vur/cmdline/run.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/terminal.hpp"

namespace vur::cmdline {

namespace {

// Writes `text` and, unless it ends with one, a line break; flushed, so that
// a failure is known here rather than at exit.
bool write_line(std::FILE* stream, std::string_view text) noexcept {
    bool ok = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (ok && (text.empty() || text.back() != '\n')) ok = std::fputc('\n', stream) != EOF;
    return std::fflush(stream) == 0 && ok;
}

} // namespace

int write_out(std::string_view text, std::string_view program) noexcept {
    if (write_line(stdout, text)) return exit_success;
    // Built without allocating: the failure may be memory running out.
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%.*s: cannot write to standard output\n",
                                static_cast<int>(program.size() < 64 ? program.size() : 64), program.data());
    if (n > 0) write_error(std::string_view(line, static_cast<std::size_t>(n)));
    return exit_write_failed;
}

void write_error(std::string_view text) noexcept { write_line(stderr, text); }

int report(const Refusal& refusal, const Tree& tree) {
    const ParseErrorKind kind = refusal.kind();
    // Asked for: shown where the program's output goes, and a success.
    if (kind == ParseErrorKind::HelpRequested || kind == ParseErrorKind::VersionRequested)
        return write_out(format(refusal, tree, stream_style(STDOUT_FILENO)).message, tree.command(0).name);
    // A failure to write the refusal changes nothing of the status.
    write_error(format(refusal, tree, stream_style(STDERR_FILENO)).message);
    return exit_usage;
}

const char* environment_request(std::string_view var) {
    if (!is_environment_name(var)) return nullptr; // getenv would read another variable, or none
    const std::string name(var);                   // getenv needs the name's terminating NUL
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0' || std::string_view(value) == "0") return nullptr;
    return value;
}

Expected<Matches, int> run(const Tree& tree, int argc, const char* const* argv,
                           std::pmr::memory_resource* memory) {
    const Words words(std::span<const char* const>(argv, argc < 0 ? 0 : static_cast<std::size_t>(argc)));
    auto matched = match(tree, words, memory);
    if (!matched) return Unexpected(report(matched.error(), tree));
    return std::move(*matched);
}

} // namespace vur::cmdline
