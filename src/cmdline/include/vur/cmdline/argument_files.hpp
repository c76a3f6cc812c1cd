// Argument files (`Command::argument_files()` on the root): a word "@path"
// of the command line is replaced by the words of the file at `path`, read
// as GCC reads response files. Blanks (space, tab, line feed, carriage
// return, form feed, vertical tab) separate words; single and double quotes
// group what is between them into a word, blanks included; a backslash
// takes the character after it as it is, in or out of quotes. A word of a
// file may name another file, up to `max_argument_file_depth` files deep; a
// file that names itself, directly or through others, is refused, as is a
// file that cannot be read, one that leaves a quote open, and a line that
// reads more than `max_argument_files` files. After "--", on the line or in
// a file, no word is expanded. Element 0, the program's name, never is
// (but for a root with no_binary_name, whose words hold none).
//
// Where files are read is the caller's to choose (FileReader): the
// process's file system, as `run` and `match` read them, files held in
// memory (a test), or nothing (a service that must not open files for the
// words it is sent).
#pragma once

#include <cstddef>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>

#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/expected.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/refusal.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

namespace vur::cmdline {

/// How many files deep argument files may name one another: a file named
/// on the command line is at depth 1.
inline constexpr std::size_t max_argument_file_depth = 10;
/// How many argument files one command line may read in all, each reading
/// of a file counted: what bounds a file named many times by files named
/// many times.
inline constexpr std::size_t max_argument_files = 10000;

/// What the manual page and the Markdown reference of a program that takes
/// argument files say of them, after its description.
inline constexpr std::string_view argument_files_note =
    "A word @FILE is replaced by the words of the file FILE: blanks separate them, single and double quotes "
    "group them, and a backslash takes the character after it as it is. A file may name other files, up to "
    "ten deep. After -- no word is replaced.";

/// Where argument files are read.
class FileReader {
public:
    /// A file held by the caller: its path, as a word names it, and what it holds.
    struct File {
        std::string_view path;     ///< as written after '@'
        std::string_view contents; ///< the file's bytes
    };
    /// A reader of the caller's: appends what the file at `path` holds to
    /// `contents`, or returns false when it cannot be read.
    using Read = bool (*)(const void* context, std::string_view path, std::string& contents);

    /// The process's file system; a path is opened as it is written.
    static FileReader process() noexcept;
    /// No file at all: every read fails.
    static FileReader none() noexcept { return FileReader(nullptr, nullptr); }
    /// Exactly these files, found by their paths as written; referred to, not copied.
    explicit FileReader(std::span<const File> files) noexcept : files_(files), read_(&read_listed) {}
    /// Reads through `read`, which is given `context`; a null `read` reads nothing.
    FileReader(Read read, const void* context) noexcept : context_(context), read_(read) {}

    /// Appends what the file at `path` holds to `contents`; false when it cannot be read.
    bool read(std::string_view path, std::string& contents) const {
        return read_ != nullptr && read_(read_ == &read_listed ? this : context_, path, contents);
    }

private:
    static bool read_listed(const void* self, std::string_view path, std::string& contents);
    std::span<const File> files_;
    const void* context_ = nullptr;
    Read read_ = nullptr;
};

/// Matches `words` as match() does, reading the argument files that the
/// tree's root takes through `files` and the arguments' environment
/// variables from `env`. The match and the refusal keep the words read from
/// files alive themselves; the tree and `words` must outlive them.
Expected<Matches, Refusal> match(const Tree& tree, Words words, const Environment& env, const FileReader& files,
                                 std::pmr::memory_resource* memory = std::pmr::get_default_resource());

namespace detail {
// Matching proper, of the words as given (match.cpp); `env` null for the
// process's environment.
Expected<Matches, Refusal> match_words(const Tree& tree, Words words, const Environment* env,
                                       std::pmr::memory_resource* memory);
// What a root that takes argument files refers to: the match that reads
// them first, `files` null for the process's file system.
struct ArgumentFileOps {
    Expected<Matches, Refusal> (*match)(const Tree& tree, Words words, const Environment* env,
                                        const FileReader* files, std::pmr::memory_resource* memory);
};
} // namespace detail

} // namespace vur::cmdline
