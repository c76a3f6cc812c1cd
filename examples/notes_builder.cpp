// notes on the builder API alone: the program of notes_typed.cpp, setting for
// setting, so that the two can be run on the same lines and their outputs
// compared (examples/CMakeLists.txt does):
//   NOTES_COMPLETE=bash|zsh|fish notes    NOTES_MAN=1 notes
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/enum.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/run.hpp"

namespace cl = vur::cmdline;

// Describes a note keeper's command line as a constant grammar and prints what was read, one line
// for the globals and one for the subcommand. main builds the tree, lets run handle the line, and
// returns at once with run's status if there is no match to read. Otherwise it takes the values
// out by id, and the id and kind named there have to agree with those in the grammar. The two
// small text helpers turn absent values and lists into printable strings.
enum class Color { Auto, Always, Never };
enum class Format { Md, Json };
using ColorKind = cl::ValueEnum<Color::Auto, Color::Always, Color::Never>;
using FormatKind = cl::ValueEnum<Format::Md, Format::Json>;
using Limit = cl::Bounded<unsigned, 1, 1000>;

// Conflicts are named by id, not by the spelling on the command line: body_file here, though the
// user types --body-file.
constexpr std::string_view body_conflicts[] = {"body_file"};

// Constant, so a mistake in it does not compile.
constexpr void grammar(cl::Tree& t) {
    auto root = t.root("notes");
    root.about("Keeps notes").version("1.0.0").subcommand_required().arg_required_else_help();
    root.arg("verbose").short_name('v').long_name("verbose").value_name("VERBOSE").kind<cl::Counter>().global().help(
        "Say more");
    root.arg("color").long_name("color").value_name("WHEN").kind<ColorKind>().default_value("auto").global().help(
        "When to colour");
    root.arg("dir").short_name('C').long_name("dir").value_name("DIR").env("NOTES_DIR").global().help(
        "Where the notes are");

    auto add = root.subcommand("add");
    add.about("Add a note");
    add.arg("title").value_name("TITLE").required().help("The note's title");
    // One value for each -t, with Append gathering the repeats: "-t a -t b Title" gives two tags
    // and leaves Title for the positional. Without the limit of one, a tag list could run on into
    // the title.
    add.arg("tags").short_name('t').long_name("tags").value_name("TAG").action(cl::Action::Append).num_args(1).help(
        "A tag; give it again for more");
    add.arg("body").long_name("body").value_name("TEXT").conflicts_with_all(body_conflicts).help("The note's text");
    add.arg("body_file").long_name("body-file").value_name("PATH").help("A file holding the note's text");

    auto list = root.subcommand("list");
    list.about("List the notes");
    list.arg("since").long_name("since").value_name("DATE").help("Only those written since");
    list.arg("limit").long_name("limit").value_name("N").kind<Limit>().help("At most this many, 1 to 1000");
    // Unlike the tags of add, one --tags may take several words here, and commas split them
    // further: "--tags a,b c" makes three.
    list.arg("tags").long_name("tags").value_name("TAG").action(cl::Action::Append).one_or_more().value_delimiter(',').help(
        "Only those with these tags");

    auto rm = root.subcommand("rm");
    rm.about("Remove notes");
    // Required as well as one_or_more, so a plain "rm" is refused and main need not handle an
    // empty list.
    rm.arg("ids").value_name("ID").action(cl::Action::Append).one_or_more().required().help("The notes to remove");
    rm.arg("force").long_name("force").value_name("FORCE").flag().help("Do not ask");
    // main compares the name with "rm" alone, so it counts on a line typed with the alias being
    // reported under the command's own name.
    rm.visible_alias("delete");

    auto x = root.subcommand("export");
    x.about("Export the notes");
    x.arg("format").long_name("format").value_name("FORMAT").kind<FormatKind>().required().help("What to write");
    // Three cases: no --output has no value, --output alone gives "-", and --output=x gives x. The
    // equals sign is required so that a word after a bare --output is not taken for its value.
    x.arg("output").long_name("output").value_name("FILE").num_args(0, 1).default_missing_value("-").require_equals().help(
        "Where to write; alone, standard output");
}

namespace {
const char* name_of(Color c) { return c == Color::Auto ? "auto" : c == Color::Always ? "always" : "never"; }
// Returns a copy, so the result does not depend on the storage the view points into.
std::string text(std::optional<std::string_view> v, std::string_view otherwise) {
    return std::string(v.value_or(otherwise));
}
// The string starts as "[", of size 1, so the first item gets no comma and later ones do: a and b
// make "[a,b]", and no values make "[]".
std::string list_of(cl::ArgMatches& m, std::string_view id) {
    std::string s = "[";
    for (std::string_view item : m.remove_many<cl::Text>(id)) (s += s.size() > 1 ? "," : "") += item;
    return s + "]";
}
} // namespace

int main(int argc, char** argv) {
    const cl::Tree tree = cl::build_checked<grammar>(nullptr);
    auto m = cl::run(tree, argc, argv, cl::CompleteEnv{"NOTES_COMPLETE"}, cl::ManualEnv{"NOTES_MAN"});
    // No match to go on with: the error is the exit status to hand back.
    if (!m) return m.error();
    cl::ArgMatches root = m->root();
    // The dereference relies on subcommand_required in the grammar, which refuses a line without a
    // subcommand.
    auto sub = *root.remove_subcommand();
    // A reference into `sub`, so `sub` has to stay alive while values are read through it.
    cl::ArgMatches& s = sub.matches;
    // Globals are read from the subcommand, where they hold the value given
    // on either side of it.
    std::printf("verbose=%u color=%s dir=%s\n", static_cast<unsigned>(s.remove_one<cl::Counter>("verbose").value_or(0)),
                name_of(s.remove_one<ColorKind>("color").value_or(Color::Auto)),
                text(s.remove_one<cl::Text>("dir"), "-").c_str());
    if (sub.name == "add") {
        const std::string title = text(s.remove_one<cl::Text>("title"), "");
        const std::string tags = list_of(s, "tags");
        const std::string body = text(s.remove_one<cl::Text>("body"), "-");
        std::printf("add title=%s tags=%s body=%s body_file=%s\n", title.c_str(), tags.c_str(), body.c_str(),
                    text(s.remove_one<cl::Text>("body_file"), "-").c_str());
    } else if (sub.name == "list") {
        const std::string since = text(s.remove_one<cl::Text>("since"), "-");
        // Limit starts at 1, so 0 cannot be a typed value and stands for "not given".
        const unsigned limit = s.remove_one<Limit>("limit").value_or(0);
        // The string list_of returns is a temporary that lives until the whole printf call is
        // done, so its c_str() is good for that long.
        std::printf("list since=%s limit=%u tags=%s\n", since.c_str(), limit, list_of(s, "tags").c_str());
    } else if (sub.name == "rm") {
        const std::string ids = list_of(s, "ids");
        std::printf("rm ids=%s force=%s\n", ids.c_str(), s.remove_one<cl::Flag>("force").value_or(false) ? "yes" : "no");
    } else {
        // format is required and export is the one subcommand left here, so the fallback is not
        // expected to be used; it gives value_or something to return. A fifth subcommand would
        // need a branch of its own before this one.
        const Format format = s.remove_one<FormatKind>("format").value_or(Format::Md);
        std::printf("export format=%s output=%s\n", format == Format::Md ? "md" : "json",
                    text(s.remove_one<cl::Text>("output"), "none").c_str());
    }
}
