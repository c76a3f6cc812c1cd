// The conventions of values a user of the common command-line parsers
// expects, one row each: a small tree, an argument vector, and what must
// come of it. Value counts and placeholders, counting flags, boolean words.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "vur/cmdline/check.hpp"
#include "vur/cmdline/enum.hpp"
#include "vur/cmdline/environment.hpp"
#include "vur/cmdline/completion.hpp"
#include "vur/cmdline/manpage.hpp"
#include "vur/cmdline/error.hpp"
#include "vur/cmdline/format.hpp"
#include "vur/cmdline/matches.hpp"
#include "vur/cmdline/parsed.hpp"
#include "vur/cmdline/run.hpp"
#include "vur/cmdline/tree.hpp"
#include "vur/cmdline/words.hpp"

#include "common_reading.hpp"

namespace {

using vur::cmdline::Action;
using vur::cmdline::Arg;
using vur::cmdline::Boolish;
using vur::cmdline::Counter;
using vur::cmdline::Flag;
using vur::cmdline::FlagValues;
using vur::cmdline::I64;
using vur::cmdline::kind_of;
using vur::cmdline::open_count;
using vur::cmdline::PossibleValue;
using vur::cmdline::Text;
using vur::cmdline::Tree;
using vur::cmdline::U32;
using vur::cmdline::U64;
using Kind = vur::cmdline::ParseErrorKind;
using Build = void (*)(Tree&);

// ---- the trees ------------------------------------------------------------------

constexpr std::string_view w_h[] = {"W", "H"};
// These placeholders serve three arguments with different counts. With one or two values help
// prints '<A> [B]', with one to three it prints '<A> [B]...', and where no count is set, as for
// the positional "point", both names are required and print as '<A> <B>'.
constexpr std::string_view a_b[] = {"A", "B"};

// Options and positionals taking several values per occurrence.
constexpr Build counts = [](Tree& t) {
    // The options of this tree differ in how many values one occurrence may take, and the
    // positional list at the end catches what they leave. In "--size 3 4 5" the 5 comes out as
    // files=5, which shows that an option stopped at its maximum.
    auto root = t.root("img");
    // No count is set, so the two names fix it at exactly two. "--size 3" is refused with "2
    // values required ... but 1 was provided", and "--size=3" likewise, since an attached value
    // counts as one and the next words do not complete it.
    root.arg(Arg("size").long_name("size").value_names(w_h).help("Width and height"));
    // One name stands for every value, so usage repeats it up to the minimum and adds dots for the
    // open end: '<C> <C> <C>...'. A count with room above its minimum is refused in other words
    // than a fixed one: "3 values required by ...; only 2 were provided".
    root.arg(Arg("rgb").long_name("rgb").value_name("C").num_args(3, open_count));
    // An open count lets one occurrence take many words, but it does not let the option be given
    // twice. "-i a b" holds [a,b], while "-i a b -i c" is refused as used multiple times because
    // no Append action is set.
    root.arg(Arg("input").short_name('i').long_name("input").value_name("FILE").num_args(1, open_count));
    // The minimum of one makes the second name optional, hence '[B]'. Taking stops at the maximum,
    // so in "--pair x y z" the option holds x and y and the word z goes on to files.
    root.arg(Arg("pair").long_name("pair").value_names(a_b).num_args(1, 2));
    // The maximum of three exceeds the two names, which is why help adds dots after the last one:
    // '<A> [B]...'. With a maximum of two, as in the argument before it, there are no dots.
    root.arg(Arg("more").long_name("more").value_names(a_b).num_args(1, 3));
    // This option has a short name and no long one, so its refusals call it '-o <X> <X> <X>'. "-o
    // 1 2 3" fills it, but in "-o1" the attached 1 is the single value provided and the count of
    // three is not met.
    root.arg(Arg("xyz").short_name('o').value_name("X").num_args(3));
    // A count of zero turns the option into a flag without a call to flag(). The row for it
    // expects a bare "off" from dump, which is printed just for arguments whose kind is marked as
    // a flag.
    root.arg(Arg("off").long_name("off").num_args(0));
    // The bound holds for the whole run of words. "img a b c" fills it, and a fourth word is
    // refused as an unexpected value of this argument, "unexpected value 'd' for '[FILE]...'",
    // rather than as an unknown argument.
    root.arg(Arg("files").value_name("FILE").num_args(1, 3));
};
constexpr Build fixed_positional = [](Tree& t) {
    auto root = t.root("pt");
    // The count of two comes from the names, and it is compared once the words have ended. That is
    // why "pt 1 2 3" reports that 3 were provided instead of calling the third word unexpected,
    // and why the second "--" in "pt 1 2 -- --" counts as a third value.
    root.arg(Arg("point").value_names(a_b).required());
};
constexpr Build fixed_before_last = [](Tree& t) {
    auto root = t.root("fb");
    // It takes all words but the one kept back for the positional after it. With "fb 1 2 3" it
    // gets 1 and 2; with "fb 1 2 3 4" it gets three words and is refused for its count, though
    // four words could not suit both arguments anyway.
    root.arg(Arg("point").value_names(a_b).required());
    // Being required and in last place, it receives the final word of the line. "fb 1 2 3"
    // therefore gives last=3 and leaves exactly two words for the argument before it.
    root.arg(Arg("last").required());
};
// With Append, the count of one applies to an occurrence and not to the total. Each word is an
// occurrence of its own, so "ao a b c" yields p=[a,b,c] where a set argument would be full after
// the first word.
constexpr Build appended_one = [](Tree& t) { t.root("ao").arg(Arg("p").action(Action::Append).num_args(1)); };
// A positional that only "--" reaches, after one that any word fills.
constexpr Build after_dashes = [](Tree& t) {
    auto root = t.root("lp");
    root.arg(Arg("a"));
    // Words before "--" cannot reach this positional: "lp x y" is refused at y even though the
    // argument is still empty. After "--" the earlier positional is skipped, so "lp -- y" gives
    // rest=y and leaves "a" unset. It takes one value, hence "lp -- x y" counts as giving it
    // twice.
    root.arg(Arg("rest").last());
    // The flag is here for the usage line, where it brings in '[OPTIONS]'. The next tree declares
    // no option of its own, and its usage reads 'lr [a] -- <REST>...' without that part.
    root.arg(Arg("f").short_name('f').flag());
};
constexpr Build after_dashes_needed = [](Tree& t) {
    auto root = t.root("lr");
    root.arg(Arg("a"));
    // Append lets it take all words after "--", and there a word such as "-f" is plain text: "lr x
    // -- y z -f" gives [y,z,-f]. Being required, its usage shows the dashes without brackets, and
    // "lr x" is refused for the missing '<REST>...'.
    root.arg(Arg("rest").value_name("REST").action(Action::Append).last().required());
};
// Not being required outweighs the minimum of one: the minimum binds an occurrence, and none need
// occur. Usage shows this as '[FILE]...'.
constexpr Build optional_list = [](Tree& t) { t.root("ls").arg(Arg("file").value_name("FILE").num_args(1, open_count)); };

// Positional lists as clap fills them: appended with a delimiter, a list
// of one occurrence that an option ends, a list before a required
// positional, a list ended by its terminator, hyphen words.
constexpr Build appended_positional = [](Tree& t) {
    // Splitting is done in each word separately and the pieces are joined in order, so "a,b c d,e"
    // ends as five values, [a,b,c,d,e].
    t.root("ap").arg(Arg("p").action(Action::Append).value_delimiter(','));
};
constexpr Build paused_list = [](Tree& t) {
    auto root = t.root("pl");
    // The action sets rather than appends, so there may be one run of words. In "pl v -D w" the
    // flag ends the run after v, and w would start a second one; it is refused as a repetition
    // although the maximum of two was not reached.
    root.arg(Arg("in").num_args(1, 2));
    // Its part in the rows is to stand between two words and so to end the run of the positional
    // "in".
    root.arg(Arg("d").short_name('D').flag());
};
// A positional's run of words is one occurrence, its count checked when a
// named argument or the line's end ends it: one set, one appended.
constexpr Build runs = [](Tree& t) {
    // Since two to three values are needed, a run of one word is a fault that shows as soon as the
    // run ends. "rn a -y" is refused for the count; "rn a b -y c" is refused for the count of the
    // second run, and "rn a b -y c d", whose second run is long enough, for the repetition.
    auto root = t.root("rn");
    root.arg(Arg("pair").value_name("P").num_args(2, 3));
    // A flag is the simplest thing that ends a run. It also shows the order of two faults: with
    // "rn a --bogus" the unknown option is reported and not the short run, whereas with "-y" after
    // the word the short run is.
    root.arg(Arg("y").short_name('y').flag());
    // This option needs a value, and the rows give it none. In "rn a -o" and "rn a -o --bogus" the
    // run that it ended is still checked first, so the refusal speaks of '[P] [P]...' and neither
    // of the missing value nor of the unknown word.
    root.arg(Arg("o").short_name('o'));
    // The name is there to be told apart from a value. After "-y", the word "run" selects the
    // subcommand, while the near miss "rnu" is taken as a new run of the positional and refused
    // for its count.
    root.subcommand("run");
};
constexpr Build appended_runs = [](Tree& t) {
    auto root = t.root("ar");
    // The count is held against each run by itself, not against the sum. "ar a b -y c d" passes as
    // two runs of two and stores four values; "ar a b c" fails with 3 provided, and "ar a b -y c"
    // fails on its second run with 1 provided.
    root.arg(Arg("pair").value_name("P").action(Action::Append).num_args(2));
    root.arg(Arg("y").short_name('y').flag());
    root.subcommand("run");
};
constexpr Build copy = [](Tree& t) {
    auto root = t.root("cp");
    // An open list would swallow every word, so the final word is left to the required positional
    // behind it: "cp a b c" splits into [a,b] and c. With a single word there is nothing to share
    // out, and "cp a" is refused for the missing '<DEST>'.
    root.arg(Arg("src").value_name("SRC").num_args(1, open_count).required());
    root.arg(Arg("dest").value_name("DEST").required());
    // Where this flag stands matters. At the end, in "cp a b c -f", it changes nothing about the
    // split, but in "cp a -f b c" it closes the run of words before it, and b is refused as
    // unexpected.
    root.arg(Arg("force").short_name('f').flag());
};
constexpr Build terminated_list = [](Tree& t) {
    auto root = t.root("tl");
    // The terminator is what lets the second list begin. In "tl ls x ; a b" the list ends at ";",
    // the ";" itself is stored nowhere, and a and b go to the next positional; without it this
    // open list would take all of them.
    root.arg(Arg("cmd").num_args(1, open_count).value_terminator(";"));
    root.arg(Arg("rest").num_args(1, open_count));
};
constexpr Build hyphen_single = [](Tree& t) {
    auto root = t.root("hs");
    root.arg(Arg("x").short_name('x').flag());
    root.arg(Arg("y").short_name('y').flag());
    // A cluster is read as flags if all its letters are known shorts, otherwise the whole word
    // becomes the value here. "-xy" sets x and y, while "-xz" is stored as word=-xz, and x is not
    // set by it.
    root.arg(Arg("word").allow_hyphen_values());
};

// Counting flags, a flag that reads false when given, a boolean-ish value.
constexpr Build flags = [](Tree& t) {
    auto root = t.root("fl");
    // The occurrences are added up over clusters and words alike: "-vvv" and "--verbose -v
    // --verbose" both give 3. It takes no value of its own, so "--verbose=2" is refused as an
    // unexpected value rather than read as a level.
    root.arg(Arg("verbose").short_name('v').long_name("verbose").action(Action::Count).help("Say more"));
    // The id and the long name differ in sense: giving "--no-color" makes "color" false. When it
    // is absent the match reads true, which is why the accepted rows of this tree expect
    // color=true unless the flag is on the line. SetFalse does not make it repeatable; a second
    // one is refused.
    root.arg(Arg("color").long_name("no-color").action(Action::SetFalse).help("Plain output"));
    // This is an option with a value, not a flag, so a word must follow it. The rows take "yes",
    // "ON" and "0", which shows that letter case does not matter, and refuse "maybe" with the
    // reason "value was not a boolean".
    root.arg(Arg("sure").long_name("sure").kind<Boolish>());
    root.arg(Arg("quiet").short_name('q').flag());
};

// Defaults of flags and counts, plain and conditional.
constexpr vur::cmdline::DefaultIf slow_is_careful[] = {vur::cmdline::DefaultIf::equals("mode", "slow", "true")};
// The value "3" suits a count and no flag. The count "level" uses it as its conditional default,
// and a later row puts the same list on a flag to provoke the complaint about a default that is
// neither true nor false.
constexpr vur::cmdline::DefaultIf slow_is_loud[] = {vur::cmdline::DefaultIf::equals("mode", "slow", "3")};
constexpr Build flag_defaults = [](Tree& t) {
    auto root = t.root("fd");
    root.arg(Arg("mode").long_name("mode"));
    // A flag's conditional default is written as a word, and "true" makes it read as given. With
    // "--mode slow" the match holds careful; with "--mode fast" the condition fails and the flag
    // stays off.
    root.arg(Arg("careful").long_name("careful").flag().default_value_ifs(slow_is_careful));
    // A default is a starting value that an occurrence replaces, not one that is added to: "fd"
    // gives 1 and "fd -ll" gives 2, not 3. The condition goes before the plain default, so "--mode
    // slow" gives 3. Help must not show the number, and its row checks that "[default" is absent.
    root.arg(Arg("level").short_name('l').action(Action::Count).default_value("1").default_value_ifs(slow_is_loud));
};

// A flag that may take a value: true or false after it, or after '='.
constexpr Build bool_flag = [](Tree& t) {
    auto root = t.root("bf");
    // The optional value makes the next word ambiguous. It is taken when it reads true or false;
    // in "--color x" the x stays for the positional. After '=' there is no doubt whose value it
    // is, so "--color=maybe" is refused instead. A flag given false leaves no trace in dump's
    // text.
    root.arg(Arg("color").short_name('c').long_name("color").flag().num_args(0, 1));
    // It receives the word that the flag declines, and so makes the difference between "--color
    // true x" and "--color x" visible: both expect file=x.
    root.arg(Arg("file"));
};

// Later occurrences winning: a pair of flags, a value that may be given
// again, and the setting for a whole command.
constexpr std::string_view color_pair[] = {"color"};
constexpr Build overrides = [](Tree& t) {
    auto root = t.root("ov");
    root.arg(Arg("color").long_name("color").flag());
    // The relation is declared on this side alone but works in either order. "--color --no-color"
    // leaves no-color, the reverse leaves color, and "--color --no-color --color" ends with color,
    // without a complaint that it was given twice.
    root.arg(Arg("no-color").long_name("no-color").flag().overrides_with_all(color_pair));
    // Naming itself lets the option be given again, the later value winning. The default matters
    // for the argument "mode" below: when an occurrence of "name" is thrown out by it, the match
    // falls back to "anon" as if the option had never been on the line.
    root.arg(Arg("name").long_name("name").overrides_with("name").default_value("anon"));
    // A whole occurrence is replaced, not single values. "--size 1 2 --size 3 4" yields [3,4], so
    // nothing from the first pair is left over or counted against the limit of two.
    root.arg(Arg("size").long_name("size").value_names(w_h).overrides_with("size"));
    // It overrides another argument without overriding itself. "--name a --mode m" drops the name,
    // which returns to its default, and "--mode m --name a" drops the mode, which has no default
    // and so disappears from the text.
    root.arg(Arg("mode").long_name("mode").overrides_with("name"));
    // This is the control: no overriding is asked for, so a repetition is refused. The rows use it
    // to pin down when that refusal comes: after the second occurrence has its value, and after an
    // unknown word that it reads on to, so "--once a --once b -z" complains about "-z".
    root.arg(Arg("once").long_name("once"));
};
// Two trees use this list to get a refused value cheaply: "m" is neither of the names, whether the
// option is set once or appended.
constexpr PossibleValue modes[] = {PossibleValue("fast"), PossibleValue("slow")};
constexpr Build parked = [](Tree& t) {
    auto root = t.root("pk");
    // Giving it twice is a fault of the root level that is held back while a subcommand follows.
    // "--once a --once b run" reports what "run" lacks, and the repetition comes to light once
    // "--x 1" satisfies the subcommand.
    root.arg(Arg("once").long_name("once"));
    // A refused value is held back in the same way as a repetition: "--mode m run" complains of
    // the missing '--x <x>', and "--mode m run --x 1" of the invalid value 'm'.
    root.arg(Arg("mode").long_name("mode").possible_values(modes));
    // The required option gives the subcommand a fault of its own. Without it there would be
    // nothing to compare with the root's faults, and the order in which the two levels report
    // could not be seen.
    root.subcommand("run").arg(Arg("x").long_name("x").required());
};
constexpr Build override_self = [](Tree& t) {
    auto root = t.root("os");
    // The setting spares each argument its own overrides_with, and it reaches below the root: "os
    // --level 1 --level 2 -qq" gives level=2 and quiet, and "os sub --x 1 --x 2" gives x=2. It
    // excuses repetition alone; a last "--level" without its value is still refused.
    root.args_override_self();
    root.arg(Arg("level").long_name("level"));
    root.arg(Arg("quiet").short_name('q').flag());
    root.subcommand("sub").arg(Arg("x").long_name("x"));
};

// A choice among named values: one with help, one with aliases, one of two
// words, one hidden.
constexpr std::string_view slow_aliases[] = {"s", "lazy"};
// Each entry brings out a different rule. The help text on "fast" makes "--help" list the values
// one a line while "-h" keeps them in brackets. An alias is accepted and stored as typed. The
// value with a space is quoted in lists. The hidden one is accepted but neither listed nor
// suggested.
constexpr PossibleValue speeds[] = {PossibleValue("fast").help("As fast as it goes"),
                                    PossibleValue("slow").alias_list(slow_aliases), PossibleValue("very slow"),
                                    PossibleValue("warp").hide()};
// These values have no help, aliases or hidden entries, so their lists stay in brackets in short
// and long help alike. Several trees and rows share them, including rows where the list is
// misapplied to a flag or paired with the default "blue".
constexpr PossibleValue colors[] = {PossibleValue("auto"), PossibleValue("always"), PossibleValue("never")};
constexpr Build choices = [](Tree& t) {
    auto root = t.root("sp");
    // A value that is a word of its own is judged when the next word begins. Hence "--speed wrap
    // --bogus" is refused for the unknown option, while "--speed=wrap --bogus" is refused for the
    // value, because an attached one is judged at once.
    root.arg(Arg("speed").long_name("speed").value_name("SPEED").possible_values(speeds).help("How fast"));
    root.arg(Arg("color").long_name("color").value_name("WHEN").possible_values(colors).default_value("auto"));
    // Positionals check their values by the same rules, with '[mode]' in the message in place of
    // an option's name. In "sp nevr x" the surplus word x is reported before the misspelt value.
    root.arg(Arg("mode").possible_values(colors));
};

// Integers within bounds of the program's choosing.
constexpr Build ranges = [](Tree& t) {
    auto root = t.root("rg");
    // The bounds are part of the message, "300 is not in 0..=255". A number too large for 32 bits
    // is told the same thing and not that the type overflowed, while "x1" keeps the parser's own
    // reason about an invalid digit.
    root.arg(Arg("level").long_name("level").value_name("LEVEL").kind<U32>().range(0, 255));
    // A lower bound alone leaves the upper end at the largest 64-bit signed number, and the
    // message prints it. The row "--offset -5" also shows that a negative number is taken as a
    // value, though it starts with '-'.
    root.arg(Arg("offset").long_name("offset").kind<I64>().range_from(-5));
    // The upper bound is inclusive: 10 passes and 11 is refused as "not in 0..=10". The open lower
    // end is printed as 0, the least an unsigned number can be.
    root.arg(Arg("few").long_name("few").kind<U64>().range_to(10));
    // Zero is the one unsigned number that this bound shuts out. Its refusal shows the open upper
    // end at the largest 64-bit unsigned value, which a signed bound could not have held.
    root.arg(Arg("any").long_name("any").kind<U64>().range_from(1));
};

// Values split, lists ended, values that may be left out, words that start with '-'.
constexpr Build shapes = [](Tree& t) {
    auto root = t.root("sh");
    // Values pile up across occurrences and commas alike: "--tag a,b --tag c" gives three. Empty
    // pieces are kept, so "a,,b" is three values with an empty one in the middle and dump prints
    // it back as [a,,b].
    root.arg(Arg("tag").long_name("tag").value_delimiter(',').action(Action::Append));
    // The default goes through the same splitting and conversion as a given value, so "1,2"
    // becomes two numbers. That is why the accepted rows of this tree carry ids=[1,2]. On the line
    // the pieces are judged one by one: "3,x" is refused for 'x' and not for the whole word.
    root.arg(Arg("ids").long_name("ids").kind<U32>().value_delimiter(',').default_value("1,2"));
    // The open count would take "next" in "--exec rm {} ; next". The ";" closes the list, is not
    // stored, and lets the word after it reach the positional.
    root.arg(Arg("exec").long_name("exec").num_args(1, open_count).value_terminator(";"));
    // The optional value gives three cases: absent takes "auto", bare takes "always", and a word
    // after it is its value. Given twice it is a repetition even when bare, but that refusal waits
    // for the next word, since a value could still come: "--color --color --bogus" reports
    // "--bogus".
    root.arg(Arg("color").long_name("color").value_name("WHEN").num_args(0, 1).default_value("auto")
                 .default_missing_value("always"));
    // With '=' demanded, a following word is never taken as the value: "--eq a" gives eq=on and
    // files=a. In a cluster the letter after it is another flag, so "-ex" sets eq=on and x, while
    // "-e=v" gives the value v.
    root.arg(Arg("eq").short_name('e').long_name("eq").num_args(0, 1).require_equals().default_missing_value("on"));
    // Here a value is needed and must be attached, so "--must v" is refused with advice about the
    // equal sign. An attached but empty value is accepted: "--must=" stores an empty text, unlike
    // an option with possible values, for which an empty one counts as none.
    root.arg(Arg("must").long_name("must").require_equals());
    // Once it has begun, words such as "-x" and "--tag" are its values and no longer options. "--"
    // ends the list, unless it stands where the first value is due: "--args -- -x" stores both
    // words.
    root.arg(Arg("args").long_name("args").num_args(1, open_count).allow_hyphen_values());
    root.arg(Arg("x").short_name('x').flag());
    // Two positionals follow each other here, and the open list would leave nothing for the
    // second. The ";" in "sh a b ; c" hands over, giving files=[a,b] and last=c.
    root.arg(Arg("files").num_args(1, open_count).value_terminator(";"));
    root.arg(Arg("last"));
};
// A value for a bare occurrence, where the occurrence needs one; values
// appended one an occurrence, refused when the next word begins.
constexpr Build bare_needs_value = [](Tree& t) {
    auto root = t.root("bn");
    // The default for a bare occurrence is of no use while the option still needs one value, so
    // "-I" alone is refused for the missing value and "foo" is not used. An option like "color" in
    // the tree above also lowers its minimum to zero.
    root.arg(Arg("beta").short_name('I').default_missing_value("foo"));
    // Each occurrence brings one value that is judged when the next word begins. "--mode m --mode
    // fast" is refused for 'm' once the second option is seen, while "--mode m --bogus" is refused
    // for the unknown word.
    root.arg(Arg("mode").long_name("mode").action(Action::Append).possible_values(modes));
};
constexpr Build hyphen_positional = [](Tree& t) {
    auto root = t.root("hp");
    root.arg(Arg("x").short_name('x').flag());
    // A known flag in front is still a flag, so "hp -x a" sets x. After the first word has gone to
    // the list, the same "-x" is a value: "hp -yz -x" stores both, since the cluster "-yz" is not
    // known and opens the list.
    root.arg(Arg("words").num_args(1, open_count).allow_hyphen_values());
};

// Values from the environment and defaults that depend on other arguments.
constexpr Build sourced = [](Tree& t) {
    auto root = t.root("en");
    // The line is asked first, then the variable, then the default: 1 from "--level 1", 3 from
    // EN_LEVEL, 6 otherwise. A value from the environment must pass the same range, so EN_LEVEL=12
    // is refused as not in 0..=9 and does not fall back to the default.
    root.arg(Arg("level").long_name("level").kind<U32>().range(0, 9).env("EN_LEVEL").default_value("6")
                 .help("Compression level"));
    // Help names the variable of this argument but not that of "tags" below, whose hide_env keeps
    // the bracket out altogether. Both still read their variables: the match holds token=s3cret
    // and tags=[a,b].
    root.arg(Arg("token").long_name("token").env("EN_TOKEN").hide_env_values());
    // With the boolish reading, "yes" sets the flag and "off" leaves it unset, so a variable can
    // be present without turning the flag on. "maybe" is refused rather than taken for either.
    root.arg(Arg("quiet").long_name("quiet").flag().env("EN_QUIET").flag_values(FlagValues::Boolish));
    // The variable holds the count itself, so EN_VERBOSE=2 means two. An occurrence on the line
    // replaces it and does not add to it: with "-v" given, the row expects verbose=1.
    root.arg(Arg("verbose").short_name('v').action(Action::Count).env("EN_VERBOSE"));
    root.arg(Arg("tags").long_name("tags").value_delimiter(',').env("EN_TAGS").hide_env());
    // A variable satisfies the requirement, even an empty one: EN_NEED= is accepted and dump
    // prints "need=". With no variable and no option the line is refused. The other environments
    // of this tree set EN_NEED so that this requirement does not hide what they are about.
    root.arg(Arg("need").long_name("need").env("EN_NEED").required());
};
// The first condition that holds decides. "--profile release --fast" meets the first and the last
// and takes 3. The none_if entry ends the search with no default at all, so with "bare" not even
// the plain "0" applies.
constexpr vur::cmdline::DefaultIf by_profile[] = {
    vur::cmdline::DefaultIf::equals("profile", "release", "3"),
    vur::cmdline::DefaultIf::none_if("profile", "bare"),
    vur::cmdline::DefaultIf::equals("fast", "true", "1"),
};
constexpr Build conditional = [](Tree& t) {
    auto root = t.root("cd");
    // This default itself can be seen by conditions, but "dev" meets none of them, so "cd" alone
    // falls through to opt=0.
    root.arg(Arg("profile").long_name("profile").default_value("dev"));
    // Conditions compare texts, and a flag that was given reads as "true". This is what the last
    // condition of the list relies on: "cd --fast" gives opt=1.
    root.arg(Arg("fast").long_name("fast").flag());
    // A value on the line goes before all defaults: "--profile release --opt 2" keeps 2 although
    // the first condition holds.
    root.arg(Arg("opt").long_name("opt").default_value_ifs(by_profile).default_value("0"));
};
// A single entry that takes the default away and gives none in its place. It is put on a required
// argument, to show that it cannot serve as a way out of the requirement.
constexpr vur::cmdline::DefaultIf bare_profile[] = {vur::cmdline::DefaultIf::none_if("profile", "bare")};
constexpr Build conditional_required = [](Tree& t) {
    auto root = t.root("cr");
    root.arg(Arg("profile").long_name("profile").default_value("dev"));
    // Nothing but the line can fill this argument. With "--profile bare" the condition answers
    // that there is no default, the requirement stands, and the line is refused until "--out x" is
    // given.
    root.arg(Arg("out").long_name("out").required().default_value_ifs(bare_profile));
};
// Defaults of several values: plain, conditional, of a bare occurrence; a
// list of one is a plain default, each piece of a list is split.
constexpr std::string_view system_paths[] = {"/usr", "/opt"};
// These take the place of the plain list as a whole when the mode is "dev"; the result is
// [./a,./b] with neither of the system paths in it.
constexpr std::string_view dev_paths[] = {"./a", "./b"};
// The texts are converted like words from the line, since the option that uses them holds 32-bit
// numbers. They stand in for a bare "--level" and have no effect when the option is absent.
constexpr std::string_view loud_levels[] = {"7", "8"};
// A list with one entry must act as a plain default does: one=x without brackets in the match, and
// '[default: x]' in help.
constexpr std::string_view one_default[] = {"x"};
// Two entries give three values, because the delimiter is applied to each entry: "a,b" becomes a
// and b, and c follows. Help prints the entries as they are written here, '[default: a,b c]'.
constexpr std::string_view split_defaults[] = {"a,b", "c"};
// Order matters, since the second condition holds for each given mode, "dev" among them. With the
// entries exchanged, "--mode dev" would get "./here" in place of the two paths. The lists may also
// differ in length: one entry gives two values, the other one.
constexpr vur::cmdline::DefaultIf by_mode[] = {
    vur::cmdline::DefaultIf::equals("mode", "dev", dev_paths),
    vur::cmdline::DefaultIf::present("mode", "./here"),
};
constexpr Build several = [](Tree& t) {
    auto root = t.root("sd");
    root.arg(Arg("mode").long_name("mode"));
    // A given value replaces the whole list of defaults, so "--path /p" holds that one path. The
    // conditional lists defined above go before the plain one in the same way as single defaults
    // do.
    root.arg(Arg("path").long_name("path").num_args(1, open_count).default_values(system_paths)
                 .default_values_ifs(by_mode));
    // The minimum of zero permits the bare form, which stands for both numbers, [7,8]. There is no
    // default for the absent form, so the match then holds nothing for this argument.
    root.arg(Arg("level").long_name("level").kind<U32>().num_args(0, open_count).default_missing_values(loud_levels));
    root.arg(Arg("one").long_name("one").default_values(one_default));
    root.arg(Arg("split").long_name("split").value_delimiter(',').default_values(split_defaults));
    // An empty list is no default, so the argument stays required and "sd" alone is refused. The
    // accepted rows of this tree therefore pass "--none n" whatever else they test.
    root.arg(Arg("none").long_name("none").required().default_values({}));
};
// The first entry converts to a number and the second does not. A check that looked at the start
// of a list and stopped there would miss it, so the rows that use this prove that later entries
// are converted too.
constexpr std::string_view bad_numbers[] = {"1", "x"};
// The condition asks merely whether "mode" is present. Its row runs the bare line "p", where that
// never holds, and still expects the complaint: the list is checked with the tree and not when the
// condition comes true.
constexpr vur::cmdline::DefaultIf bad_condition[] = {vur::cmdline::DefaultIf::present("mode", bad_numbers)};
// One entry for each variable that the tree reads, so that a single row covers a number, a text, a
// flag, a count, a split list and an empty value.
constexpr std::string_view env_all[] = {"EN_LEVEL=3", "EN_TOKEN=s3cret", "EN_QUIET=yes", "EN_VERBOSE=2",
                                        "EN_TAGS=a,b", "EN_NEED="};
constexpr std::string_view env_need[] = {"EN_NEED=x"};
constexpr std::string_view env_bad_level[] = {"EN_NEED=x", "EN_LEVEL=12"};
constexpr std::string_view env_bad_flag[] = {"EN_NEED=x", "EN_QUIET=maybe"};
constexpr std::string_view env_quiet_off[] = {"EN_NEED=x", "EN_QUIET=off"};
// The list names "quiet" from the side of "loud". Which side declares it makes no difference on
// the command line; the environment is where the rows using it look for a limit.
constexpr std::string_view loud_pair[] = {"quiet"};
constexpr Build env_override = [](Tree& t) {
    auto root = t.root("eo");
    // The flag can come from the line or from its variable, and an override removes just the
    // first. With EO_QUIET=true, "--quiet --loud" drops the occurrence, but the variable still
    // sets the flag.
    root.arg(Arg("quiet").long_name("quiet").flag().env("EO_QUIET"));
    // Because the variable survives the override, both flags would end up set, and the line is
    // refused as a conflict. "--loud" alone clashes in the same way, and with no variable "--quiet
    // --loud" simply gives loud.
    root.arg(Arg("loud").long_name("loud").flag().overrides_with_all(loud_pair));
};
constexpr std::string_view env_eo_quiet[] = {"EO_QUIET=true"};
// A default that depends on an argument defined later, which the
// environment may give; a command that shows help when given nothing.
constexpr vur::cmdline::DefaultIf by_target[] = {vur::cmdline::DefaultIf::equals("target", "arm", "thumb")};
constexpr Build later_env = [](Tree& t) {
    auto root = t.root("le");
    // "Nothing" here means nothing on the line and nothing in the environment. With LE_TARGET set,
    // a bare "le" goes on to match; without it the bare line ends in help, though "isa" has a
    // default.
    root.arg_required_else_help();
    // The condition looks at "target", which is defined after this argument and filled here from
    // its variable. The defaults must therefore be settled after the environment has been read for
    // all arguments; done one by one, "isa" would come out as native.
    root.arg(Arg("isa").long_name("isa").default_value_ifs(by_target).default_value("native"));
    root.arg(Arg("target").long_name("target").env("LE_TARGET"));
};
constexpr std::string_view env_arm[] = {"LE_TARGET=arm"};
// A kind over a function of the program's, which checks each word and says
// why it refuses one: every piece of a split value, a value from the
// environment and a default too.
constexpr vur::cmdline::Expected<std::uint32_t, std::string_view> even(std::string_view word) {
    // The word is first converted as an ordinary 32-bit number into n. The order of the test below
    // matters: n is judged for being even once the conversion has reported no fault.
    std::uint32_t n = 0;
    // Both failures get the same reason, so "x" and "5" would each be told "not an even number".
    // The message then joins it to the value and the option: "invalid value '5' for '--step
    // <step>': not an even number".
    if (U32::convert(word, n) != vur::cmdline::ValueFault::None || n % 2 != 0)
        return vur::cmdline::Unexpected(std::string_view("not an even number"));
    // Zero counts as even and is accepted. The returned number is what the match stores, so the
    // text is not converted a second time.
    return n;
}
using EvenKind = vur::cmdline::Parsed<&even>;
constexpr Build made = [](Tree& t) {
    // The checked function sees pieces, not words: "4,8" passes as two calls' worth of values and
    // "4,5" is refused for '5' alone. The default "2" must satisfy it as well, since a default its
    // kind refuses is reported as a mistake in the tree.
    t.root("mk").arg(Arg("step").long_name("step").kind<EvenKind>().value_delimiter(',').env("MK_STEP").default_value("2"));
};
constexpr std::string_view env_odd_step[] = {"MK_STEP=3"};
// A global read from the environment where the line does not give it, on
// either side of its subcommand.
constexpr Build global_env = [](Tree& t) {
    auto root = t.root("prog");
    // The value belongs to the whole path of commands. Given before or after "sub" it reads the
    // same at both levels, and the variable is used at both when neither level was given it.
    root.arg(Arg("dir").short_name('C').long_name("dir").env("PROG_DIR").global());
    root.subcommand("sub");
};
constexpr std::string_view env_dir[] = {"PROG_DIR=/env"};
// Conflicts with values from the environment, by relation and by list, and
// one flag overriding another that its variable may set; a default that
// conflicts with nothing.
constexpr std::string_view with_wide[] = {"wide"};
constexpr Build env_conflicts = [](Tree& t) {
    auto root = t.root("ec");
    // It overrides an argument that is defined on the next line, so names in relations are
    // resolved later than here. When SLOW sets that argument, overriding does not help: "--fast"
    // is refused as a conflict with '--slow' from the environment.
    root.arg(Arg("fast").long_name("fast").flag().overrides_with("slow"));
    root.arg(Arg("slow").long_name("slow").flag().env("SLOW"));
    // The relation is added to what arg() returns, after the argument has joined the tree, where
    // others are set on the Arg beforehand. It names "loud" before that is declared. Both flags
    // may also come from variables, and then the message names the variable of each.
    root.arg(Arg("quiet").long_name("quiet").flag().env("QUIET")).conflicts_with("loud");
    root.arg(Arg("loud").long_name("loud").flag().env("LOUD"));
    // This default is in place whenever "--quiet" is given, and the two are declared to conflict.
    // The row "ec --quiet" nevertheless expects both in the match, since a default is not
    // something the user gave.
    root.arg(Arg("mode").long_name("mode").default_value("plain")).conflicts_with("quiet");
};
constexpr Build env_lists = [](Tree& t) {
    auto root = t.root("el");
    // The conflict is declared as a list on the argument itself, the other way to say what
    // conflicts_with says above. Both must treat a variable alike: WIDE=true clashes with
    // "--narrow", an unset WIDE does not.
    root.arg(Arg("narrow").long_name("narrow").flag().conflicts_with_all(with_wide));
    root.arg(Arg("wide").long_name("wide").flag().env("WIDE"));
};
constexpr std::string_view env_slow[] = {"SLOW=true"};
constexpr std::string_view env_loud[] = {"LOUD=true"};
constexpr std::string_view env_quiet_loud[] = {"QUIET=true", "LOUD=true"};
constexpr std::string_view env_wide[] = {"WIDE=true"};
// The length is passed because a plain literal would end at the NUL and leave the ordinary name
// "TOKEN". Ten covers five letters, the NUL and the four letters of "prod".
constexpr std::string_view nul_name{"TOKEN\0prod", 10};
// A flag's variable read by each of the flag readers, one that reads false
// when given, and a count's, a number.
constexpr Build flag_env = [](Tree& t) {
    auto root = t.root("fe");
    // The default reading is strict: "true" and "false" in lower case and nothing else. "1" and
    // "TRUE" are refused with the list of the two words, "tru" also gets a tip, and an empty
    // variable counts as a missing value.
    root.arg(Arg("on").long_name("on").flag().env("FE_ON"));
    // The variable gives the value of "color", not the question whether "--no-color" was given.
    // FE_COLOR=false therefore makes it false and FE_COLOR=true leaves it true, with no inversion.
    root.arg(Arg("color").long_name("no-color").action(Action::SetFalse).env("FE_COLOR"));
    // The boolish reading takes "1" and "On" for true and "0" for false. An empty or unknown word
    // is refused with "value was not a boolean", and its rows check that no list of possible
    // values is shown.
    root.arg(Arg("yes").long_name("yes").flag().env("FE_YES").flag_values(FlagValues::Boolish));
    // The falsey reading refuses none of the words tried on it: an empty value and "No" are false,
    // and "random" and "1" are true.
    root.arg(Arg("any").long_name("any").flag().env("FE_ANY").flag_values(FlagValues::Falsey));
    // A count reads its variable as a number, so "3" gives v=3. "true", which would suit a flag,
    // fails with the reason for a bad digit.
    root.arg(Arg("v").short_name('v').action(Action::Count).env("FE_V"));
};
// One entry stands in each environment, so a row varies one flag and the rest keep their state
// without a variable. Hence the color=true in the accepted rows that leave FE_COLOR alone, as that
// flag reads true when nothing sets it.
constexpr std::string_view on_true[] = {"FE_ON=true"}, on_false[] = {"FE_ON=false"}, on_1[] = {"FE_ON=1"},
                           on_upper[] = {"FE_ON=TRUE"}, on_tru[] = {"FE_ON=tru"}, on_empty[] = {"FE_ON="},
                           color_false[] = {"FE_COLOR=false"}, color_true[] = {"FE_COLOR=true"},
                           color_0[] = {"FE_COLOR=0"}, yes_1[] = {"FE_YES=1"}, yes_on[] = {"FE_YES=On"},
                           yes_0[] = {"FE_YES=0"}, yes_empty[] = {"FE_YES="}, yes_maybe[] = {"FE_YES=maybe"},
                           any_empty[] = {"FE_ANY="}, any_no[] = {"FE_ANY=No"}, any_random[] = {"FE_ANY=random"},
                           any_1[] = {"FE_ANY=1"}, v_3[] = {"FE_V=3"}, v_true[] = {"FE_V=true"};

constexpr Build trailing_split = [](Tree& t) {
    auto root = t.root("tr");
    root.arg(Arg("x").short_name('x').flag());
    // Once the first word has reached this argument, "-x" and even "--" are values. The delimiter
    // still applies, so "a,b -x --" after the flag gives [a,b,-x,--].
    root.arg(Arg("rest").trailing().value_delimiter(','));
};

// A caller's enum, named by possible values; case-blind matching; a list
// help keeps to itself.
enum class Speed : std::uint8_t { Fast, Slow, Warp };
// The position in this array ties a name to the value at the same place in the next one, so the
// two must keep the same order and length. The aliases share their entry's place: "lazy" gives the
// same enumerator as "slow".
constexpr PossibleValue speed_names[] = {PossibleValue("fast"), PossibleValue("slow").alias_list(slow_aliases),
                                         PossibleValue("warp").hide()};
// The second array of the pair. The rows check the result by number: "slow" must come out as 1 and
// "warp", hidden but accepted, as 2.
constexpr Speed speed_values[] = {Speed::Fast, Speed::Slow, Speed::Warp};
using SpeedKind = vur::cmdline::Enum<speed_names, speed_values>;
constexpr Build enums = [](Tree& t) {
    auto root = t.root("en");
    root.arg(Arg("speed").long_name("speed").kind<SpeedKind>());
    // Ignoring case affects the comparison and not what is stored: "NEVER" is accepted and the
    // match holds "NEVER" as typed. The "quiet" option after it has the same names without this
    // setting and refuses the same word.
    root.arg(Arg("when").long_name("when").possible_values(colors).ignore_case());
    // Hiding the list changes help and nothing else. The help line shows just "Kept quiet", while
    // a word that is none of the values is still refused.
    root.arg(Arg("quiet").long_name("quiet").possible_values(colors).hide_possible_values().help("Kept quiet"));
};

// An enum named by its own enumerators, as clap's ValueEnum derive names a
// Rust enum's variants: each in kebab case.
enum class Scale : std::uint8_t { Celsius, KelvinAbsolute, HTTP_Unit, F2Degrees };
using ScaleKind = vur::cmdline::ValueEnum<Scale::Celsius, Scale::KelvinAbsolute, Scale::HTTP_Unit, Scale::F2Degrees>;
constexpr Build value_enums = [](Tree& t) {
    // The default is given by the derived name, "celsius", and converted like a word from the
    // line, so the match holds enumerator 0. The spelling used in the code, "KelvinAbsolute", is
    // refused; its name here is "kelvin-absolute".
    t.root("sc").arg(Arg("scale").long_name("scale").kind<ScaleKind>().default_value("celsius").help("Which scale"));
};
// Checks the derivation at compile time on an enum of the library itself, so a compiler that
// spells enumerator names in a way the derivation does not expect stops the build here.
static_assert(vur::cmdline::detail::enumerator_name<vur::cmdline::Action::SetTrue>::view == "set-true");

// ---- the rows -------------------------------------------------------------------

enum class Is : std::uint8_t { Accepted, Refused, Defect };
// The kind has a meaning for Refused alone. For the other two it keeps its zero value, and the
// code that handles those rows does not read it.
struct Outcome {
    Is is;
    Kind kind{};
};
constexpr Outcome accepted{Is::Accepted};
constexpr Outcome defect{Is::Defect};
// Lets a row name the expected kind beside the outcome, where Accepted and Defect are constants
// because they carry nothing more.
constexpr Outcome refused(Kind kind) { return {Is::Refused, kind}; }

// An aggregate whose last members have defaults, so a row lists just as many as it needs. The
// order counts: a row that sets an environment must first fill in `absent` and `whole`, which is
// why many rows contain "{}, false" before it.
struct Case {
    std::string_view convention; // what a user expects
    // A plain function pointer, which a lambda without captures converts to. Rows can thus name a
    // shared tree or write a small one in place, and the table can still be a constant.
    Build tree;
    // Because the words are cut at spaces, a row cannot hold a value with a space in it, and two
    // spaces in a row would produce an empty word.
    std::string_view line;       // the words, the program's name first, between single spaces
    Outcome outcome;
    // Accepted: what the match holds (see dump). Refused: a part of the
    // message, or all of it when `whole`. Defect: a part of the report.
    std::string_view text;
    // For refused rows. A row may leave `text` empty and rely on this alone, as the one that wants
    // no tip for "wrap" does: an empty text is found in any message, so just the absence is
    // tested.
    std::string_view absent = {}; // nowhere in the message
    bool whole = false;
    // Read by the function that checks accepted and refused rows. The test for defects matches
    // without it, so an environment on such a row would have no effect.
    std::span<const std::string_view> env = {}; // the environment, "NAME=value" each; empty when none
};

// Two tests walk this table and each picks its own rows: those with a match or a refusal run in
// the test process, those with a defect stop a child process. A row builds its tree afresh, so
// rows can be added, removed or moved without touching their neighbours.
constexpr Case cases[] = {
    // Several values per occurrence, and their placeholders.
    {"two names, two values", counts, "img --size 3 4", accepted, "size=[3,4]"},
    {"a fixed count short", counts, "img --size 3", refused(Kind::ValueRejected),
     "error: 2 values required for '--size <W> <H>' but 1 was provided\n\nUsage: img [OPTIONS] [FILE]...\n\n"
     "For more information, try '--help'.",
     {}, true},
    {"an attached value counts as one", counts, "img --size=3", refused(Kind::ValueRejected),
     "2 values required for '--size <W> <H>' but 1 was provided"},
    {"none at all", counts, "img --size", refused(Kind::ValueRejected),
     "a value is required for '--size <W> <H>' but none was supplied"},
    {"an option stops the values", counts, "img --size 3 --rgb 1 2 3", refused(Kind::ValueRejected),
     "2 values required for '--size <W> <H>' but 1 was provided"},
    {"extra words are not taken", counts, "img --size 3 4 5", accepted, "size=[3,4] files=5"},
    {"too few, then an unknown word", counts, "img --size 3 --bogus", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '--bogus' found"},
    {"too few, then a known one", counts, "img --size 3 --off", refused(Kind::ValueRejected), "2 values required"},
    {"below a minimum", counts, "img --rgb 1 2", refused(Kind::ValueRejected),
     "error: 3 values required by '--rgb <C> <C> <C>...'; only 2 were provided"},
    {"a minimum met, more taken", counts, "img --rgb 1 2 3 4", accepted, "rgb=[1,2,3,4]"},
    {"one or more", counts, "img -i a b -i c", refused(Kind::ConflictingArguments),
     "the argument '--input <FILE>...' cannot be used multiple times"},
    {"one or more, once", counts, "img -i a b", accepted, "input=[a,b]"},
    {"a range of two", counts, "img --pair x y z", accepted, "pair=[x,y] files=z"},
    {"a fixed count from a short name", counts, "img -o 1 2 3", accepted, "xyz=[1,2,3]"},
    {"a fixed count attached", counts, "img -o1", refused(Kind::ValueRejected),
     "3 values required for '-o <X> <X> <X>' but 1 was provided"},
    {"a bounded positional list", counts, "img a b c", accepted, "files=[a,b,c]"},
    {"beyond its maximum", counts, "img a b c d", refused(Kind::ValueRejected),
     "error: unexpected value 'd' for '[FILE]...' found; no more were expected"},
    {"no values makes a flag", counts, "img --off", accepted, "off"},
    {"placeholders in help", counts, "img --help", refused(Kind::HelpRequested),
     "Usage: img [OPTIONS] [FILE]...\n\nArguments:\n  [FILE]...\n\nOptions:\n"
     "      --size <W> <H>        Width and height\n      --rgb <C> <C> <C>...\n"
     "  -i, --input <FILE>...\n      --pair <A> [B]\n      --more <A> [B]...\n"
     "  -o <X> <X> <X>\n      --off\n  -h, --help                Print help",
     {}, true},
    {"a flag that may take a value, alone", bool_flag, "bf --color", accepted, "color"},
    {"given false after it", bool_flag, "bf --color false", accepted, ""},
    {"given true after it", bool_flag, "bf --color true x", accepted, "color file=x"},
    {"given false after '='", bool_flag, "bf --color=false", accepted, ""},
    {"a short one given false", bool_flag, "bf -c false", accepted, ""},
    {"another word is no value of it", bool_flag, "bf --color x", accepted, "color file=x"},
    {"a value that is no boolean after '='", bool_flag, "bf --color=maybe", refused(Kind::ValueRejected),
     "error: invalid value 'maybe' for '--color"},
    {"a fixed positional", fixed_positional, "pt 1 2", accepted, "point=[1,2]"},
    {"a fixed positional short", fixed_positional, "pt 1", refused(Kind::ValueRejected),
     "error: 2 values required for '<A> <B>' but 1 was provided\n\nUsage: pt <A> <B>"},
    // A fixed count of several takes every word it can, and is checked once
    // they end, as clap checks it.
    {"and then no more", fixed_positional, "pt 1 2 3", refused(Kind::ValueRejected),
     "error: 2 values required for '<A> <B>' but 3 were provided\n"},
    {"none more after --", fixed_positional, "pt 1 2 -- --", refused(Kind::ValueRejected),
     "error: 2 values required for '<A> <B>' but 3 were provided\n"},
    {"a fixed count before the last positional leaves it the last word", fixed_before_last, "fb 1 2 3 4",
     refused(Kind::ValueRejected), "error: 2 values required for '<A> <B>' but 3 were provided\n"},
    {"and is filled as it should", fixed_before_last, "fb 1 2 3", accepted, "point=[1,2] last=3"},
    {"an appended positional of one value a time takes each word", appended_one, "ao a b c", accepted, "p=[a,b,c]"},
    // last(): only the words after "--", and every one of them.
    {"before --, not the last positional", after_dashes, "lp x y", refused(Kind::UnexpectedArgument),
     "error: unexpected argument 'y' found\n"},
    {"after --, the last positional", after_dashes, "lp x -- y", accepted, "a=x rest=y"},
    {"after --, the ones before it skipped", after_dashes, "lp -- y", accepted, "rest=y"},
    {"after --, every word its own", after_dashes, "lp -- x y", refused(Kind::ConflictingArguments),
     "the argument '[rest]' cannot be used multiple times"},
    {"in usage after --", after_dashes, "lp --help", refused(Kind::HelpRequested),
     "Usage: lp [OPTIONS] [a] [-- <rest>]\n\nArguments:\n  [a]\n  [rest]\n"},
    {"a list of them, options too", after_dashes_needed, "lr x -- y z -f", accepted, "a=x rest=[y,z,-f]"},
    {"a required one after an optional one", after_dashes_needed, "lr x", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  <REST>...\n\nUsage: lr <a> -- <REST>...\n"},
    {"its usage when required", after_dashes_needed, "lr -h", refused(Kind::HelpRequested), "Usage: lr [a] -- <REST>...\n"},
    {"one with a name", [](Tree& t) { t.root("p").arg(Arg("x").long_name("x").last()); }, "p", defect,
     "a last positional with a name, argument 'x'"},
    {"one before another positional", [](Tree& t) {
         // The mistake is in the order: the last positional is declared first and another
         // positional after it. The complaint names 'y', the one that follows, and not 'x'.
         auto root = t.root("p");
         root.arg(Arg("x").last());
         root.arg(Arg("y"));
     }, "p", defect, "a positional after the last one, argument 'y'"},
    {"a required one beside subcommands", [](Tree& t) {
         // Required values behind "--" and a subcommand cannot both be asked of one line, so the
         // tree is rejected as a whole. Either part alone is allowed; the tree "lr" has such a
         // positional without subcommands.
         auto root = t.root("p");
         root.arg(Arg("x").last().required());
         root.subcommand("s");
     }, "p", defect, "a required last positional beside subcommands"},
    {"an optional list positional", optional_list, "ls --help", refused(Kind::HelpRequested), "Usage: ls [FILE]...\n"},
    {"an appended positional split at commas", appended_positional, "ap a,b c d,e", accepted, "p=[a,b,c,d,e]"},
    {"a positional list of one occurrence", paused_list, "pl v v", accepted, "in=[v,v]"},
    {"not resumed after an option", paused_list, "pl v -D w", refused(Kind::ConflictingArguments),
     "error: the argument '[in]...' cannot be used multiple times\n"},
    {"nor after it is full", paused_list, "pl v v -D v w", refused(Kind::ConflictingArguments),
     "error: the argument '[in]...' cannot be used multiple times\n"},
    {"a run an option ends, checked then", runs, "rn a -y", refused(Kind::ValueRejected),
     "error: 2 values required by '[P] [P]...'; only 1 was provided\n"},
    {"before the option's value", runs, "rn a -o", refused(Kind::ValueRejected),
     "error: 2 values required by '[P] [P]...'; only 1 was provided\n"},
    {"before an unknown word the option reads on to", runs, "rn a -o --bogus", refused(Kind::ValueRejected),
     "error: 2 values required by '[P] [P]...'; only 1 was provided\n"},
    {"before help", runs, "rn a -h", refused(Kind::ValueRejected), "error: 2 values required by '[P] [P]...'"},
    {"after an unknown option", runs, "rn a --bogus", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '--bogus' found\n"},
    {"after an option, a subcommand's name is the subcommand", runs, "rn a b -y run", accepted, "pair=[a,b] y [run]"},
    {"a run given again, its count first", runs, "rn a b -y c", refused(Kind::ValueRejected),
     "error: 2 values required by '[P] [P]...'; only 1 was provided\n"},
    {"then the repetition", runs, "rn a b -y c d", refused(Kind::ConflictingArguments),
     "error: the argument '[P] [P]...' cannot be used multiple times\n"},
    {"a run given again, then an unknown option", runs, "rn a b -y c --bogus", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '--bogus' found\n"},
    {"a near name after the option is a run given again", runs, "rn a b -y rnu", refused(Kind::ValueRejected),
     "error: 2 values required by '[P] [P]...'; only 1 was provided\n"},
    {"an appended run of a fixed count, too long", appended_runs, "ar a b c", refused(Kind::ValueRejected),
     "error: 2 values required for '[P] [P]...' but 3 were provided\n"},
    {"each run its own count", appended_runs, "ar a b -y c d", accepted, "pair=[a,b,c,d] y"},
    {"the last run too", appended_runs, "ar a b -y c", refused(Kind::ValueRejected),
     "error: 2 values required for '[P] [P]...' but 1 was provided\n"},
    {"an appended run ended by a subcommand's name", appended_runs, "ar a b -y run", accepted, "pair=[a,b] y [run]"},
    {"a list before a required positional", copy, "cp a b c", accepted, "src=[a,b] dest=c"},
    {"a list of one before it", copy, "cp a c", accepted, "src=a dest=c"},
    {"an option after", copy, "cp a b c -f", accepted, "src=[a,b] dest=c force"},
    {"the word before an option is the last", copy, "cp a -f b c", refused(Kind::UnexpectedArgument),
     "error: unexpected argument 'b' found\n"},
    {"after --, the last word", copy, "cp a -- b c", accepted, "src=[a,b] dest=c"},
    {"too few for both", copy, "cp a", refused(Kind::RequiredArgumentMissing), "<DEST>"},
    {"a terminated positional list", terminated_list, "tl ls x ; a b", accepted, "cmd=[ls,x] rest=[a,b]"},
    {"a hyphen word with a letter no short has", hyphen_single, "hs -xz", accepted, "word=-xz"},
    {"a hyphen word of known shorts", hyphen_single, "hs -xy", accepted, "x y"},

    // Counting flags, false when given, boolean words.
    {"a count's default", flag_defaults, "fd", accepted, "level=1"},
    {"a count given beats its default", flag_defaults, "fd -ll", accepted, "level=2"},
    {"conditional defaults of a flag and a count", flag_defaults, "fd --mode slow", accepted,
     "mode=slow careful level=3"},
    {"the condition not holding", flag_defaults, "fd --mode fast", accepted, "mode=fast level=1"},
    {"help shows no count's starting number", flag_defaults, "fd --help", refused(Kind::HelpRequested),
     "  -l...\n", "[default"},
    {"a count in a cluster", flags, "fl -vvv", accepted, "verbose=3 color=true"},
    {"a count across words", flags, "fl --verbose -v --verbose", accepted, "verbose=3 color=true"},
    {"no count", flags, "fl", accepted, "color=true"},
    {"a count among other flags", flags, "fl -vqv", accepted, "verbose=2 color=true quiet"},
    {"a count takes no value", flags, "fl --verbose=2", refused(Kind::ValueRejected),
     "unexpected value '2' for '--verbose...' found; no more were expected"},
    {"a count in help", flags, "fl --help", refused(Kind::HelpRequested),
     "Usage: fl [OPTIONS]\n\nOptions:\n  -v, --verbose...   Say more\n      --no-color     Plain output\n"
     "      --sure <sure>\n  -q\n  -h, --help         Print help",
     {}, true},
    {"false when given", flags, "fl --no-color", accepted, "color=false"},
    {"still once only", flags, "fl --no-color --no-color", refused(Kind::ConflictingArguments),
     "the argument '--no-color' cannot be used multiple times"},
    {"yes", flags, "fl --sure yes", accepted, "color=true sure=true"},
    {"ON in capitals", flags, "fl --sure=ON", accepted, "color=true sure=true"},
    {"0 is no", flags, "fl --sure 0", accepted, "color=true sure=false"},
    {"not a boolean", flags, "fl --sure maybe", refused(Kind::ValueRejected),
     "error: invalid value 'maybe' for '--sure <sure>': value was not a boolean"},

    // The later occurrence wins where overriding is asked for.
    {"the later of a pair", overrides, "ov --color --no-color", accepted, "no-color name=anon"},
    {"either way round", overrides, "ov --no-color --color", accepted, "color name=anon"},
    {"back and forth", overrides, "ov --color --no-color --color", accepted, "color name=anon"},
    {"a value given again", overrides, "ov --name a --name b", accepted, "name=b"},
    {"all the values of the last", overrides, "ov --size 1 2 --size 3 4", accepted, "name=anon size=[3,4]"},
    {"a discarded value takes its default", overrides, "ov --name a --mode m", accepted, "name=anon mode=m"},
    {"and the other way", overrides, "ov --mode m --name a", accepted, "name=a"},
    {"no overriding asked for", overrides, "ov --once a --once b", refused(Kind::ConflictingArguments),
     "the argument '--once <once>' cannot be used multiple times"},
    // Given again, an argument is refused once that occurrence has taken its
    // values: a fault in them, or an unknown word it reads on to, comes first.
    {"given again without its value", overrides, "ov --once=a --once", refused(Kind::ValueRejected),
     "error: a value is required for '--once <once>' but none was supplied"},
    {"given again before an unknown word", overrides, "ov --once a --once -z", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '-z' found"},
    {"given again with its value, then an unknown word", overrides, "ov --once a --once b -z",
     refused(Kind::UnexpectedArgument), "error: unexpected argument '-z' found"},
    {"given again with its value, then a known one", overrides, "ov --once a --once b --name x",
     refused(Kind::ConflictingArguments), "the argument '--once <once>' cannot be used multiple times"},
    {"given again, then itself without a value before an unknown word", overrides, "ov --once a --once b --once --bogus",
     refused(Kind::ConflictingArguments), "the argument '--once <once>' cannot be used multiple times"},
    {"given again with its value in the word, refused at once", overrides, "ov --once a --once=b -z",
     refused(Kind::ConflictingArguments), "the argument '--once <once>' cannot be used multiple times"},
    {"given again, '--' is not the next word", overrides, "ov --once a --once b -- x", refused(Kind::UnexpectedArgument),
     "error: unexpected argument 'x' found"},
    {"without its value before '--', the word after it", overrides, "ov --once -- x", refused(Kind::UnexpectedArgument),
     "error: unexpected argument 'x' found"},
    // The word an option without its value reads on to comes first where
    // it is refused before it gives anything.
    {"without its value, then a flag given a value", overrides, "ov --once --color=x", refused(Kind::ValueRejected),
     "error: unexpected value 'x' for '--color' found; no more were expected"},
    {"without its value, then a value without its '='", shapes, "sh --ids --must v", refused(Kind::ValueRejected),
     "error: equal sign is needed when assigning values to '--must=<must>'"},
    {"without its value, then a flag in a cluster given a value", shapes, "sh --ids -x=1", refused(Kind::ValueRejected),
     "error: a value is required for '--ids <ids>' but none was supplied"},
    // Bare, a value that may be left out could still come: it waits too.
    {"given again bare, before an unknown word", shapes, "sh --color --color --bogus", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '--bogus' found"},
    {"given again bare, then a known one", shapes, "sh --color --color -x", refused(Kind::ConflictingArguments),
     "the argument '--color [<WHEN>]' cannot be used multiple times"},
    {"given again bare, last", shapes, "sh --color --color", refused(Kind::ConflictingArguments),
     "the argument '--color [<WHEN>]' cannot be used multiple times"},
    // What the next word is refused before it gives anything comes first:
    // a value without its '=', a value for a flag in the word.
    {"given again, then a value without its '='", shapes, "sh --color a --color b --must v",
     refused(Kind::ValueRejected), "error: equal sign is needed when assigning values to '--must=<must>'"},
    {"given again, then one with its '='", shapes, "sh --color a --color b --must=v",
     refused(Kind::ConflictingArguments), "the argument '--color [<WHEN>]' cannot be used multiple times"},
    {"given again, then a flag given a value", overrides, "ov --once a --once b --color=x",
     refused(Kind::ValueRejected), "error: unexpected value 'x' for '--color' found; no more were expected"},
    {"a flag given again in a cluster, before its '='", flags, "fl -q -q=x", refused(Kind::ConflictingArguments),
     "the argument '-q' cannot be used multiple times"},
    // A subcommand's name is not the next word either: what the subcommand
    // lacks, or its help, comes first; then the repetition.
    {"given again, then a subcommand lacking", parked, "pk --once a --once b run", refused(Kind::RequiredArgumentMissing),
     "error: the following required arguments were not provided:\n  --x <x>\n"},
    {"given again, then a subcommand satisfied", parked, "pk --once a --once b run --x 1",
     refused(Kind::ConflictingArguments), "the argument '--once <once>' cannot be used multiple times"},
    {"given again, then the help subcommand", parked, "pk --once a --once b help", refused(Kind::HelpRequested),
     "Usage: pk [OPTIONS] [COMMAND]"},
    {"a value refused, then a subcommand lacking", parked, "pk --mode m run", refused(Kind::RequiredArgumentMissing),
     "--x <x>"},
    {"a value refused, then a subcommand satisfied", parked, "pk --mode m run --x 1", refused(Kind::ValueRejected),
     "error: invalid value 'm' for '--mode <mode>'"},
    {"a flag given again with a value", overrides, "ov --color --color=x", refused(Kind::ValueRejected),
     "error: unexpected value 'x' for '--color' found; no more were expected"},
    {"a flag given again where arguments override themselves", override_self, "os -qq --level", refused(Kind::ValueRejected),
     "a value is required"},
    {"a command's arguments override themselves", override_self, "os --level 1 --level 2 -qq", accepted,
     "level=2 quiet"},
    {"and its subcommands'", override_self, "os sub --x 1 --x 2", accepted, "[sub] x=2"},

    // Possible values: accepted by name or alias, listed when refused.
    {"a possible value", choices, "sp --speed fast", accepted, "speed=fast color=auto"},
    {"an alias, stored as typed", choices, "sp --speed lazy", accepted, "speed=lazy color=auto"},
    {"a hidden value is accepted", choices, "sp --speed warp", accepted, "speed=warp color=auto"},
    {"a value none of them", choices, "sp --speed slwo", refused(Kind::ValueRejected),
     "error: invalid value 'slwo' for '--speed <SPEED>'\n  [possible values: fast, slow, \"very slow\"]\n\n"
     "  tip: a similar value exists: 'slow'\n\nFor more information, try '--help'.",
     {}, true},
    {"nothing similar, no tip", choices, "sp --color purple", refused(Kind::ValueRejected),
     "error: invalid value 'purple' for '--color <WHEN>'\n  [possible values: auto, always, never]\n\nFor more"},
    {"no alias or hidden value suggested", choices, "sp --speed wrap", refused(Kind::ValueRejected), {}, "tip:"},
    // A value that was a word of its own is judged when the next word
    // begins: an unknown word there is told first; an attached one at once.
    {"a refused value, then an unknown word", choices, "sp --speed wrap --bogus", refused(Kind::UnexpectedArgument),
     "error: unexpected argument '--bogus' found"},
    {"a refused value, then a known option", choices, "sp --speed wrap --color auto", refused(Kind::ValueRejected),
     "error: invalid value 'wrap' for '--speed <SPEED>'"},
    {"a refused positional, '--', then a word too many", choices, "sp nevr -- x", refused(Kind::UnexpectedArgument),
     "error: unexpected argument 'x' found"},
    {"given again, its value refused: the repetition first", choices, "sp --speed fast --speed=wrap",
     refused(Kind::ConflictingArguments), "the argument '--speed <SPEED>' cannot be used multiple times"},
    {"and with the value a word of its own", choices, "sp --speed=fast --speed wrap", refused(Kind::ConflictingArguments),
     "the argument '--speed <SPEED>' cannot be used multiple times"},
    {"a refused positional, then a word too many", choices, "sp nevr x", refused(Kind::UnexpectedArgument),
     "error: unexpected argument 'x' found"},
    {"an appended one refused, then an unknown word", bare_needs_value, "bn --mode m --bogus",
     refused(Kind::UnexpectedArgument), "error: unexpected argument '--bogus' found"},
    {"an appended one refused, then a known one", bare_needs_value, "bn --mode m --mode fast",
     refused(Kind::ValueRejected), "error: invalid value 'm' for '--mode <mode>'"},
    {"an attached value refused at once", choices, "sp --speed=wrap --bogus", refused(Kind::ValueRejected),
     "error: invalid value 'wrap' for '--speed <SPEED>'"},
    {"a positional's values", choices, "sp nevr", refused(Kind::ValueRejected),
     "invalid value 'nevr' for '[mode]'\n  [possible values: auto, always, never]\n\n  tip: a similar value exists: 'never'"},
    {"an empty one is none", choices, "sp --speed=", refused(Kind::ValueRejected),
     "error: a value is required for '--speed <SPEED>' but none was supplied\n  [possible values: fast, slow, \"very slow\"]\n"},
    {"a missing value lists them", choices, "sp --speed", refused(Kind::ValueRejected),
     "error: a value is required for '--speed <SPEED>' but none was supplied\n  [possible values: fast, slow, \"very slow\"]"},
    {"listed in help", choices, "sp -h", refused(Kind::HelpRequested),
     "Usage: sp [OPTIONS] [mode]\n\nArguments:\n  [mode]  [possible values: auto, always, never]\n\nOptions:\n"
     "      --speed <SPEED>  How fast [possible values: fast, slow, \"very slow\"]\n"
     "      --color <WHEN>   [default: auto] [possible values: auto, always, never]\n"
     "  -h, --help           Print help (see more with '--help')",
     {}, true},
    // A value with help of its own makes the long help list them, one a line.
    {"listed with their help in the long help", choices, "sp --help", refused(Kind::HelpRequested),
     "      --speed <SPEED>\n          How fast\n          \n          Possible values:\n"
     "          - fast: As fast as it goes\n          - slow\n          - \"very slow\"\n\n"
     "      --color <WHEN>\n          [default: auto] [possible values: auto, always, never]\n"},

    // Ranges: the refusal states the range.
    {"within the range", ranges, "rg --level 255 --offset -5 --few 10 --any 1", accepted,
     "level=255 offset=-5 few=10 any=1"},
    {"above the range", ranges, "rg --level 300", refused(Kind::ValueRejected),
     "error: invalid value '300' for '--level <LEVEL>': 300 is not in 0..=255\n\n"
     "For more information, try '--help'.",
     {}, true},
    {"beyond the type, still the range", ranges, "rg --level 99999999999", refused(Kind::ValueRejected),
     "99999999999 is not in 0..=255"},
    {"not a number is still that", ranges, "rg --level x1", refused(Kind::ValueRejected),
     "'x1' for '--level <LEVEL>': invalid digit found in string"},
    {"an open end", ranges, "rg --offset=-6", refused(Kind::ValueRejected),
     "-6 is not in -5..9223372036854775807"},
    {"an open start", ranges, "rg --few 11", refused(Kind::ValueRejected), "11 is not in 0..=10"},
    {"an open end of a 64-bit unsigned", ranges, "rg --any 0", refused(Kind::ValueRejected),
     "0 is not in 1..18446744073709551615"},

    // A function of the program's checks each word, and words its refusal.
    {"each piece checked by the function", made, "mk --step 4,8", accepted, "step=[4,8]"},
    {"the default, checked when the tree is", made, "mk", accepted, "step=2"},
    {"a piece it refuses, with its reason", made, "mk --step 4,5", refused(Kind::ValueRejected),
     "error: invalid value '5' for '--step <step>': not an even number\n\nFor more information, try '--help'.", {}, true},
    {"a value from the environment too", made, "mk", refused(Kind::ValueRejected),
     "invalid value '3' for '--step <step>': not an even number", {}, false, env_odd_step},

    // Delimiters split every raw value, defaults too.
    {"split at commas", shapes, "sh --tag a,b --tag c", accepted, "tag=[a,b,c] ids=[1,2] color=auto"},
    {"empty pieces kept", shapes, "sh --tag a,,b", accepted, "tag=[a,,b] ids=[1,2] color=auto"},
    {"each piece converted", shapes, "sh --ids 3,x", refused(Kind::ValueRejected),
     "invalid value 'x' for '--ids <ids>': invalid digit found in string"},
    // A terminator ends a list and is dropped.
    {"a terminator ends the option's list", shapes, "sh --exec rm {} ; next", accepted, "ids=[1,2] exec=[rm,{}] color=auto files=next"},
    {"and a positional's", shapes, "sh a b ; c", accepted, "ids=[1,2] color=auto files=[a,b] last=c"},
    // Optional values: absent, bare, given.
    {"absent: the default", shapes, "sh", accepted, "ids=[1,2] color=auto"},
    {"bare: the missing-value default", shapes, "sh --color", accepted, "ids=[1,2] color=always"},
    {"given", shapes, "sh --color never", accepted, "ids=[1,2] color=never"},
    {"bare before an option", shapes, "sh --color -x", accepted, "ids=[1,2] color=always x"},
    {"bare, where a value is needed: none stands for it", bare_needs_value, "bn -I", refused(Kind::ValueRejected),
     "error: a value is required for '-I <beta>' but none was supplied"},
    {"only after '='", shapes, "sh --eq=off", accepted, "ids=[1,2] color=auto eq=off"},
    {"bare, the next word is not its value", shapes, "sh --eq a", accepted, "ids=[1,2] color=auto eq=on files=a"},
    {"a short name bare, then more flags", shapes, "sh -ex", accepted, "ids=[1,2] color=auto eq=on x"},
    {"a short name with '='", shapes, "sh -e=v", accepted, "ids=[1,2] color=auto eq=v"},
    {"'=' needed", shapes, "sh --must v", refused(Kind::ValueRejected),
     "error: equal sign is needed when assigning values to '--must=<must>'\n\nUsage: sh [OPTIONS] [files]... [last]"},
    {"an empty value after '='", shapes, "sh --must=", accepted, "ids=[1,2] color=auto must="},
    {"optional values in help", shapes, "sh --help", refused(Kind::HelpRequested),
     "      --color [<WHEN>]  [default: auto]\n  -e, --eq[=<eq>]\n      --must=<must>\n"},
    // Words starting with '-' as values.
    {"flags as values, until --", shapes, "sh --args -x --tag -- y", accepted, "ids=[1,2] color=auto args=[-x,--tag] files=y"},
    {"-- as the first value", shapes, "sh --args -- -x", accepted, "ids=[1,2] color=auto args=[--,-x]"},
    {"an unknown long as a positional's value", hyphen_positional, "hp --what", accepted, "words=--what"},
    {"an unknown cluster too", hyphen_positional, "hp -yz -x", accepted, "words=[-yz,-x]"},
    {"a known flag first is a flag", hyphen_positional, "hp -x a", accepted, "x words=a"},
    {"a trailing list with settings of its own", trailing_split, "tr -x a,b -x --", accepted, "x rest=[a,b,-x,--]"},

    // The environment, between the command line and the default.
    {"every value from the environment", sourced, "en", accepted,
     "level=3 token=s3cret quiet verbose=2 tags=[a,b] need=", {}, false, env_all},
    {"the command line first", sourced, "en --level 1 -v --need n", accepted, "level=1 token=s3cret quiet verbose=1 tags=[a,b] need=n",
     {}, false, env_all},
    {"the default last", sourced, "en", accepted, "level=6 need=x", {}, false, env_need},
    {"satisfies a requirement", sourced, "en", accepted, "level=6 need=x", {}, false, env_need},
    {"nothing there, still required", sourced, "en", refused(Kind::RequiredArgumentMissing), "--need <need>"},
    {"a value refused", sourced, "en", refused(Kind::ValueRejected),
     "invalid value '12' for '--level <level>': 12 is not in 0..=9", {}, false, env_bad_level},
    {"a flag reads yes or no", sourced, "en", refused(Kind::ValueRejected),
     "invalid value 'maybe' for '--quiet': value was not a boolean", {}, false, env_bad_flag},
    {"off is no", sourced, "en", accepted, "level=6 need=x", {}, false, env_quiet_off},
    {"in help, unless hidden", sourced, "en --help", refused(Kind::HelpRequested),
     "      --level <level>  Compression level [env: EN_LEVEL] [default: 6]\n      --token <token>  [env: EN_TOKEN]\n"
     "      --quiet          [env: EN_QUIET]\n  -v...                [env: EN_VERBOSE]\n      --tags <tags>\n"},
    {"an override does not discard the environment", env_override, "eo --quiet --loud",
     refused(Kind::ConflictingArguments), "the argument '--loud' cannot be used with '--quiet'", {}, false, env_eo_quiet},
    {"and clashes with an override given alone", env_override, "eo --loud", refused(Kind::ConflictingArguments),
     "the argument '--loud' cannot be used with '--quiet'", {}, false, env_eo_quiet},
    {"without the variable", env_override, "eo --quiet --loud", accepted, "loud"},
    // (and a variable set is something given: no help instead)
    {"a condition sees a later argument's variable", later_env, "le", accepted, "isa=thumb target=arm", {}, false,
     env_arm},
    {"nothing given, nothing set: help", later_env, "le", refused(Kind::HelpOnEmptyCommand), "Usage: le [OPTIONS]"},
    // A global: given on the line beats the environment, at whatever level.
    {"a global given before its subcommand", global_env, "prog -C /cli sub", accepted, "dir=/cli [sub] dir=/cli", {},
     false, env_dir},
    {"a global given after its subcommand", global_env, "prog sub -C /cli", accepted, "dir=/cli [sub] dir=/cli", {},
     false, env_dir},
    {"a global not given", global_env, "prog sub", accepted, "dir=/env [sub] dir=/env", {}, false, env_dir},
    // Values from the environment conflict as given ones do, and the refusal
    // says where the value came from; a default conflicts with nothing.
    {"a conflict with the environment", env_conflicts, "ec --quiet", refused(Kind::ConflictingArguments),
     "error: the argument '--quiet' cannot be used with '--loud' (from the environment variable LOUD)\n", {}, false,
     env_loud},
    {"both from the environment", env_conflicts, "ec", refused(Kind::ConflictingArguments),
     "error: the argument '--quiet' (from the environment variable QUIET) cannot be used with '--loud' (from the "
     "environment variable LOUD)\n",
     {}, false, env_quiet_loud},
    {"a conflict by list with the environment", env_lists, "el --narrow", refused(Kind::ConflictingArguments),
     "error: the argument '--narrow' cannot be used with '--wide' (from the environment variable WIDE)\n", {}, false,
     env_wide},
    {"an override of a flag its variable sets", env_conflicts, "ec --fast", refused(Kind::ConflictingArguments),
     "error: the argument '--fast' cannot be used with '--slow' (from the environment variable SLOW)\n", {}, false,
     env_slow},
    {"given alone, no conflict", env_conflicts, "ec --loud", accepted, "loud mode=plain", {}, false, env_loud},
    {"a default conflicts with nothing", env_conflicts, "ec --quiet", accepted, "quiet mode=plain"},
    {"nor does a variable not set", env_lists, "el --narrow", accepted, "narrow"},
    // A flag reads `true` or `false` alone, as clap's default does, unless
    // it asks for the boolish words or for anything but a false one.
    {"a flag's variable: true", flag_env, "fe", accepted, "on color=true", {}, false, on_true},
    {"false", flag_env, "fe", accepted, "color=true", {}, false, on_false},
    {"1 is no value of the two", flag_env, "fe", refused(Kind::ValueRejected),
     "error: invalid value '1' for '--on'\n  [possible values: true, false]\n\nFor more information, try '--help'.",
     {}, true, on_1},
    {"nor is a capital", flag_env, "fe", refused(Kind::ValueRejected), "invalid value 'TRUE' for '--on'\n", {}, false,
     on_upper},
    {"a word like one of the two", flag_env, "fe", refused(Kind::ValueRejected),
     "  [possible values: true, false]\n\n  tip: a similar value exists: 'true'\n", {}, false, on_tru},
    {"an empty one is none", flag_env, "fe", refused(Kind::ValueRejected),
     "error: a value is required for '--on' but none was supplied\n  [possible values: true, false]\n", {}, false,
     on_empty},
    {"read false when given: false", flag_env, "fe", accepted, "color=false", {}, false, color_false},
    {"or true", flag_env, "fe", accepted, "color=true", {}, false, color_true},
    {"nothing else", flag_env, "fe", refused(Kind::ValueRejected),
     "invalid value '0' for '--no-color'\n  [possible values: true, false]", {}, false, color_0},
    {"boolish: 1", flag_env, "fe", accepted, "color=true yes", {}, false, yes_1},
    {"boolish: either case", flag_env, "fe", accepted, "color=true yes", {}, false, yes_on},
    {"boolish: 0", flag_env, "fe", accepted, "color=true", {}, false, yes_0},
    {"boolish: an empty value is no boolean", flag_env, "fe", refused(Kind::ValueRejected),
     "invalid value '' for '--yes': value was not a boolean", "possible values", false, yes_empty},
    {"boolish: nor is another word", flag_env, "fe", refused(Kind::ValueRejected),
     "invalid value 'maybe' for '--yes': value was not a boolean", "possible values", false, yes_maybe},
    {"falsey: empty is false", flag_env, "fe", accepted, "color=true", {}, false, any_empty},
    {"falsey: a false word, either case", flag_env, "fe", accepted, "color=true", {}, false, any_no},
    {"falsey: any other word is true", flag_env, "fe", accepted, "color=true any", {}, false, any_random},
    {"falsey: 1 too", flag_env, "fe", accepted, "color=true any", {}, false, any_1},
    {"a count's variable is a number", flag_env, "fe", accepted, "color=true v=3", {}, false, v_3},
    {"not a flag's word", flag_env, "fe", refused(Kind::ValueRejected),
     "invalid value 'true' for '-v...': invalid digit found in string", "possible values", false, v_true},
    {"help names the variable, and no possible values", flag_env, "fe --help", refused(Kind::HelpRequested),
     "      --on        [env: FE_ON=true]\n", "possible values", false, on_true},
    // Defaults that depend on other arguments.
    {"no condition holds", conditional, "cd", accepted, "profile=dev opt=0"},
    {"a value holds", conditional, "cd --profile release", accepted, "profile=release opt=3"},
    {"the first that holds wins", conditional, "cd --profile release --fast", accepted, "profile=release fast opt=3"},
    {"a flag given reads true", conditional, "cd --fast", accepted, "profile=dev fast opt=1"},
    {"no default at all", conditional, "cd --profile bare", accepted, "profile=bare"},
    // A condition that leaves a required argument without a default leaves it required.
    {"no default for a required argument", conditional_required, "cr --profile bare",
     refused(Kind::RequiredArgumentMissing), "--out <out>"},
    {"and given", conditional_required, "cr --profile bare --out x", accepted, "profile=bare out=x"},
    {"given beats every default", conditional, "cd --profile release --opt 2", accepted, "profile=release opt=2"},

    // Defaults of several values, each through the value path.
    {"absent: every default, in order", several, "sd --none n", accepted, "path=[/usr,/opt] one=x split=[a,b,c] none=n"},
    {"given replaces them all", several, "sd --none n --path /p", accepted, "path=/p one=x split=[a,b,c] none=n"},
    {"a condition gives several", several, "sd --none n --mode dev", accepted,
     "mode=dev path=[./a,./b] one=x split=[a,b,c] none=n"},
    {"or one", several, "sd --none n --mode prod", accepted, "mode=prod path=./here one=x split=[a,b,c] none=n"},
    {"bare: every missing-value default", several, "sd --none n --level", accepted,
     "path=[/usr,/opt] level=[7,8] one=x split=[a,b,c] none=n"},
    {"given, its own values", several, "sd --none n --level 3", accepted,
     "path=[/usr,/opt] level=3 one=x split=[a,b,c] none=n"},
    {"an empty list is no default", several, "sd", refused(Kind::RequiredArgumentMissing), "--none <none>"},
    {"help shows each, apart by spaces", several, "sd --help", refused(Kind::HelpRequested),
     "      --path <path>...      [default: /usr /opt]\n      --level [<level>...]\n      --one <one>           "
     "[default: x]\n      --split <split>       [default: a,b c]\n"},
    {"a default of a list refused",
     [](Tree& t) { t.root("p").arg(Arg("n").long_name("n").kind<U32>().num_args(1, 2).default_values(bad_numbers)); },
     "p", defect, "a default that its value kind refuses, argument 'n'"},
    {"a missing-value default of a list refused",
     [](Tree& t) {
         // The line is a bare "p", so the values for a bare occurrence are never called for. The
         // stop is still expected, because such defaults are converted when the tree is checked.
         t.root("p").arg(Arg("n").long_name("n").kind<U32>().num_args(0, 2).default_missing_values(bad_numbers));
     },
     "p", defect, "a missing-value default that its value kind refuses, argument 'n'"},
    {"a conditional default of a list refused",
     [](Tree& t) {
         // The argument "mode" must be declared for this row, otherwise the complaint would be
         // about a condition on an undeclared argument and the bad number would not be reached.
         auto root = t.root("p");
         root.arg(Arg("mode").long_name("mode"));
         root.arg(Arg("n").long_name("n").kind<U32>().num_args(1, 2).default_values_ifs(bad_condition));
     },
     "p", defect, "a conditional default that its value kind refuses, argument 'n'"},

    // A caller's enum; case-blind values; a list kept out of help.
    {"an enum by name", enums, "en --speed slow", accepted, "speed=1"},
    {"by alias", enums, "en --speed lazy", accepted, "speed=1"},
    {"the case counts", enums, "en --speed SLOW", refused(Kind::ValueRejected), "invalid value 'SLOW'"},
    {"a hidden one", enums, "en --speed warp", accepted, "speed=2"},
    {"none of them", enums, "en --speed fats", refused(Kind::ValueRejected),
     "invalid value 'fats' for '--speed <speed>'\n  [possible values: fast, slow]\n\n  tip: a similar value exists: 'fast'"},
    {"any case when asked", enums, "en --when NEVER", accepted, "when=NEVER"},
    {"else the case counts", enums, "en --quiet NEVER", refused(Kind::ValueRejected), "invalid value 'NEVER'"},
    {"help lists all but the hidden", enums, "en --help", refused(Kind::HelpRequested),
     "      --speed <speed>  [possible values: fast, slow]\n      --when <when>    [possible values: auto, always, never]\n"
     "      --quiet <quiet>  Kept quiet\n"},

    // An enum named by its enumerators.
    {"an enumerator by its kebab-case name", value_enums, "sc --scale kelvin-absolute", accepted, "scale=1"},
    {"capitals and underscores become words", value_enums, "sc --scale=http-unit", accepted, "scale=2"},
    {"digits stay in their word", value_enums, "sc --scale f2-degrees", accepted, "scale=3"},
    {"the default by name", value_enums, "sc", accepted, "scale=0"},
    {"the code's own spelling is not a name", value_enums, "sc --scale KelvinAbsolute", refused(Kind::ValueRejected),
     "invalid value 'KelvinAbsolute' for '--scale <scale>'\n  [possible values: celsius, kelvin-absolute, http-unit, "
     "f2-degrees]"},
    {"help lists the names", value_enums, "sc --help", refused(Kind::HelpRequested),
     "--scale <scale>  Which scale [default: celsius] [possible values: celsius, kelvin-absolute, http-unit, "
     "f2-degrees]"},

    // Mistakes in a tree are the program's: it stops before matching.
    {"a condition on nothing",
     [](Tree& t) { t.root("p").arg(Arg("opt").long_name("opt").default_value_ifs(by_profile)); }, "p", defect,
     "a default depending on an undeclared argument 'profile'"},
    {"a flag's conditional default neither true nor false",
     [](Tree& t) {
         auto root = t.root("p");
         root.arg(Arg("mode").long_name("mode"));
         // Here the "3" that suits a count is given to a flag. "mode" is declared above so that
         // the condition itself is in order and the value is the one thing wrong.
         root.arg(Arg("f").long_name("f").flag().default_value_ifs(slow_is_loud));
     },
     "p", defect, "a conditional default of a flag that is neither true nor false, argument 'f'"},
    {"a count's default that is no number",
     [](Tree& t) { t.root("p").arg(Arg("v").short_name('v').action(Action::Count).default_value("lots")); }, "p",
     defect, "a default that its value kind refuses, argument 'v'"},
    {"'=' on a flag", [](Tree& t) { t.root("p").arg(Arg("f").long_name("f").flag().require_equals()); }, "p", defect,
     "a value setting on an argument that takes no value 'f'"},
    {"'=' for two values", [](Tree& t) { t.root("p").arg(Arg("f").long_name("f").num_args(2).require_equals()); },
     "p", defect, "values after '=' for an argument that needs more than one 'f'"},
    {"a split default refused",
     [](Tree& t) { t.root("p").arg(Arg("n").long_name("n").kind<U32>().value_delimiter(',').default_value("1,x")); },
     "p", defect, "a default that its value kind refuses, argument 'n'"},
    {"a range on text", [](Tree& t) { t.root("p").arg(Arg("r").long_name("r").range(1, 2)); }, "p", defect,
     "a range on an argument whose kind is no integer 'r'"},
    {"bounds upside down", [](Tree& t) { t.root("p").arg(Arg("r").long_name("r").kind<U32>().range(5, 2)); }, "p",
     defect, "a range whose start exceeds its end, argument 'r'"},
    {"a range beyond the kind", [](Tree& t) { t.root("p").arg(Arg("r").long_name("r").kind<U32>().range(-1, 2)); },
     "p", defect, "a range beyond what its kind holds, argument 'r'"},
    {"a default none of the possible values",
     [](Tree& t) { t.root("p").arg(Arg("c").long_name("c").possible_values(colors).default_value("blue")); }, "p",
     defect, "a default that is none of the possible values, argument 'c'"},
    {"possible values on a flag",
     [](Tree& t) { t.root("p").arg(Arg("c").long_name("c").possible_values(colors).flag()); }, "p", defect,
     "possible values on an argument that takes none 'c'"},
    {"an override of nothing", [](Tree& t) { t.root("p").arg(Arg("a").long_name("a").overrides_with("b")); }, "p",
     defect, "an override of an undeclared argument 'b'"},
    {"more names than values", [](Tree& t) { t.root("p").arg(Arg("s").long_name("s").value_names(w_h).num_args(1)); },
     "p", defect, "more value names than values, argument 's'"},
    {"a range upside down", [](Tree& t) { t.root("p").arg(Arg("s").long_name("s").num_args(3, 2)); }, "p", defect,
     "a value count whose minimum exceeds its maximum, argument 's'"},
    {"a flag with values", [](Tree& t) { t.root("p").arg(Arg("f").long_name("f").flag().num_args(0, 2)); }, "p",
     defect, "a value count that the flag's action does not take, argument 'f'"},
    {"a count with a value", [](Tree& t) { t.root("p").arg(Arg("c").long_name("c").action(Action::Count).num_args(0, 1)); },
     "p", defect, "a value count that the flag's action does not take, argument 'c'"},
    {"a count read as a flag",
     [](Tree& t) { t.root("p").arg(Arg("c").long_name("c").action(Action::Count)).node().kind = &kind_of<Flag>; }, "p",
     defect, "a count action without the Counter kind, or the reverse, argument 'c'"},
    // Looked up, such a name would read another variable ("TOKEN") or none.
    {"flag_values on an option", [](Tree& t) { t.root("p").arg(Arg("t").long_name("t").flag_values(FlagValues::Boolish)); },
     "p", defect, "flag_values on what is no SetTrue or SetFalse flag, argument 't'"},
    {"flag_values on a count", [](Tree& t) {
         // A count reads its variable as a number, so a choice among the readings of a flag has no
         // meaning for it. The message is the same as for an option that takes text.
         t.root("p").arg(Arg("v").short_name('v').action(Action::Count).flag_values(FlagValues::Falsey));
     },
     "p", defect, "flag_values on what is no SetTrue or SetFalse flag, argument 'v'"},
    {"an environment name holding '='", [](Tree& t) { t.root("p").arg(Arg("t").long_name("t").env("TOKEN=prod")); },
     "p", defect, "an environment variable name that is empty or holds '=' or NUL, argument 't'"},
    {"an empty environment name", [](Tree& t) { t.root("p").arg(Arg("t").long_name("t").env("")); }, "p", defect,
     "an environment variable name that is empty or holds '=' or NUL, argument 't'"},
    {"an environment name holding NUL", [](Tree& t) { t.root("p").arg(Arg("t").long_name("t").env(nul_name)); }, "p",
     defect, "an environment variable name that is empty or holds '=' or NUL, argument 't'"},
};

// ---- checking -------------------------------------------------------------------

std::vector<std::string_view> words_of(std::string_view line) {
    // The words are views into `line`, so the text must outlive the result; the rows pass views of
    // string literals, which do. There is at least one word, even for an empty line, which gives a
    // single empty one.
    std::vector<std::string_view> words;
    for (std::size_t at = 0;;) {
        const std::size_t space = line.find(' ', at);
        // At the last word `space` is npos, and npos minus `at` is still far more than what is
        // left; substr cuts that down to the end of the line. For "fb 1" the first round takes 2
        // characters from 0, the second all from 3.
        words.push_back(line.substr(at, space - at));
        if (space == std::string_view::npos) return words;
        // Skips exactly one space. A second space directly behind it would be found at once and
        // give a word of length zero.
        at = space + 1;
    }
}

template <class K> std::string shown(const typename K::type& v) {
    // The branches are chosen at compile time by the type that the kind stores. Text has to be
    // copied into a string, as std::to_string has no form for it.
    if constexpr (std::is_same_v<typename K::type, std::string_view>) return std::string(v);
    else if constexpr (std::is_same_v<typename K::type, bool>) return v ? "true" : "false";
    else return std::to_string(v);
}

// "id=value" or "id=[a,b]"; nothing when none is stored.
template <class K> void put_values(vur::cmdline::ArgMatches& level, std::string_view id, std::string& token) {
    // The kind K has to be the one the tree gave this argument, and dump picks it by comparing
    // kinds before it calls here.
    const auto values = level.remove_many<K>(id);
    // The token is left as it came, empty, and dump takes an empty token to mean that the argument
    // has nothing to show.
    if (!values) return;
    token = std::string(id) + '=';
    if (values.size() > 1) token += '[';
    // A comma follows each value and the one after the last is removed below, so [a,b] passes
    // through "[a,b,". This counts on at least one value being there once the test above has
    // passed; otherwise the '=' would be cut off.
    for (auto v : values) token += shown<K>(v) + ',';
    token.pop_back();
    if (values.size() > 1) token += ']';
}

// "id=n" for an enum's value, by its number.
template <class K> void put_enum(vur::cmdline::ArgMatches& level, std::string_view id, std::string& token) {
    // The number is the enumerator's underlying value, so for the enums here, which set no values
    // of their own, it is the position in the declaration: "slow" prints as 1. Without a value the
    // token stays empty.
    if (const auto v = level.remove_one<K>(id)) token = std::string(id) + '=' + std::to_string(static_cast<int>(*v));
}

// What the root's part of a match holds: "id" for a flag given, "id=n"
// for a count above 0, "id=true|false" for a flag that reads false when
// given, "id=value" or "id=[a,b]" for values.
std::string dump(vur::cmdline::Matches& m) {
    // The tree is taken from the match, so the caller need not pass it, and the kinds compared
    // below are those the line was matched with.
    const Tree& t = m.tree();
    std::string out;
    vur::cmdline::ArgMatches level = m.root();
    // Index 0 is the root command. The arguments are visited in the tree's order and not the
    // line's, which the texts in the rows depend on: "ov --mode m" after a name still prints name
    // before mode.
    t.for_each_arg(0, [&](vur::cmdline::Index, const vur::cmdline::ArgNode& a) {
        std::string token;
        // Counts are tried before flags so that they print a number. Which branch runs is decided
        // by comparing the address of the kind, so a new kind used in a tree needs a branch here,
        // or it would be read as text.
        if (a.kind == &kind_of<Counter>) {
            const auto n = level.remove_one<Counter>(a.id).value_or(0);
            // A count of 0 is left out, whether it was never given or reads as zero; the rows
            // cannot tell these two apart.
            if (n != 0) token = std::string(a.id) + '=' + std::to_string(n);
        } else if (a.kind->flag) {
            const bool on = level.remove_one<Flag>(a.id).value_or(false);
            // A flag that is false when given is printed either way. Its usual state is true, so
            // leaving out the true would hide that state, and leaving out the false would hide
            // that it was given.
            if (a.action == Action::SetFalse) token = std::string(a.id) + (on ? "=true" : "=false");
            else if (on) token = a.id;
        } else if (a.kind == &kind_of<Boolish>) put_values<Boolish>(level, a.id, token);
        else if (a.kind == &kind_of<U64>) put_values<U64>(level, a.id, token);
        else if (a.kind == &kind_of<U32>) put_values<U32>(level, a.id, token);
        else if (a.kind == &kind_of<I64>) put_values<I64>(level, a.id, token);
        else if (a.kind == &kind_of<EvenKind>) put_values<EvenKind>(level, a.id, token);
        else if (a.kind == &kind_of<SpeedKind>) put_enum<SpeedKind>(level, a.id, token);
        else if (a.kind == &kind_of<ScaleKind>) put_enum<ScaleKind>(level, a.id, token);
        else put_values<Text>(level, a.id, token);
        // Arguments with nothing to show also add no space, so the text has single spaces between
        // tokens and none at its ends, and it can be compared as a whole.
        if (token.empty()) return;
        if (!out.empty()) out += ' ';
        out += token;
    });
    // A subcommand's part, one level deep, its values as text.
    if (auto sub = level.remove_subcommand()) {
        // The name in brackets marks where the root's part ends. When the root had nothing to show
        // there is no space before it, as in "[sub] x=2".
        out += (out.empty() ? "[" : " [") + std::string(sub->name) + "]";
        // The subcommand is looked up by name under the root to get its index, since for_each_arg
        // wants that and the match gives the name.
        t.for_each_arg(t.find_subcommand(0, sub->name), [&](vur::cmdline::Index, const vur::cmdline::ArgNode& a) {
            std::string token;
            // Flags are passed over and everything else is read as text, so a subcommand in these
            // trees may hold text values and flags but no numbers or enums. A global shows up here
            // a second time, as in "dir=/cli [sub] dir=/cli".
            if (!a.kind->flag) put_values<Text>(sub->matches, a.id, token);
            if (!token.empty()) out += " " + token;
        });
    }
    return out;
}

// Runs one row that ends in a match or a refusal. The ASSERT macros return from this function
// alone, so a failed row is reported and the caller goes on to the next.
void check(const Case& c) {
    SCOPED_TRACE(std::string(c.convention) + ": " + std::string(c.line));
    Tree t;
    c.tree(t);
    // The words must stay alive until the last use of the match and of the error, as both are read
    // further down and are built over these views. The same goes for the tree.
    const std::vector<std::string_view> words = words_of(c.line);
    // Built even when the row has no entries; an empty list then means that no variable is set, so
    // the row does not depend on the machine it runs on.
    const vur::cmdline::Environment env(c.env);
    // The result is either a match or an error, and it is kept whole because both sides are
    // needed: a wrongly accepted line is dumped and a wrongly refused one is formatted into the
    // failure text.
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)), env);
    // What the common path takes, it reads as the full match does.
    if (const auto both = common_reading::read_both(t, vur::cmdline::Words(std::span<const std::string_view>(words)), &env)) {
        // Should the full match refuse what the common path accepted, the placeholder takes the
        // place of its reading, and the comparison fails with a text that says so.
        EXPECT_EQ(both->full.value_or("(refused)"), both->common) << "the common path's reading";
        EXPECT_EQ(both->full_whence.value_or("(refused)"), both->common_whence) << "the common path's match";
    }
    if (c.outcome.is == Is::Accepted) {
        // The message is built when the assertion fails and not before, since streamed operands
        // are evaluated on failure. That matters here, as an accepted match has no error to ask
        // for.
        ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
        EXPECT_EQ(dump(*m), c.text);
        return;
    }
    ASSERT_FALSE(m.has_value()) << "accepted as: " << dump(*m);
    // Formatting needs the tree as well as the error, because usage lines, placeholders and tips
    // are drawn from what the tree declares.
    const vur::cmdline::ParseError e = vur::cmdline::format(m.error(), t);
    // The kinds are compared as texts so that a failure prints their names, followed by the
    // message that was produced.
    EXPECT_EQ(to_string(e.kind), to_string(c.outcome.kind)) << e.message;
    if (c.whole) {
        // The whole message is fixed by a few rows, which pins down blank lines, usage and the
        // closing hint. The others ask for a part, so that a change in the layout does not break
        // every row.
        EXPECT_EQ(e.message, c.text);
    } else {
        // An empty `text` is found at position 0, so such a row passes this step whatever the
        // message says and is decided by the check that follows.
        EXPECT_NE(e.message.find(c.text), std::string::npos) << e.message;
    }
    if (!c.absent.empty()) {
        EXPECT_EQ(e.message.find(c.absent), std::string::npos) << e.message;
    }
}

// Rows with a defect are left out because matching them ends the process, which would take the
// remaining rows with it.
TEST(ValueConventions, EachRowAsAUserExpects) {
    for (const Case& c : cases)
        if (c.outcome.is != Is::Defect) check(c);
}

// GoogleTest runs suites whose names end in "DeathTest" before the others, which keeps the child
// processes away from threads that other tests might have started.
TEST(ValueConventionsDeathTest, TreeMistakesStopTheProgram) {
    // In this style the child starts the test program anew and runs up to the statement, instead
    // of carrying on from a fork. It is slower, but it does not depend on what the parent's
    // threads were doing. The flag must be set before the first EXPECT_DEATH.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        // The opposite of the filter in the test above, so that between them the two tests cover
        // each row once.
        if (c.outcome.is != Is::Defect) continue;
        SCOPED_TRACE(c.convention);
        Tree t;
        c.tree(t);
        const std::vector<std::string_view> words = words_of(c.line);
        // The statement runs in a child process, which must end with the row's text on its
        // standard error. That text is used as a regular expression, so a character with a special
        // meaning there would have to be escaped in the table. The result is cast away, since none
        // is expected.
        EXPECT_DEATH((void)vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words))),
                     std::string(c.text));
    }
}

// Where each value came from: the command line, the environment, a default.
TEST(ValueConventions, ValueSources) {
    using vur::cmdline::ValueSource;
    // The line gives "need" and "verbose", the environment gives "level", and the rest is left
    // alone, so one match shows each source and the case of no source.
    const std::vector<std::string_view> words = {"en", "--need", "n", "-v"};
    constexpr std::string_view env[] = {"EN_LEVEL=3"};
    Tree t;
    sourced(t);
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                 vur::cmdline::Environment(env));
    ASSERT_TRUE(m.has_value());
    auto root = m->root();
    EXPECT_EQ(root.value_source("need"), ValueSource::CommandLine);
    EXPECT_EQ(root.value_source("verbose"), ValueSource::CommandLine);
    EXPECT_EQ(root.value_source("level"), ValueSource::Environment);
    // A flag that nobody set still holds a value, false, and its source is the default. EN_QUIET
    // is not among the entries, so the variable has no part in this.
    EXPECT_EQ(root.value_source("quiet"), ValueSource::Default);
    // The counterpart to the flag: an option without a value and without a default holds nothing,
    // and so has no source at all.
    EXPECT_EQ(root.value_source("token"), std::nullopt);
    EXPECT_TRUE(root.given("need"));
    // "Given" refers to the command line. The level has a value, 3 from its variable, and still
    // does not count as given.
    EXPECT_FALSE(root.given("level"));

    Tree c;
    conditional(c);
    const std::vector<std::string_view> bare = {"cd"};
    auto d = vur::cmdline::match(c, vur::cmdline::Words(std::span<const std::string_view>(bare)),
                                 vur::cmdline::Environment(std::span<const std::string_view>()));
    ASSERT_TRUE(d.has_value());
    // The plain default "0" applied here, as no condition held; its source is reported like that
    // of "profile", which has no conditions.
    EXPECT_EQ(d->root().value_source("opt"), ValueSource::Default);
    EXPECT_EQ(d->root().value_source("profile"), ValueSource::Default);

    // A bare occurrence's several values were given; several defaults were not.
    Tree s;
    several(s);
    // The option is last on the line and bare, so its values 7 and 8 come from the list for
    // missing values.
    const std::vector<std::string_view> bare_level = {"sd", "--none", "n", "--level"};
    auto e = vur::cmdline::match(s, vur::cmdline::Words(std::span<const std::string_view>(bare_level)));
    ASSERT_TRUE(e.has_value());
    // The occurrence decides, not the origin of the text: the user wrote "--level", so values that
    // the tree supplied for it still count as coming from the line.
    EXPECT_EQ(e->root().value_source("level"), ValueSource::CommandLine);
    EXPECT_EQ(e->root().value_source("path"), ValueSource::Default);
}

// clap's indices, as clap 4 gives them for the same lines (but for a count
// given more than once, see docs/guide.md): each name, letter
// of a cluster and value counts, "--" does not; the environment, then the
// defaults, count on after the words; a subcommand counts from its name.
constexpr std::string_view ab_defaults[] = {"a", "b"};
// Two values for an option that may take at most one. They stand for a bare "-z", and each gets an
// index of its own.
constexpr std::string_view m_defaults[] = {"m1", "m2"};
// One argument of each sort that affects the counting: flag, count, appended option, split option,
// fixed pair, optional value, list of defaults, variable and positional list. The test on what a
// match holds uses the same tree.
constexpr Build indexed = [](Tree& t) {
    auto root = t.root("myapp");
    root.arg(Arg("flag").short_name('f').flag());
    root.arg(Arg("cnt").short_name('v').action(Action::Count));
    root.arg(Arg("opt").short_name('o').long_name("opt").action(Action::Append));
    // The pieces of one word are counted singly. In "-d=a,b,c" the name is 1 and the pieces are 2,
    // 3 and 4.
    root.arg(Arg("del").short_name('d').value_delimiter(',').action(Action::Append));
    root.arg(Arg("two").short_name('t').num_args(2));
    // Bare, it shows that supplied values count like typed ones: in "-z -v" the name is 1, m1 and
    // m2 are 2 and 3, and "-v" is 4. In "-zv" the v is its value, at 2, and no flag.
    root.arg(Arg("opt0").short_name('z').num_args(0, 1).default_missing_values(m_defaults));
    root.arg(Arg("dflt").long_name("dflt").num_args(1, open_count).default_values(ab_defaults));
    // It is set by the variable in each row of the tests that pass one, and takes the first number
    // after the words, before any default is counted.
    root.arg(Arg("envv").long_name("envv").env("IDX_E"));
    // Append lets the list go on after a flag. "p1 -v p2 -- p3" gives indices 1, 3 and 4: the flag
    // took 2, and "--" took none.
    root.arg(Arg("pos").num_args(1, open_count).action(Action::Append));
    auto sub = root.subcommand("sub");
    sub.arg(Arg("s").short_name('s'));
    sub.arg(Arg("sd").long_name("sd").default_value("q"));
};
// Like the tree above but with a global flag, to show which index a global has at each level when
// it is given below, and when it is not given at all.
constexpr Build indexed_global = [](Tree& t) {
    auto root = t.root("myapp");
    root.arg(Arg("g").long_name("g").flag().global());
    root.arg(Arg("o").short_name('o'));
    root.arg(Arg("dflt").long_name("dflt").num_args(1, open_count).default_values(ab_defaults));
    auto sub = root.subcommand("sub");
    sub.arg(Arg("s").short_name('s'));
    sub.arg(Arg("sd").long_name("sd").default_value("q"));
};

TEST(ValueConventions, IndicesAsClapCountsThem) {
    struct Row {
        Build tree;
        std::string_view line;
        // An id with nothing after '=' has no index. A row lists the ids it cares about; ids left
        // out are not asked for, and so are not checked.
        std::string_view expected; // "id=i,j" for each id asked, by level: "|" then the subcommand's
    };
    // The first row shows the end of the count without any words: the variable takes 1, the flag
    // and the count take 2 and 3 for their defaults, and the two default values 4 and 5. In "-f -o
    // val" the flag is 1, the name -o is 2 and its value 3, then the variable is 4, the count's
    // default 5 and the rest 6 and 7.
    const Row rows[] = {
        {indexed, "myapp", "flag=2 cnt=3 opt= dflt=4,5 envv=1 pos="},
        {indexed, "myapp -f -o val", "flag=1 cnt=5 opt=3 dflt=6,7 envv=4"},
        {indexed, "myapp -f -o=val", "flag=1 cnt=5 opt=3 dflt=6,7 envv=4"},
        // A count's index is its first occurrence's (clap's, its last: 3).
        {indexed, "myapp -fvv -oval", "flag=1 cnt=2 opt=5 dflt=7,8 envv=6"},
        {indexed, "myapp -fvovval", "flag=1 cnt=2 opt=4 dflt=6,7 envv=5"},
        {indexed, "myapp -d=a,b,c", "del=2,3,4 envv=5 flag=6 cnt=7 dflt=8,9"},
        {indexed, "myapp --opt=x --opt y -v", "opt=2,4 cnt=5 envv=6 flag=7 dflt=8,9"},
        {indexed, "myapp p1 -v p2 -- p3", "pos=1,3,4 cnt=2 envv=5 flag=6 dflt=7,8"},
        {indexed, "myapp -t a b -z", "two=2,3 opt0=5,6 envv=7 flag=8 cnt=9 dflt=10,11"},
        {indexed, "myapp -z -v", "opt0=2,3 cnt=4 envv=5 flag=6 dflt=7,8"},
        {indexed, "myapp -zv", "opt0=2 envv=3 flag=4 cnt=5 dflt=6,7"},
        {indexed, "myapp -z=q", "opt0=2 envv=3 flag=4 cnt=5 dflt=6,7"},
        {indexed, "myapp -fo=x", "flag=1 opt=3 envv=4"},
        {indexed, "myapp --dflt x", "dflt=2 envv=3 flag=4 cnt=5"},
        {indexed, "myapp -o v sub -s w", "opt=2 | s=2 sd=3"},
        {indexed_global, "myapp -o v sub -s w", "o=2 dflt=4,5 | g=4 s=2 sd=3"},
        {indexed_global, "myapp sub --g -s w", "g=1 dflt=2,3 | g=1 s=3 sd=4"},
    };
    constexpr std::string_view env[] = {"IDX_E=ev"};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        Tree t;
        r.tree(t);
        const std::vector<std::string_view> words = words_of(r.line);
        auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                     vur::cmdline::Environment(env));
        ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
        std::string got;
        // An optional, because the step down to the subcommand may find none; that is asserted
        // before it is used.
        std::optional<vur::cmdline::ArgMatches> level = m->root();
        for (std::string_view part : {r.expected.substr(0, r.expected.find(" | ")),
                                      r.expected.find(" | ") == std::string_view::npos
                                          ? std::string_view()
                                          : r.expected.substr(r.expected.find(" | ") + 3)}) {
            // A row without " | " has an empty second part, and the loop ends there. The first
            // part is then the whole text, as substr takes the npos from a failed find as "up to
            // the end".
            if (part.empty()) break;
            // Something has been written already, so this is the second part: the separator is
            // added and the following ids are asked of the subcommand's level and no longer of the
            // root's.
            if (!got.empty()) {
                got += " | ";
                level = level->subcommand_matches("sub");
                ASSERT_TRUE(level.has_value());
            }
            bool first = true;
            for (std::string_view item : words_of(part)) {
                // The id is what stands before '='; the numbers after it are ignored here and come
                // back in the comparison of the whole text at the end.
                const std::string_view id = item.substr(0, item.find('='));
                if (!first) got += ' ';
                first = false;
                got += std::string(id) + '=';
                const std::vector<std::size_t> at = level->indices_of(id);
                // No indices leave "id=" as it is, which matches the way a row writes an argument
                // that is absent.
                for (std::size_t i = 0; i < at.size(); ++i) got += (i == 0 ? "" : ",") + std::to_string(at[i]);
                // The single-index call must agree with the list: its first entry, or nothing when
                // the list is empty.
                EXPECT_EQ(level->index_of(id), at.empty() ? std::nullopt : std::optional<std::size_t>(at.front()));
            }
        }
        EXPECT_EQ(got, r.expected);
    }
}

// The ids that hold values, in clap's order; whether any was given; the
// values of each occurrence; the part of the subcommand chosen.
TEST(ValueConventions, WhatTheMatchHolds) {
    // `ids` is in the order of the match and not of the tree. What the line gave comes first, in
    // the order of the words, then the variable, then the defaults.
    struct Row {
        std::string_view line;
        std::string_view ids;
        bool present;
        std::string_view occurrences; // of opt, then of pos: "[a,b][c]"
    };
    // An occurrence of the positional list is a run of words. In "p1 -v p2 -- p3" the flag ends
    // the first run, but "--" does not end the second, so the result is [p1][p2,p3].
    const Row rows[] = {
        {"myapp", "envv flag cnt dflt", true, ""},
        {"myapp -f -o val", "flag opt envv cnt dflt", true, "[val]"},
        {"myapp p1 -v p2 -- p3", "pos cnt envv flag dflt", true, "[p1][p2,p3]"},
        {"myapp --opt=x --opt y -v", "opt cnt envv flag dflt", true, "[x][y]"},
        {"myapp -o a -o b p q", "opt pos envv flag cnt dflt", true, "[a][b][p,q]"},
    };
    // The variable is set in all of these rows, so even the bare "myapp" counts as having
    // something present. The case without it follows after the loop.
    constexpr std::string_view env[] = {"IDX_E=ev"};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        Tree t;
        indexed(t);
        const std::vector<std::string_view> words = words_of(r.line);
        auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                     vur::cmdline::Environment(env));
        ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
        auto root = m->root();
        std::string ids;
        for (std::string_view id : root.ids()) ids += (ids.empty() ? "" : " ") + std::string(id);
        EXPECT_EQ(ids, r.ids);
        // A value from the environment is enough for this to be true, while defaults are not.
        EXPECT_EQ(root.args_present(), r.present);
        std::string occurrences;
        for (std::string_view id : {"opt", "pos"})
            for (const auto& occurrence : root.remove_occurrences<Text>(id)) {
                occurrences += '[';
                for (std::string_view v : occurrence) occurrences += std::string(v) + ',';
                // Turns the comma after the last value into the closing bracket, so "[a,b,"
                // becomes "[a,b]".
                occurrences.back() = ']';
            }
        EXPECT_EQ(occurrences, r.occurrences);
    }
    // Nothing given, nothing set: nothing present, though defaults are held.
    Tree t;
    indexed(t);
    const std::vector<std::string_view> bare = {"myapp"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(bare)),
                                 vur::cmdline::Environment(std::span<const std::string_view>()));
    ASSERT_TRUE(m.has_value());
    // The defaults of the flag, the count and the list are in the match and their ids are listed,
    // yet none of them makes anything present.
    EXPECT_FALSE(m->root().args_present());
    EXPECT_EQ(m->root().ids().size(), 3U); // flag cnt dflt
    // The subcommand is declared in the tree but was not on the line, so it has no part in the
    // match.
    EXPECT_FALSE(m->root().subcommand_matches("sub").has_value());
    // The defaults are one occurrence.
    const auto defaults = m->root().remove_occurrences<Text>("dflt");
    ASSERT_EQ(defaults.size(), 1U);
    EXPECT_EQ(defaults[0].size(), 2U);

    // The same tree is matched again with other words. The first match is finished with by now and
    // does not affect this one.
    const std::vector<std::string_view> with_sub = {"myapp", "sub", "-s", "w"};
    auto n = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(with_sub)));
    ASSERT_TRUE(n.has_value());
    // Asking for a name that is not the chosen subcommand gives nothing and does not use the
    // chosen one up, as the next line relies on.
    EXPECT_FALSE(n->root().subcommand_matches("other").has_value());
    ASSERT_TRUE(n->root().subcommand_matches("sub").has_value());
    EXPECT_EQ(n->root().subcommand_matches("sub")->remove_one<Text>("s"), "w");
    // Takes the subcommand's part out of the match, unlike subcommand_matches, which could be
    // called twice in a row above. Each root() call looks at the same match, so the loss is seen
    // through the next one as well.
    EXPECT_TRUE(n->root().remove_subcommand().has_value());
    EXPECT_FALSE(n->root().subcommand_matches("sub").has_value()); // read before
}

// A level between the root and the last one reads a global above it: the
// global is among its ids, makes it present, and has the index it was given.
TEST(ValueConventions, WhatALevelReadsAbove) {
    Tree t;
    auto root = t.root("prog");
    root.arg(Arg("g").long_name("g").global());
    // Two levels below the root, neither with arguments of its own, so whatever they report can
    // come from the global alone.
    root.subcommand("a").subcommand("b");
    // The name "--g" has index 1 and its value x has 2. The words "a" and "b" come later and
    // cannot change that.
    const std::vector<std::string_view> words = {"prog", "--g", "x", "a", "b"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
    ASSERT_TRUE(m.has_value());
    const auto a = m->root().subcommand_matches("a");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->ids(), std::vector<std::string_view>{"g"});
    EXPECT_TRUE(a->args_present());
    // The index is the one from the root's line. It is not counted anew from the name of the
    // subcommand, as the index of an argument given there would be.
    EXPECT_EQ(a->indices_of("g"), std::vector<std::size_t>{2});
    const auto b = a->subcommand_matches("b");
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->ids(), std::vector<std::string_view>{"g"});
    // The lowest level answers as the one in the middle does, so a global is passed down the whole
    // path and not just one step.
    EXPECT_EQ(b->index_of("g"), 2U);
}

// A global's value and its source are the same on the whole path, whichever
// side of the subcommand gave it: the line beats the environment.
TEST(ValueConventions, GlobalSourcesOnThePath) {
    using vur::cmdline::ValueSource;
    struct Row {
        std::vector<std::string_view> words;
        std::string_view value;
        ValueSource source;
    };
    // The third row gives the global at both levels. The deeper one wins, and not just for its own
    // level: the root reads "/down" too. In the last row neither level gives it, and both read the
    // variable.
    const Row rows[] = {
        {{"prog", "-C", "/cli", "sub"}, "/cli", ValueSource::CommandLine},
        {{"prog", "sub", "-C", "/cli"}, "/cli", ValueSource::CommandLine},
        {{"prog", "-C", "/up", "sub", "-C", "/down"}, "/down", ValueSource::CommandLine},
        {{"prog", "sub"}, "/env", ValueSource::Environment},
    };
    // The rows share one tree, built once. Matching does not use it up, and nothing of one line
    // may show in the next.
    Tree t;
    global_env(t);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.words.size());
        auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(row.words)),
                                     vur::cmdline::Environment(env_dir));
        ASSERT_TRUE(m.has_value());
        auto root = m->root();
        // The source is asked before the value is taken out, at the root and again in the
        // subcommand.
        EXPECT_EQ(root.value_source("dir"), row.source);
        EXPECT_EQ(root.remove_one<Text>("dir"), row.value);
        auto sub = root.remove_subcommand();
        ASSERT_TRUE(sub.has_value());
        EXPECT_EQ(sub->matches.value_source("dir"), row.source);
        EXPECT_EQ(sub->matches.remove_one<Text>("dir"), row.value);
    }
}

// Many variables read at once are looked up in a table of the entries:
// each finds its own value, the first entry of a name wins, and a variable
// not set leaves its argument to its default.
TEST(ValueConventions, ManyVariables) {
    // Large enough for the variables to be looked up through the table, which the smaller trees
    // above need not reach.
    constexpr std::size_t n = 40;
    // The two lists of names get their full size at once, so their strings stay where they are
    // while the tree is built from views of them. The entries may grow freely, as nothing refers
    // to them yet.
    std::vector<std::string> ids(n), vars(n), entries;
    Tree t;
    auto root = t.root("mv");
    for (std::size_t i = 0; i < n; ++i) {
        ids[i] = "o" + std::to_string(i);
        vars[i] = "MV_" + std::to_string(i);
        root.arg(Arg(ids[i]).long_name(ids[i]).env(vars[i]).default_value("unset"));
        // Leaves out each fourth variable, 3, 7, 11 and so on, so that hits and misses lie side by
        // side.
        if (i % 4 != 3) entries.push_back(vars[i] + "=v" + std::to_string(i));
    }
    // A second entry for the first variable, at the far end of the list. Option o0 must still read
    // "v0", so a table that let later entries replace earlier ones would fail here.
    entries.push_back(vars[0] + "=later");
    // The views are made after the last entry has been added. Made earlier, they could be left
    // pointing at strings that moved when the vector grew.
    const std::vector<std::string_view> views(entries.begin(), entries.end());
    const std::vector<std::string_view> words = {"mv"};
    auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)),
                                 vur::cmdline::Environment(views));
    ASSERT_TRUE(m.has_value());
    auto level = m->root();
    // Even numbers such as 0 and 2 expect their own text, "v0" and "v2", and 3 expects "unset". A
    // lookup that mixed up similar names, such as MV_1 and MV_10, would show as a wrong number.
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(level.remove_one<Text>(ids[i]), i % 4 != 3 ? "v" + std::to_string(i) : "unset") << ids[i];
}

// Overrides on a line long enough that they are found through an index:
// each flag overrides the one before, and overriding holds both ways, so
// given in order the last is left, given in reverse the first.
TEST(ValueConventions, LongChainOfOverrides) {
    constexpr std::size_t n = 300;
    // Sized in advance so that the strings stay in place: the tree is built from `ids`, and the
    // words of both lines refer to `names`.
    std::vector<std::string> ids(n), names(n);
    Tree t;
    auto root = t.root("ov");
    for (std::size_t i = 0; i < n; ++i) {
        ids[i] = "f" + std::to_string(i);
        names[i] = "--" + ids[i];
        Arg a = Arg(ids[i]).long_name(ids[i]).flag();
        // The first flag has none before it. Each of the others names just its neighbour, so a
        // flag is thrown out by the one next to it and not by all that follow.
        if (i != 0) a.overrides_with(ids[i - 1]);
        root.arg(a);
    }
    // Both orders run on the same tree. Forwards, f1 discards f0, f2 discards f1, and so on until
    // f299 is left. Backwards, the relation is declared on the flag that came earlier on the line,
    // and it must still discard it, which leaves f0.
    for (const bool reverse : {false, true}) {
        std::vector<std::string_view> words = {"ov"};
        for (std::size_t i = 0; i < n; ++i) words.push_back(names[reverse ? n - 1 - i : i]);
        auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
        ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
        auto level = m->root();
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(level.remove_one<Flag>(ids[i]), i == (reverse ? 0 : n - 1)) << ids[i] << (reverse ? " reverse" : "");
    }
}

// Conditional defaults in a chain long enough that the arguments they name
// are found through a table: each holds "on" when the one before does, so
// the first given "on" turns them all on, and given "off" none.
TEST(ValueConventions, LongChainOfConditionalDefaults) {
    // The chain is also deep: the last option depends on the first through 199 steps, so the
    // defaults have to be settled in an order in which each sees the final value of the one
    // before.
    constexpr std::size_t n = 200;
    std::vector<std::string> ids(n);
    std::vector<vur::cmdline::DefaultIf> conditions;
    // Required for the spans handed to the tree: each points at an element of this vector, and
    // growing it without the reserve would move the elements and leave the earlier spans dangling.
    conditions.reserve(n);
    Tree t;
    auto root = t.root("cd");
    for (std::size_t i = 0; i < n; ++i) {
        ids[i] = "o" + std::to_string(i);
        Arg a = Arg(ids[i]).long_name(ids[i]);
        if (i != 0) {
            // Holds when the option before reads "on", and then gives "on" in turn. The value
            // compared may itself be a default, which is what makes the chain run through.
            conditions.push_back(vur::cmdline::DefaultIf::equals(ids[i - 1], "on", "on"));
            // The span covers the one condition just added. The plain default "off" applies when
            // it fails, and "off" does not satisfy the next condition, so the whole chain stays
            // off.
            a.default_value_ifs(std::span(&conditions.back(), 1)).default_value("off");
        }
        root.arg(a);
    }
    // Each option ends with the same word as the first one was given, by the condition in one case
    // and by the plain default in the other, so one comparison serves both rounds.
    for (const std::string_view first : {"on", "off"}) {
        const std::vector<std::string_view> words = {"cd", "--o0", first};
        auto m = vur::cmdline::match(t, vur::cmdline::Words(std::span<const std::string_view>(words)));
        ASSERT_TRUE(m.has_value()) << vur::cmdline::format(m.error(), t).message;
        auto level = m->root();
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(level.remove_one<Text>(ids[i]), first) << ids[i];
    }
}

// A name no variable can have (empty, with '=' or NUL) finds none, though
// an entry begins with it: "TOKEN=prod" is no way to read TOKEN.
TEST(ValueConventions, ANameNoVariableHasFindsNone) {
    // The first entry has a second '=' and so begins with "TOKEN=prod=", which a careless
    // comparison would take for a variable of that name. The second would answer to an empty name,
    // and the third repeats TOKEN.
    constexpr std::string_view entries[] = {"TOKEN=prod=secret", "=x", "TOKEN=t"};
    const vur::cmdline::Environment env(entries);
    // The name ends at the first '=' and the rest, with the other '=' in it, is the value. The
    // later entry "TOKEN=t" is not used.
    EXPECT_EQ(env.find("TOKEN"), "prod=secret");
    for (std::string_view name : {std::string_view("TOKEN=prod"), std::string_view(), nul_name})
        EXPECT_EQ(env.find(name), std::nullopt) << name;
    // The process's environment, read by CompleteEnv and ManualEnv alike.
    static char entry[] = "VUR_TEST_REQUEST=x=bash";
    // putenv makes the array itself part of the environment and does not copy it, so the array is
    // static: it must not go away while the variable is set. It is removed at the end, so that
    // later tests do not see it.
    ASSERT_EQ(::putenv(entry), 0);
    // The value keeps its own '=', as with the list of entries above, so "x=bash" comes back
    // whole.
    EXPECT_STREQ(vur::cmdline::environment_request("VUR_TEST_REQUEST"), "x=bash");
    // Passed on unchecked, this name would fit the start of the entry and yield "bash". The answer
    // has to be null, as for the empty name below.
    EXPECT_EQ(vur::cmdline::environment_request("VUR_TEST_REQUEST=x"), nullptr);
    EXPECT_EQ(vur::cmdline::environment_request(""), nullptr);
    ::unsetenv("VUR_TEST_REQUEST");
}

// The generators show what help shows: possible values are offered by each
// shell and listed in the manual page; hidden ones nowhere.
TEST(ValueConventions, GeneratorsShowValues) {
    // `present` may be empty, and an empty text is found in any output; such a row is there for
    // `absent` alone.
    struct Shown {
        Build tree;
        std::string_view where; // bash, zsh, fish or man
        std::string_view present, absent;
    };
    // The shells are offered "fast slow" without the value of two words, while the manual page
    // lists it in quotes. The text "warp" stands for the hidden value. The rows for "--size" and
    // "--rgb" show that a script steps over each value an option needs before it goes on with the
    // next word.
    const Shown cases[] = {
        {choices, "bash", "'0:--speed') value=choice choices='fast slow' ;;", "warp"},
        {choices, "bash", "compgen -W \"$choices\" -- \"$cur\"", {}},
        {choices, "zsh", "((++i < CURRENT)) || { compadd -- auto always never; return; } ;;", {}},
        {choices, "zsh", "            compadd -- fast slow\n            return ;;", "warp"},
        {choices, "fish", "echo v0_0\n", {}},
        {choices, "fish", "complete -c sp -n '__sp_at v0_1' -a 'always'\n", "warp"},
        {counts, "bash", {}, "choice"},
        {counts, "bash", "'0:--size') value=text more=1 ;;", {}},
        {counts, "bash", "                ((more--, ++i < COMP_CWORD)) || break 2\n", {}},
        {choices, "bash", {}, "more"},
        {counts, "zsh",
         "            ((++i < CURRENT)) || { _message -e values 'C'; return 0; };\n"
         "            ((++i < CURRENT)) || { _message -e values 'C'; return 0; };\n"
         "            ((++i < CURRENT)) || { _message -e values 'C'; return 0; } ;;\n",
         {}},
        {counts, "fish", "case '0:--size'\n                set i (math $i + 1)\n                if test $i -gt (count $words)\n"
                         "                    echo value\n                    return\n                end\n"
                         "                set i (math $i + 1)\n", {}},
        {choices, "man", ".TP\n\\fB\\-\\-speed\\fR <SPEED>\nHow fast [possible values: fast, slow, \"very slow\"]\n", "warp"},
        {counts, "man", ".TP\n\\fB\\-\\-size\\fR <W> <H>\n", {}},
        {sourced, "man", "Compression level [env: EN_LEVEL] [default: 6]\n", "EN_LEVEL="},
        {several, "man", "\\fB\\-\\-path\\fR <path>...\n[default: /usr /opt]\n", {}},
        {flags, "man", ".TP\n\\fB\\-v\\fR, \\fB\\-\\-verbose\\fR\\&...\n", {}},
    };
    for (const Shown& c : cases) {
        Tree t;
        c.tree(t);
        std::string text;
        // The name of the root command serves as the program's name in the script or page, which
        // is why the fish row for `choices` contains "-c sp".
        const std::string_view bin = t.command(0).name;
        if (c.where == "man") text = vur::cmdline::manual_page(t, {.name = bin});
        else {
            const auto shell = vur::cmdline::shell_named(c.where);
            ASSERT_TRUE(shell.has_value());
            // The script is returned wrapped, as making it can fail. A failure here is not
            // expected, and value() would throw and end the test.
            text = vur::cmdline::completion_script(t, *shell, bin, "COMPLETE").value();
        }
        // The whole output is added to the trace, so a failed search shows what was generated and
        // not just what was missing.
        SCOPED_TRACE(std::string(c.where) + ":\n" + text);
        EXPECT_NE(text.find(c.present), std::string::npos) << c.present;
        if (!c.absent.empty()) {
            EXPECT_EQ(text.find(c.absent), std::string::npos) << c.absent;
        }
    }
}

} // namespace
