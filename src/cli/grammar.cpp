#include "vur/cli/grammar.hpp"

#include "vur/cli/commands.hpp"
#include "vur/cli/field_kind.hpp"
#include "vur/cmdline/check.hpp"

namespace vur::cli {

namespace {

using namespace description;

// Everything about an argument is known at compile time, so each one is a
// constant that building copies in one go.
template <class F> constexpr cmdline::Arg make_arg(const F& field, std::span<const std::string_view> conflicts) {
    using T = typename F::value_type;
    cmdline::Arg arg(F::id);
    arg.value_name(F::value_name);
    if constexpr (F::form == Form::Option) arg.long_name(F::long_name);
    if (field.extras.short_name != 0) arg.short_name(field.extras.short_name);
    if constexpr (is_list<T>::value) {
        arg.kind<typename FieldKind<typename T::value_type>::kind>().action(cmdline::Action::Append).one_or_more();
        if (field.extras.trailing) arg.trailing();
    } else if constexpr (is_optional<T>::value) {
        arg.kind<typename FieldKind<typename T::value_type>::kind>();
    } else {
        using K = typename FieldKind<T>::kind;
        arg.kind<K>();
        if (!cmdline::kind_of<K>.flag) arg.required(field.extras.default_value.empty());
    }
    if (!field.extras.default_value.empty()) arg.default_value(field.extras.default_value);
    if (!field.extras.help.empty()) arg.help(field.extras.help);
    arg.conflicts_with_all(conflicts);
    return arg;
}

template <class T, std::size_t I> inline constexpr auto field_v = description::get<I>(Describe<T>::fields);
template <class T, std::size_t I>
inline constexpr std::string_view conflicts_v[] = {field_v<T, I>.extras.conflicts_with};
template <class T, std::size_t I>
inline constexpr cmdline::Arg arg_v =
    make_arg(field_v<T, I>, std::span(conflicts_v<T, I>, field_v<T, I>.extras.conflicts_with.empty() ? 0 : 1));

template <class T> constexpr cmdline::Command make_command() {
    cmdline::Command command(Describe<T>::name);
    command.about(Describe<T>::text.about).hide(Describe<T>::text.hidden);
    return command;
}
template <class T> inline constexpr cmdline::Command command_v = make_command<T>();

template <class Variant> constexpr void declare_alternatives(cmdline::CommandRef command);

template <class F> constexpr void declare_nested(cmdline::CommandRef command, const F&) {
    if constexpr (F::form == Form::Nested) {
        declare_alternatives<typename F::value_type>(command);
        command.subcommand_required().arg_required_else_help();
    }
}

template <class T, std::size_t I> constexpr void declare_field(cmdline::CommandRef command) {
    if constexpr (std::remove_cvref_t<decltype(field_v<T, I>)>::form == Form::Nested) declare_nested(command, field_v<T, I>);
    else command.arg(arg_v<T, I>);
}

template <class T> constexpr void declare_variant(cmdline::CommandRef parent) {
    using D = Describe<T>;
    constexpr std::size_t n = D::fields.size;
    cmdline::CommandRef sub = parent.subcommand(command_v<T>);
    [&]<std::size_t... I>(std::index_sequence<I...>) { (declare_field<T, I>(sub), ...); }(std::make_index_sequence<n>{});
    if (!D::text.hidden_alias.empty()) sub.hidden_alias(D::text.hidden_alias);
}

template <class Variant> constexpr void declare_alternatives(cmdline::CommandRef command) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (declare_variant<std::variant_alternative_t<I, Variant>>(command), ...);
    }(std::make_index_sequence<std::variant_size_v<Variant>>{});
}

// The one description of the vur command; checked whole at compile time.
constexpr void build(cmdline::Tree& tree) {
    cmdline::CommandRef vur = tree.root(program_name);
    declare_alternatives<Commands>(vur);
    vur.about(program_about).version(program_version).arg_required_else_help();
}

} // namespace

cmdline::CommandRef build_vur_command(cmdline::Tree& tree) {
    build(tree);
    return {tree, 0};
}

cmdline::Tree make_vur_tree(std::pmr::memory_resource* memory) { return cmdline::build_checked<build>(memory); }

std::size_t vur_tree_bytes() noexcept { return cmdline::checked_size<build>.bytes(); }

} // namespace vur::cli
