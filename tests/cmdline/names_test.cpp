// The one case rule: command names from types, possible values from
// enumerators and long names from members all read a code name alike.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "vur/cmdline/describe.hpp"
#include "vur/cmdline/enum.hpp"

namespace {

namespace cl = vur::cmdline;
namespace typed = vur::cmdline::typed;

// Checks how names in code become names on the command line, through tables at run time and static
// assertions at compile time. The converters are called twice: with a null buffer they only return
// the length, then they write into a string of exactly that size, so both calls must agree on the
// length. Later tests follow the same rule through types, members and enumerators, where a wrong
// name stops the build instead of failing a test.
std::string kebab(std::string_view code) {
    std::string out(cl::detail::kebab(code, nullptr), '\0');
    cl::detail::kebab(code, out.data());
    return out;
}

// Distinct from `cl::Case`, the enumeration of styles, which the next test reaches through its
// namespace.
struct Case {
    std::string_view code, name;
};
// A run of capitals gives its last letter to the word that follows, so `HTTPServer` splits into
// `HTTP` and `Server`, and `IPv6` into `I` and `Pv6`. A digit stays with the word before it.
// Underscores separate words, but leading, trailing and doubled ones add no hyphen.
constexpr Case cases[] = {
    {"Send", "send"},
    {"CleanupSession", "cleanup-session"},
    {"HTTPServer", "http-server"},
    {"HTTPGet", "http-get"},
    {"Slow_Start", "slow-start"},
    {"slow_start", "slow-start"},
    {"SLOW_START", "slow-start"},
    {"FOO_OPTION", "foo-option"},
    {"reply_to", "reply-to"},
    {"Http2Server", "http2-server"},
    {"IPv6", "i-pv6"},
    {"_psyche_wrapper_", "psyche-wrapper"},
    {"a__b", "a-b"},
    {"ABC", "abc"},
    {"", ""},
};

TEST(CaseRule, KebabCaseAsClapsDeriveNamesThings) {
    for (const Case& c : cases) EXPECT_EQ(kebab(c.code), c.name) << c.code;
}

// Every case a struct may name its fields in, over the same names: split
// by the one rule, joined each its own way.
TEST(CaseRule, EveryCaseSplitsWordsAlike) {
    // Lower, Upper and Verbatim keep the underscores as written and add none: `DryRun` in Lower is
    // `dryrun`, where Snake gives `dry_run`.
    const struct {
        std::string_view code;
        cl::Case style;
        std::string_view name;
    } renamings[] = {
        {"dry_run", cl::Case::Kebab, "dry-run"},
        {"dry_run", cl::Case::Snake, "dry_run"},
        {"DryRun", cl::Case::Snake, "dry_run"},
        {"HTTPServer", cl::Case::Snake, "http_server"},
        {"dry_run", cl::Case::ScreamingSnake, "DRY_RUN"},
        {"HTTPServer", cl::Case::ScreamingSnake, "HTTP_SERVER"},
        {"dry_run", cl::Case::Camel, "dryRun"},
        {"HTTPServer", cl::Case::Camel, "httpServer"},
        {"_dry__run_", cl::Case::Camel, "dryRun"},
        {"dry_run", cl::Case::Pascal, "DryRun"},
        {"http2_server", cl::Case::Pascal, "Http2Server"},
        {"Dry_Run", cl::Case::Lower, "dry_run"},
        {"DryRun", cl::Case::Lower, "dryrun"},
        {"dry_run", cl::Case::Upper, "DRY_RUN"},
        {"Dry_Run", cl::Case::Verbatim, "Dry_Run"},
        {"", cl::Case::Pascal, ""},
    };
    for (const auto& r : renamings) {
        // An empty name measures zero, leaving an empty string and nothing for the second call to
        // write.
        std::string out(cl::detail::renamed(r.code, r.style, nullptr), '\0');
        cl::detail::renamed(r.code, r.style, out.data());
        EXPECT_EQ(out, r.name) << r.code << " in case " << static_cast<int>(r.style);
    }
}

namespace outer {
// Has a type and a value parameter, so the name read back must shed template arguments of both
// sorts.
template <class T, bool B> struct HTTPServer {};
struct Reply_To {
    struct Inner {};
};
} // namespace outer

// A class's own name, read from the code wherever it is declared: in a
// namespace, as a template's instance, inside a class or a function.
TEST(CaseRule, TypesAreNamedAsDeclared) {
    static_assert(cl::spelling::type_name<outer::Reply_To>() == "Reply_To");
    static_assert(cl::spelling::type_name<outer::Reply_To::Inner>() == "Inner");
    static_assert(cl::spelling::type_name<outer::HTTPServer<outer::Reply_To, true>>() == "HTTPServer");
    // An alias is seen through: the name is that of the class template behind `std::string_view`.
    static_assert(cl::spelling::type_name<std::string_view>() == "basic_string_view");
    struct Local {};
    static_assert(cl::spelling::type_name<Local>() == "Local");
    // The derived name keeps its spelling, underscore and capitals included; turning it into kebab
    // case is the separate step shown next.
    static_assert(typed::derived::type_view<outer::Reply_To> == "Reply_To");
    static_assert(typed::kebab_v<typed::derived::type_lit<outer::HTTPServer<int, false>>> == "http-server");
    const auto lambda = [] {};
    static_assert(cl::spelling::type_name<decltype(lambda)>().empty(), "no name: the check asks for one");
}

struct Fields {
    int FOO_OPTION = 0;
    int reply_to = 0;
};
// One enumerator splits at its capitals and the other at its underscore, so both ways of
// separating words are covered.
enum class Speed { HTTPServer, Slow_Start };

TEST(CaseRule, TypesMembersAndEnumeratorsShareIt) {
    static_assert(typed::Subcommand<"HTTPServer">::name == "http-server");
    static_assert(typed::Subcommand<"Slow_Start">::name == "slow-start");
    static_assert(decltype(typed::option<&Fields::FOO_OPTION>())::long_name == "foo-option");
    // The placeholder for the value stays in capitals with its underscore, though the long name of
    // the same member is in kebab case.
    static_assert(decltype(typed::option<&Fields::FOO_OPTION>())::value_name == "FOO_OPTION");
    static_assert(decltype(typed::option<&Fields::reply_to>())::long_name == "reply-to");
    using Kind = cl::ValueEnum<Speed::HTTPServer, Speed::Slow_Start>;
    // The possible values stand in the order in which `Kind` lists its enumerators.
    EXPECT_EQ(Kind::possible[0].name, "http-server");
    EXPECT_EQ(Kind::possible[1].name, "slow-start");
}

} // namespace
