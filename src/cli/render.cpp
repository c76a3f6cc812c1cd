#include "vur/cli/cli.hpp"
#include "vur/cli/commands.hpp"
#include "vur/cli/escape.hpp"

namespace vur::cli {

namespace {

using namespace describe;

template <class T> void append_variant(std::string& out, const T& value) {
    out += Describe<T>::variant;
    if constexpr (std::tuple_size_v<std::remove_cvref_t<decltype(Describe<T>::fields)>> != 0) {
        out += " { ";
        bool first = true;
        std::apply(
            [&](const auto&... f) {
                ((out += first ? "" : ", ", first = false, out += std::remove_cvref_t<decltype(f)>::id, out += ": ",
                  out += render_value(value.*(f.member))),
                 ...);
            },
            Describe<T>::fields);
        out += " }";
    }
}

template <class Variant> std::string render_alternative(const Variant& v) {
    std::string out;
    std::visit([&](const auto& alt) { append_variant(out, alt); }, v);
    return out;
}

} // namespace

std::string render_command(const Commands& command) { return render_alternative(command); }
std::string render_live_command(const LiveCommands& command) { return render_alternative(command); }
std::string render_value(const LiveCommands& command) { return render_live_command(command); }

std::string render_value(std::string_view text) { return detail::quoted(text); }
std::string render_value(const char* text) { return detail::quoted(text); }
std::string render_value(const std::string& text) { return detail::quoted(text); }
std::string render_value(const std::filesystem::path& path) { return detail::quoted(path.native()); }
std::string render_value(bool flag) { return flag ? "true" : "false"; }
std::string render_value(std::uint64_t number) { return std::to_string(number); }
std::string render_value(std::uint32_t number) { return std::to_string(number); }

std::string render_value(const std::vector<std::string>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i != 0) out += ", ";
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
