// notes on the typed layer alone: global options on either side of the
// subcommand, a count, a choice with a default, a directory from the
// environment, a repeated tag, two options that exclude each other, a
// bounded number, a comma list, a visible alias and an optional value;
// its completion scripts and manual page come from the same descriptions:
//   NOTES_COMPLETE=bash|zsh|fish notes    NOTES_MAN=1 notes
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/typed.hpp"

using namespace vur::cmdline::typed;
namespace cl = vur::cmdline;

// Describes a note keeper's command line as plain structs and prints what was read into them. A
// struct pairs its members with a field list that says how each is filled, and Notes joins the
// four subcommand structs in a variant beside the global options. run does the reading and hands
// back either a filled Notes or an exit status. main then prints the globals and asks the variant
// which subcommand it holds.
enum class Color { Auto, Always, Never };
enum class Format { Md, Json };

// The field list ties options to members by pointer, so adding a member alone does not add an
// option. The tags are held to one value for each -t, which keeps a following word free to be the
// title.
struct Add : Subcommand<"Add", "add", "Add a note"> {
    std::string title;
    std::vector<std::string> tags;
    // Optional, so that a text not given stays distinct from an empty one: the first prints "-",
    // the second nothing. The two exclude each other, and the conflict is written once, on body,
    // under the member's name body_file.
    std::optional<std::string> body, body_file;
    static constexpr auto fields = field_list(
        positional<&Add::title>({.help = "The note's title"}),
        option<&Add::tags>({.help = "A tag; give it again for more", .short_name = 't', .value_name = "TAG",
                            .min_values = 1, .max_values = 1}),
        option<&Add::body>({.help = "The note's text", .conflicts_with = "body_file", .value_name = "TEXT"}),
        option<&Add::body_file>({.help = "A file holding the note's text", .value_name = "PATH"}));
};
struct List : Subcommand<"List", "list", "List the notes"> {
    std::optional<std::string> since;
    // Empty when no limit is given. main prints that as 0, which the bounds 1 to 1000 keep from
    // being a typed value.
    std::optional<unsigned> limit;
    // Split at commas: "--tags a,b" fills two elements.
    std::vector<std::string> tags;
    static constexpr auto fields = field_list(
        option<&List::since>({.help = "Only those written since", .value_name = "DATE"}),
        option<&List::limit, Bounded<unsigned, 1, 1000>>({.help = "At most this many, 1 to 1000", .value_name = "N"}),
        option<&List::tags>({.help = "Only those with these tags", .value_name = "TAG", .delimiter = ','}));
};
struct Rm : Subcommand<"Rm", "rm"> {
    // An empty vector would be a valid value, so the field says required = true to refuse "rm"
    // without an ID.
    std::vector<std::string> ids;
    bool force = false;
    // The alias has its place in SubcommandText, so the about text is given here too and not as a
    // third template argument as in the other subcommands.
    static constexpr SubcommandText text{.about = "Remove notes", .visible_alias = "delete"};
    static constexpr auto fields = field_list(
        positional<&Rm::ids>({.help = "The notes to remove", .required = true, .value_name = "ID"}),
        option<&Rm::force>({.help = "Do not ask"}));
};
struct Export : Subcommand<"Export", "export", "Export the notes"> {
    Format format = Format::Md;
    // Empty without --output, "-" for --output alone, and the text after the sign for --output=x.
    // Requiring the sign keeps a following word from being read as the value.
    std::optional<std::string> output;
    static constexpr auto fields = field_list(
        option<&Export::format, ValueEnum<Format::Md, Format::Json>>({.help = "What to write"}),
        option<&Export::output>({.help = "Where to write; alone, standard output", .value_name = "FILE",
                                 .default_missing = "-", .require_equals = true}));
};
// The globals are members here and not of the subcommands, so main reads them from one place
// whichever side of the subcommand they were typed on.
struct Notes : Subcommand<"Notes", "notes"> {
    std::uint8_t verbose = 0;
    Color color = Color::Auto;
    std::optional<std::string> dir;
    // Holds one subcommand at a time. The four structs must be complete types at this point, so
    // they are defined above.
    std::variant<Add, List, Rm, Export> command;
    static constexpr SubcommandText text{.about = "Keeps notes", .version = "1.0.0"};
    static constexpr auto fields = field_list(
        option<&Notes::verbose, Counter>({.help = "Say more", .short_name = 'v', .global = true}),
        option<&Notes::color, ValueEnum<Color::Auto, Color::Always, Color::Never>>(
            {.help = "When to colour", .default_value = "auto", .value_name = "WHEN", .global = true}),
        option<&Notes::dir>({.help = "Where the notes are", .env = "NOTES_DIR", .short_name = 'C',
                             .value_name = "DIR", .global = true}),
        nested<&Notes::command>());
};

namespace {
const char* name_of(Color c) { return c == Color::Auto ? "auto" : c == Color::Always ? "always" : "never"; }
// The opening bracket makes the size 1, which is how the first item is told from the rest: x and y
// make "[x,y]", and an empty vector makes "[]".
std::string list_of(const std::vector<std::string>& items) {
    std::string s = "[";
    for (const std::string& item : items) s += (s.size() > 1 ? "," : "") + item;
    return s + "]";
}
} // namespace

int main(int argc, char** argv) {
    auto notes = run<Notes>(argc, argv, cl::CompleteEnv{"NOTES_COMPLETE"}, cl::ManualEnv{"NOTES_MAN"});
    // There is no Notes to read here; the error is the status to exit with.
    if (!notes) return notes.error();
    std::printf("verbose=%u color=%s dir=%s\n", notes->verbose, name_of(notes->color), notes->dir.value_or("-").c_str());
    // get_if gives null unless the variant holds that type, so of the four tests from here down
    // just one prints. A new alternative in the variant compiles without a test here, but prints
    // nothing for its subcommand.
    if (const Add* add = std::get_if<Add>(&notes->command))
        std::printf("add title=%s tags=%s body=%s body_file=%s\n", add->title.c_str(), list_of(add->tags).c_str(),
                    add->body.value_or("-").c_str(), add->body_file.value_or("-").c_str());
    if (const List* list = std::get_if<List>(&notes->command))
        std::printf("list since=%s limit=%u tags=%s\n", list->since.value_or("-").c_str(), list->limit.value_or(0),
                    list_of(list->tags).c_str());
    if (const Rm* rm = std::get_if<Rm>(&notes->command))
        std::printf("rm ids=%s force=%s\n", list_of(rm->ids).c_str(), rm->force ? "yes" : "no");
    // Points straight at the string inside `notes`, which outlives the call; the value_or calls
    // above return temporaries that last until their printf ends.
    if (const Export* x = std::get_if<Export>(&notes->command))
        std::printf("export format=%s output=%s\n", x->format == Format::Md ? "md" : "json",
                    x->output ? x->output->c_str() : "none");
}
