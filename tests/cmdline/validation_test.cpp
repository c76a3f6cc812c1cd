// Validation once the words are read: exclusive and required groups.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool_tree.hpp"

namespace {

using namespace vur::test::tool;


// Groups constrain their members only when told to: one member at most, or
// one at least. The vur grammar's groups do neither, so this grammar is the
// only place the rules show.
TEST(EngineGroups, ExclusiveAndRequiredGroups) {
    static constexpr std::string_view formats[] = {"json", "yaml"};
    static constexpr std::string_view targets[] = {"host", "socket"};
    auto make = [](vur::cmdline::Tree& t) {
        auto root = t.root("fmt");
        root.arg(vur::cmdline::Arg("json").long_name("json").flag());
        root.arg(vur::cmdline::Arg("yaml").long_name("yaml").flag());
        root.arg(vur::cmdline::Arg("host").long_name("host"));
        root.arg(vur::cmdline::Arg("socket").long_name("socket").kind<Path>());
        root.group(vur::cmdline::Group("format").members(formats));
        root.group(vur::cmdline::Group("target").multiple().required().members(targets));
    };
    struct Case {
        std::vector<std::string> argv;
        std::optional<Kind> refusal;
        std::string_view text;
    };
    const Case cases[] = {
        {{"fmt", "--host", "h"}, {}, ""},
        {{"fmt", "--json", "--socket", "/s"}, {}, ""},
        {{"fmt", "--host", "h", "--socket", "/s"}, {}, ""}, // several allowed
        {{"fmt", "--json", "--yaml", "--host", "h"}, Kind::ConflictingArguments,
         "the argument '--json' cannot be used with '--yaml'"},
        {{"fmt", "--yaml", "--json", "--host", "h"}, Kind::ConflictingArguments,
         "the argument '--yaml' cannot be used with '--json'"},
        {{"fmt", "--json"}, Kind::RequiredArgumentMissing, "<--host <host>|--socket <socket>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.argv));
        vur::cmdline::Tree t;
        make(t);
        vur::cmdline::check_tree(t);
        auto m = match_shown(t, vur::cmdline::Words(std::span<const std::string>(c.argv)));
        if (!c.refusal) {
            EXPECT_TRUE(m.has_value()) << m.error().message;
            continue;
        }
        ASSERT_FALSE(m.has_value());
        EXPECT_EQ(m.error().kind, *c.refusal);
        EXPECT_NE(m.error().message.find(c.text), std::string::npos) << m.error().message;
    }
}

} // namespace
