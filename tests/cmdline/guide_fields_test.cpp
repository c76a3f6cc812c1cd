// A typed field's settings are the builder's: the guide's table, row by row.
#include <cstdlib>

#include "guide_rows.hpp"

namespace {

using namespace guide_rows;

// The lists some rows' settings name, as a program holds them.
constexpr std::string_view two_names[] = {"FROM", "TO"};
// A list of one, for the settings that take several names; requires_arg and overrides_with name
// the same flag as a single string.
constexpr std::string_view the_flag[] = {"flag"};
// The default holds only while the flag is given: for the line -f, with no --text, the text
// becomes "on".
constexpr cl::DefaultIf on_flag[] = {cl::DefaultIf::present("flag", "on")};
// A function of the program's that makes a member's value from a word:
// letters only, in lower case.
constexpr cl::Expected<std::string, std::string> lower_case(std::string_view word) {
    std::string out;
    for (const char c : word) {
        // The first character that isn't an ASCII letter refuses the whole word, and whatever was
        // gathered so far is dropped. Unexpected is needed because the value and the reason are
        // both strings: a bare string would be returned as a value.
        if ((c < 'a' || c > 'z') && (c < 'A' || c > 'Z')) return cl::Unexpected(std::string("letters only"));
        // Only letters get here, and in ASCII the capitals come before 'a', so one comparison
        // tells the cases apart. 'M' becomes 77 - 65 + 97 = 109, which is 'm'; the cast is there
        // because the sum is an int.
        out += c >= 'a' ? c : static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Each row sets a typed field beside the builder call it stands for, with a line that brings the
// setting into play. The environment belongs to the whole process, so the variable set before the
// rows is removed after the last one, and a row that reads it must stay between the two.
TEST(GuideTypedFields, EachFieldSettingIsTheBuilders) {
    ::setenv("GUIDE_ROW_TOGGLE", "on", 1); // a boolish word, which a flag reads only when it asks
    // typed field                                                  builder setting                           a line
    row([] { return option<&Row::text>({.help = "Some text"}); },        [](ArgRef a) { a.help("Some text"); },       "--text x");
    row([] { return option<&Row::text>({.long_help = "At length"}); },   [](ArgRef a) { a.long_help("At length"); },  "--help");
    row([] { return option<&Row::text>({.short_name = 't'}); },          [](ArgRef a) { a.short_name('t'); },         "-t x");
    // é is two bytes in UTF-8 and the value follows it directly, so the short name must be split
    // off after the character, not after one byte.
    row([] { return option<&Row::text>({.short_name = U'\u00e9'}); },   [](ArgRef a) { a.short_name(U'\u00e9'); },   "-\u00e9x");
    // The value is left out on purpose, so that the complaint about it has a reason to name the
    // placeholder.
    row([] { return option<&Row::text>({.value_name = "WORDS"}); },      [](ArgRef a) { a.value_name("WORDS"); },     "--text");
    row([] { return option<&Row::text>({.long_name = "words"}); },       [](ArgRef a) { a.long_name("words"); },      "--words x");
    row([] { return option<&Row::text>({.alias = "txt"}); },             [](ArgRef a) { a.alias("txt"); },            "--txt x");
    row([] { return option<&Row::text>({.visible_alias = "txt"}); },     [](ArgRef a) { a.visible_alias("txt"); },    "--txt x");
    row([] { return option<&Row::text>({.default_value = "none"}); },    [](ArgRef a) { a.default_value("none"); },   "");
    row([] { return option<&Row::text>({.env = "GUIDE_ROW_TEXT"}); },    [](ArgRef a) { a.env("GUIDE_ROW_TEXT"); },   "");
    // The variable's name comes from the field's id in capitals: text becomes TEXT, which the
    // builder side has to write out.
    row([] { return option<&Row::text>({.env_from_id = true}); },        [](ArgRef a) { a.env("TEXT"); },             "");
    row([] { return option<&Row::text>({.conflicts_with = "flag"}); },   [](ArgRef a) { a.conflicts_with("flag"); },  "--text x -f");
    row([] { return option<&Row::text>({.required = true}); },           [](ArgRef a) { a.required(); },              "");
    // One typed setting stands for two builder calls. The option must first be allowed to come
    // without a value, or a bare --text would be refused before "-" could be filled in.
    row([] { return option<&Row::text>({.default_missing = "-"}); },     [](ArgRef a) { a.num_args(0, 1).default_missing_value("-"); }, "--text");
    row([] { return option<&Row::text>({.global = true}); },             [](ArgRef a) { a.global(); },                "--text x");
    // The value comes after a space, which this setting refuses; --text=x would be the accepted
    // form.
    row([] { return option<&Row::text>({.require_equals = true}); },     [](ArgRef a) { a.require_equals(); },        "--text x");
    row([] { return option<&Row::text>({.help_heading = "Looks"}); },    [](ArgRef a) { a.help_heading("Looks"); },   "-h");
    row([] { return option<&Row::text>({.hide = true}); },               [](ArgRef a) { a.hide(); },                  "--text x");
    row([] { return option<&Row::text>({.value_hint = cl::ValueHint::Url}); }, [](ArgRef a) { a.value_hint(cl::ValueHint::Url); }, "--text x");
    row([] { return option<&Row::list>({.delimiter = ','}); },           [](ArgRef a) { a.value_delimiter(','); },    "--list a,b");
    // Three words meet an option that takes one or two, so c is one more than it may hold.
    row([] { return option<&Row::list>({.min_values = 1, .max_values = 2}); }, [](ArgRef a) { a.num_args(1, 2); }, "--list a b c");
    // Once a has begun the trailing list, -f is taken as one of its values and no longer as the
    // flag.
    row([] { return positional<&Row::list>({.trailing = true}); },       [](ArgRef a) { a.trailing(); },              "a -f b");
    row([] { return positional<&Row::list>({.required = true}); },       [](ArgRef a) { a.required(); },              "");
    // The typed side takes the default from the member's own initializer. The builder side has to
    // spell it as the text "3" and also lift the requirement.
    row([] { return option<&Row::number>({.default_from_initializer = true}); },
        [](ArgRef a) { a.default_value("3").required(false); }, "");
    row([] { return option<&Row::text>({.ignore_case = true}); },        [](ArgRef a) { a.ignore_case(); },           "--text X");
    row([] { return option<&Row::text>({.hide_possible_values = true}); }, [](ArgRef a) { a.hide_possible_values(); }, "-h");
    // The semicolon ends the list without joining it, so the list holds just a, and -f is read as
    // the flag again.
    row([] { return option<&Row::list>({.terminator = ";"}); },          [](ArgRef a) { a.value_terminator(";"); },   "--list a ; -f");
    // Without the setting, -x would be read as an option and --text would be left without its
    // value.
    row([] { return option<&Row::text>({.allow_hyphen_values = true}); }, [](ArgRef a) { a.allow_hyphen_values(); },  "--text -x");
    // A variable is named on both sides because there would otherwise be nothing to hide from the
    // help. The rows that hide the variable's value or a default pair their settings for the same
    // reason.
    row([] { return option<&Row::text>({.env = "GUIDE_ROW_TEXT", .hide_env = true}); },
        [](ArgRef a) { a.env("GUIDE_ROW_TEXT").hide_env(); }, "-h");
    row([] { return option<&Row::text>({.env = "GUIDE_ROW_TEXT", .hide_env_values = true}); },
        [](ArgRef a) { a.env("GUIDE_ROW_TEXT").hide_env_values(); }, "-h");
    // This row depends on the variable set to "on" at the top of the test, which the flag reads as
    // a boolish word.
    row([] { return option<&Row::toggle>({.env = "GUIDE_ROW_TOGGLE", .flag_values = cl::FlagValues::Boolish}); },
        [](ArgRef a) { a.env("GUIDE_ROW_TOGGLE").flag_values(cl::FlagValues::Boolish); }, "");
    // The order in the line counts: -f comes after --text x and so overrides it.
    row([] { return option<&Row::text>({.overrides_with = "flag"}); },   [](ArgRef a) { a.overrides_with("flag"); },  "--text x -f");
    row([] { return option<&Row::text>({.exclusive = true}); },          [](ArgRef a) { a.exclusive(); },             "--text x -f");
    row([] { return option<&Row::text>({.hide_short_help = true}); },    [](ArgRef a) { a.hide_short_help(); },       "-h");
    row([] { return option<&Row::text>({.hide_long_help = true}); },     [](ArgRef a) { a.hide_long_help(); },        "--help");
    row([] { return option<&Row::text>({.default_value = "none", .hide_default_value = true}); },
        [](ArgRef a) { a.default_value("none").hide_default_value(); }, "-h");
    row([] { return option<&Row::text>({.display_order = 5}); },         [](ArgRef a) { a.display_order(5); },        "-h");
    row([] { return option<&Row::text>({.next_line_help = true}); },     [](ArgRef a) { a.next_line_help(); },        "-h");
    row([] { return option<&Row::text>({.requires_arg = "flag"}); },     [](ArgRef a) { a.requires_arg("flag"); },    "--text x");
    // The flag is present, so leaving out --text is accepted here; without -f it would be refused.
    row([] { return option<&Row::text>({.required_unless_present = "flag"}); },
        [](ArgRef a) { a.required_unless_present("flag"); }, "-f");
    row([] { return option<&Row::text>({.short_alias = 'x'}); },         [](ArgRef a) { a.short_alias('x'); },        "-x y");
    row([] { return option<&Row::text>({.visible_short_alias = 'x'}); }, [](ArgRef a) { a.visible_short_alias('x'); }, "-x y");
    // Here the value is joined with '=', which has to be found after both bytes of é.
    row([] { return option<&Row::text>({.visible_short_alias = U'\u00e9'}); }, [](ArgRef a) { a.visible_short_alias(U'\u00e9'); }, "-\u00e9=y");
    // The line gives one value for each name, a for FROM and b for TO.
    row([] { return option<&Row::list>({.value_names = two_names}); },  [](ArgRef a) { a.value_names(two_names); }, "--list a b");
    // The flag is missing from the line, so the requirement is left unmet and --text x is refused.
    row([] { return option<&Row::text>({.requires_all = the_flag}); },   [](ArgRef a) { a.requires_all(the_flag); },  "--text x");
    row([] { return option<&Row::text>({.overrides_with_all = the_flag}); }, [](ArgRef a) { a.overrides_with_all(the_flag); }, "--text x -f");
    row([] { return option<&Row::text>({.default_value_ifs = on_flag}); }, [](ArgRef a) { a.default_value_ifs(on_flag); }, "-f");
    // a kind of the field's own, beside the bare field of its type
    row_from([] { return option<&Row::number, Bounded<unsigned, 1, 5>>(); }, [] { return option<&Row::number>(); },
             [](ArgRef a) { a.kind<Bounded<unsigned, 1, 5>>(); }, "--number 9");
    // The short name is given on both sides, so the builder starts from a field that differs only
    // in its kind. Counter counts occurrences, making -vvv three, and the builder side must lift
    // the requirement itself.
    row_from([] { return option<&Row::times, Counter>({.short_name = 'v'}); },
             [] { return option<&Row::times>({.short_name = 'v'}); },
             [](ArgRef a) { a.kind<Counter>().required(false); }, "-vvv");
    // a function of the program's that makes the member's whole value, the reading and the refusal
    row_from([] { return option<&Row::text, cl::Parsed<&lower_case>>(); }, [] { return option<&Row::text>(); },
             [](ArgRef a) { a.kind<cl::Parsed<&lower_case>>(); }, "--text Mixed");
    // The row before takes the accepted path, where "Mixed" becomes "mixed". This one takes the
    // other: X passes, then 1 stops the reading with "letters only".
    row_from([] { return option<&Row::text, cl::Parsed<&lower_case>>(); }, [] { return option<&Row::text>(); },
             [](ArgRef a) { a.kind<cl::Parsed<&lower_case>>(); }, "--text X1");
    ::unsetenv("GUIDE_ROW_TOGGLE");
}

} // namespace
