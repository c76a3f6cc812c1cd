/*
 * Turns parsed commands, single values and parse errors into one-line text. A command is visited
 * as its std::variant base, and its description supplies the name and the fields, each of which
 * goes through the render_value overload for its type. A nested live command is such a value too,
 * so it comes back through the same template. Texts and paths end up in the escaping functions.
 */
#include <variant>

#include "vur/cli/cli.hpp"
#include "vur/cli/commands.hpp"
#include "vur/cli/escape.hpp"

namespace vur::cli {

namespace {

// `Variant { id: value, ... }`, or the variant's name alone when it has no fields.
template <class Base> std::string render_alternative(const Base& v) {
    std::string out;
    // std::visit throws on a valueless variant, so that state gives an empty string instead.
    if (v.valueless_by_exception()) return out;
    std::visit(
        [&]<class T>(const T& alternative) {
            out += description::Describe<T>::variant;
            if constexpr (description::field_count<T> != 0) {
                // Opens the brace before the first field and turns into a comma after it: fields
                // x=1 and y=2 give " { x: 1, y: 2 }".
                const char* separator = " { ";
                description::for_each_field(alternative, [&](std::string_view id, const auto& member) {
                    out += separator;
                    separator = ", ";
                    out += id;
                    out += ": ";
                    out += render_value(member);
                });
                out += " }";
            }
        },
        v);
    return out;
}

} // namespace

std::string render_command(const Commands& command) {
    return render_alternative(static_cast<const CommandsVariant&>(command));
}
std::string render_live_command(const LiveCommands& command) {
    return render_alternative(static_cast<const LiveCommandsVariant&>(command));
}
std::string render_value(const LiveCommands& command) { return render_live_command(command); }

std::string render_value(std::string_view text) { return detail::quoted(text); }
std::string render_value(const char* text) { return detail::quoted(text); }
std::string render_value(const std::string& text) { return detail::quoted(text); }
// Passes the native form on unconverted, which needs a platform whose paths are made of char.
std::string render_value(const std::filesystem::path& path) { return detail::quoted(path.native()); }
std::string render_value(bool flag) { return flag ? "true" : "false"; }
std::string render_value(std::uint64_t number) { return std::to_string(number); }
std::string render_value(std::uint32_t number) { return std::to_string(number); }

std::string render_value(const std::vector<std::string>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i != 0) out += ", ";
        // The += yields out itself, so the opening quote and the escaped text are appended in
        // place. The items a and b give ["a", "b"], and an empty list gives [].
        detail::append_escaped(out += '"', list[i]);
        out += '"';
    }
    out += ']';
    return out;
}

std::string render_parse_error(const ParseError& error) {
    std::string out = "ParseError { kind: ";
    out += to_string(error.kind);
    out += ", message: ";
    out += detail::quoted(error.message);
    out += " }";
    return out;
}

} // namespace vur::cli
