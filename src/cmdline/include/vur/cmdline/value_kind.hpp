// Value kinds: how a word on the command line becomes a value.
//
// A kind is a small type:
//
//     struct Celsius {
//         using type = std::int64_t;                        // what reading yields
//         static constexpr std::string_view name = "celsius"; // how defects name it
//         static constexpr bool negative_numbers = true;   // optional: "-5" is a value, not an option
//         static constexpr bool completes_files = false;   // optional: shells offer file names
//         static constexpr ValueFault convert(std::string_view word, type& out) noexcept {
//             const ValueFault fault = I64::convert(word, out);
//             return fault == ValueFault::None && out < -273 ? ValueFault::OutOfRange : fault;
//         }
//     };
//
// `convert` should be constexpr. A constant grammar (check.hpp) converts
// each default when it is compiled, so a default of a kind whose conversion
// is not constexpr is a defect there, named like any other
// ("a default of a kind whose conversion is not constexpr, argument ...");
// `ConstantConversion<K>` says which kinds qualify. A tree built at run time
// takes either.
//
// `type` is `std::string_view` (the word itself, referred to) or a trivially
// copyable type of at most eight bytes (stored by value). The tree keeps a
// kind as a pointer to its `KindInfo`, so the engine has no closed list of
// kinds; `kind_of<K>` makes that pointer. A flag is the one kind that takes
// no word: its value is whether it was given.
//
// Kinds are told apart by their `KindId`, a value made of what defines the
// kind, never by the address of their `KindInfo` (a shared object built
// with hidden symbols has copies of its own) nor by their name (a name is
// for people). A kind of the program's own is known by its full name as the
// compiler spells it, or by the 64-bit `tag` it gives:
//
//         static constexpr std::uint64_t tag = 0x6365'6c73'6975'7300; // optional
//
// which a kind read across shared objects built by different compilers, or
// one derived from another kind of the program's, should give.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "vur/cmdline/spelling.hpp"
#include "vur/cmdline/text.hpp"

namespace vur::cmdline {

/// Why a word was refused; the formatter words each one.
enum class ValueFault : std::uint8_t {
    None,         ///< accepted
    EmptyNumber,  ///< a number without digits: "", "+"
    InvalidDigit, ///< a byte that is no digit
    TooLarge,     ///< above what the type holds
    TooSmall,     ///< below what the type holds
    EmptyPath,    ///< an empty word for a path
    InvalidUtf8,  ///< a text that is not valid UTF-8
    NotBoolean, ///< none of the words a boolean-ish kind knows
    OutOfRange, ///< a number outside the argument's range, which the refusal states
    Refused,    ///< refused by a check of the kind's own, whose words its `reason` gives (Parsed)
};

/// Whether a kind's value is an integer, and of which sign: ranges apply to those.
enum class Numeric : std::uint8_t {
    None,     ///< not an integer
    Unsigned, ///< an unsigned integer
    Signed    ///< a signed integer
};

/// A kind: a type that turns a word into a value. `K::name` names it,
/// `K::convert(word, out)` converts, and `K::type` is the word itself
/// (std::string_view) or a trivially copyable value of at most 8 bytes.
/// Optional members say more: `negative_numbers`, `completes_files`,
/// `takes_word`, `possible`, and `reason(word)`, a std::string saying why
/// `convert` refused `word` with ValueFault::Refused.
template <class K>
concept ValueKind = requires(std::string_view word, typename K::type& out) {
    { K::name } -> std::convertible_to<std::string_view>;
    { K::convert(word, out) } -> std::same_as<ValueFault>;
} && (std::is_same_v<typename K::type, std::string_view> ||
      (std::is_trivially_copyable_v<typename K::type> && sizeof(typename K::type) <= sizeof(std::uint64_t)));

/// What a kind's values are, for its identity.
enum class Representation : std::uint8_t {
    Own, ///< a kind of the program's own, known by its tag
    Text, Path, Flag, Counter, Boolish,
    Raw,     ///< any word as given
    Integer, ///< an integer type's whole range
    Bounded, ///< an integer within bounds of its own, in the tag
    Enum,    ///< an enum type's values and their names, in the tag
};

/// A kind's identity: equal for two `KindInfo`s of one kind, wherever each
/// was made, and different for kinds whose values differ.
struct KindId {
    Representation representation = Representation::Own; ///< what its values are
    std::uint8_t bytes = 0; ///< of the value; 0 for the word itself
    bool is_signed = false; ///< whether the value is a signed number
    std::uint64_t tag = 0; ///< what tells apart kinds of one representation: bounds, names, a program's own
    friend constexpr bool operator==(const KindId&, const KindId&) = default;
};

/// The type-erased face of a kind, as the tree and the matcher see it.
struct KindInfo {
    std::string_view name; ///< how defects name it
    KindId id;             ///< what tells it from other kinds
    /// Converts `word`; a value that is not the word itself goes to `bits`.
    ValueFault (*convert)(std::string_view word, std::uint64_t& bits) noexcept = nullptr;
    bool flag = false;             ///< takes no word
    bool negative_numbers = false; ///< a word like "-5" after the option is its value
    bool completes_files = false;  ///< shells offer file names for its values
    Numeric numeric = Numeric::None; ///< whether an integer, and of which sign
    /// The integer type's own bounds, as 64-bit signed and unsigned numbers.
    ///@{
    std::int64_t lowest = 0;
    std::uint64_t highest = 0;
    ///@}
    bool constant = false;         ///< `convert` can run at compile time (ConstantConversion)
    /// Why `convert` refused `word` with ValueFault::Refused, in the kind's
    /// own words; null for a kind whose faults the engine words.
    std::string (*reason)(std::string_view word) = nullptr;
};

namespace detail {
template <class K> constexpr bool negative_numbers_of() {
    if constexpr (requires { K::negative_numbers; }) return K::negative_numbers;
    else return false;
}
template <class K> constexpr bool flag_of() {
    if constexpr (requires { K::takes_word; }) return !K::takes_word;
    else return false;
}
template <class K> constexpr Numeric numeric_of() {
    if constexpr (std::is_integral_v<typename K::type> && !std::is_same_v<typename K::type, bool> &&
                  requires { K::integer; })
        return std::is_signed_v<typename K::type> ? Numeric::Signed : Numeric::Unsigned;
    else return Numeric::None;
}
template <class K> constexpr std::int64_t lowest_of() {
    if constexpr (requires { K::lowest; }) return static_cast<std::int64_t>(K::lowest);
    else if constexpr (numeric_of<K>() != Numeric::None) return static_cast<std::int64_t>(std::numeric_limits<typename K::type>::min());
    else return 0;
}
template <class K> constexpr std::uint64_t highest_of() {
    if constexpr (requires { K::highest; }) return static_cast<std::uint64_t>(K::highest);
    else if constexpr (numeric_of<K>() != Numeric::None) return static_cast<std::uint64_t>(std::numeric_limits<typename K::type>::max());
    else return 0;
}
template <class K> constexpr auto reason_of() -> std::string (*)(std::string_view) {
    if constexpr (requires(std::string_view word) { { K::reason(word) } -> std::same_as<std::string>; }) return &K::reason;
    else return nullptr;
}
template <class K> constexpr bool completes_files_of() {
    if constexpr (requires { K::completes_files; }) return K::completes_files;
    else return false;
}
// FNV-1a, 64 bits: the tags of kinds made from their names and values.
inline constexpr std::uint64_t hash_seed = 0xcbf2'9ce4'8422'2325;
constexpr std::uint64_t hash_bytes(std::uint64_t h, std::string_view bytes) noexcept {
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100'0000'01b3;
    return h;
}
constexpr std::uint64_t hash_number(std::uint64_t h, std::uint64_t n) noexcept {
    for (int i = 0; i < 8; ++i, n >>= 8) h = (h ^ (n & 0xff)) * 0x100'0000'01b3;
    return h;
}
// The width and sign of a kind's values, the start of every identity.
template <class T> constexpr KindId id_of_values(Representation r, std::uint64_t tag = 0) noexcept {
    if constexpr (std::is_same_v<T, std::string_view>) return {r, 0, false, tag};
    else if constexpr (std::is_enum_v<T>) return {r, sizeof(T), std::is_signed_v<std::underlying_type_t<T>>, tag};
    else return {r, sizeof(T), std::is_arithmetic_v<T> && std::is_signed_v<T>, tag};
}
// An engine kind states its identity as `id`, with `id_owner` naming it:
// a kind derived from one is another kind, known by its own name.
template <class K> constexpr KindId id_of() {
    if constexpr (requires { requires std::is_same_v<typename K::id_owner, K>; }) return K::id;
    else if constexpr (requires { K::tag; }) return id_of_values<typename K::type>(Representation::Own, K::tag);
    else
        return id_of_values<typename K::type>(Representation::Own,
                                               hash_bytes(hash_seed, spelling::type_text<K>()));
}
// Values other than the word itself live in 64 bits. Integers, enums and
// bool are packed by conversion, so that a default can be converted at
// compile time too; other small types by their bytes.
template <class T> constexpr std::uint64_t pack(const T& value) noexcept {
    if constexpr (std::is_same_v<T, bool>) return value ? 1 : 0;
    else if constexpr (std::is_integral_v<T>) return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    else if constexpr (std::is_enum_v<T>) return pack(static_cast<std::underlying_type_t<T>>(value));
    else {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof value);
        return bits;
    }
}
template <class T> constexpr T unpack(std::string_view text, std::uint64_t bits) noexcept {
    if constexpr (std::is_same_v<T, std::string_view>) {
        (void)bits;
        return text;
    } else if constexpr (std::is_same_v<T, bool>) {
        return bits != 0;
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(bits);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(unpack<std::underlying_type_t<T>>(text, bits));
    } else {
        T value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
}
template <class K> constexpr bool converts_at_compile_time() {
    typename K::type out{};
    (void)K::convert(std::string_view("0"), out);
    return true;
}
template <class K> constexpr ValueFault convert_erased(std::string_view word, std::uint64_t& bits) noexcept {
    typename K::type value{};
    const ValueFault fault = K::convert(word, value);
    if constexpr (!std::is_same_v<typename K::type, std::string_view>) bits = pack(value);
    return fault;
}
} // namespace detail

/// Whether `K::convert` is constexpr: a call of it is a constant expression.
template <class K>
concept ConstantConversion = requires { typename std::bool_constant<detail::converts_at_compile_time<K>()>; };

// ---- the kinds the engine brings ------------------------------------------------

/// Valid UTF-8, the empty word included.
struct Text {
    using type = std::string_view; ///< the word itself
    static constexpr std::string_view name = "text"; ///< the kind's name
    using id_owner = Text; ///< the kind whose `id` this is (a kind made from another names itself)
    static constexpr KindId id{Representation::Text}; ///< what tells it from other kinds
    /// `word` as it is, refused when it is not valid UTF-8.
    static constexpr ValueFault convert(std::string_view word, type& out) noexcept {
        out = word;
        return is_valid_utf8(word) ? ValueFault::None : ValueFault::InvalidUtf8;
    }
};

/// Any non-empty word, taken as given (a path need not be UTF-8).
struct Path {
    using type = std::string_view; ///< the word itself
    static constexpr std::string_view name = "path"; ///< the kind's name
    using id_owner = Path; ///< the kind whose `id` this is (a kind made from another names itself)
    static constexpr KindId id{Representation::Path}; ///< what tells it from other kinds
    static constexpr bool completes_files = true; ///< shells offer file names
    /// `word` as it is, refused when empty.
    static constexpr ValueFault convert(std::string_view word, type& out) noexcept {
        out = word;
        return word.empty() ? ValueFault::EmptyPath : ValueFault::None;
    }
};

/// Any word as given, empty or not valid UTF-8 too: what the words of an
/// external subcommand are unless the command names a kind for them.
struct Raw {
    using type = std::string_view; ///< the word itself
    static constexpr std::string_view name = "raw"; ///< the kind's name
    using id_owner = Raw; ///< the kind whose `id` this is (a kind made from another names itself)
    static constexpr KindId id{Representation::Raw}; ///< what tells it from other kinds
    /// `word` as it is; never refused.
    static constexpr ValueFault convert(std::string_view word, type& out) noexcept {
        out = word;
        return ValueFault::None;
    }
};

namespace detail {
inline constexpr std::string_view integer_names[] = {"u8", "u16", "u32", "u64", "i8", "i16", "i32", "i64"};
} // namespace detail

/// Decimal digits with at most one leading '+' (or '-' where the type is
/// signed), within the range of `Int`.
template <class Int> struct Integer {
    static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
    using type = Int; ///< the integer read
    /// The kind's name: "u8" to "u64", "i8" to "i64".
    static constexpr std::string_view name = detail::integer_names[(std::is_signed_v<Int> ? 4 : 0) + std::bit_width(sizeof(Int)) - 1];
    using id_owner = Integer; ///< the kind whose `id` this is (a kind made from another names itself)
    /// What tells it from other kinds: the type's size and sign.
    static constexpr KindId id = detail::id_of_values<Int>(Representation::Integer);
    static constexpr bool negative_numbers = true; ///< "-5" after the option is its value
    static constexpr bool integer = true; ///< ranges apply
    /// The number `word` spells, refused when it has a bad digit or is out of the type's range.
    static constexpr ValueFault convert(std::string_view word, type& out) noexcept;
};
using U64 = Integer<std::uint64_t>; ///< an unsigned 64-bit integer
using U32 = Integer<std::uint32_t>; ///< an unsigned 32-bit integer
using I64 = Integer<std::int64_t>;  ///< a signed 64-bit integer

/// An integer of `Int` from `Min` to `Max`, both included: a level, a count
/// of retries. The bounds belong in the argument's help, which says them to
/// the user before a refusal does.
template <class Int, Int Min, Int Max> struct Bounded {
    static_assert(Min <= Max, "a range whose lower bound is above its upper bound");
    using type = Int; ///< the integer read
    static constexpr std::string_view name = "bounded integer"; ///< the kind's name
    using id_owner = Bounded; ///< the kind whose `id` this is (a kind made from another names itself)
    /// What tells it from other kinds: the type and the bounds.
    static constexpr KindId id = detail::id_of_values<Int>(
        Representation::Bounded, detail::hash_number(detail::hash_number(detail::hash_seed, detail::pack(Min)), detail::pack(Max)));
    static constexpr bool negative_numbers = true; ///< "-5" after the option is its value
    /// An integer whose bounds are its own: a refusal states them.
    static constexpr bool integer = true;
    /// The least value accepted, `Min`; `highest` is the greatest, `Max`.
    static constexpr Int lowest = Min, highest = Max; ///< the greatest value accepted, `Max`
    /// The number `word` spells, refused outside `Min` to `Max`.
    static constexpr ValueFault convert(std::string_view word, type& out) noexcept {
        const ValueFault fault = Integer<Int>::convert(word, out);
        if (fault != ValueFault::None) return fault;
        return out < Min || out > Max ? ValueFault::OutOfRange : ValueFault::None;
    }
};

/// Set when given, false otherwise; takes no word.
struct Flag {
    using type = bool; ///< whether it was given
    static constexpr std::string_view name = "flag"; ///< the kind's name
    using id_owner = Flag; ///< the kind whose `id` this is (a kind made from another names itself)
    static constexpr KindId id = detail::id_of_values<bool>(Representation::Flag); ///< what tells it from other kinds
    static constexpr bool takes_word = false; ///< given alone
    /// True: only a flag that was given is converted.
    static constexpr ValueFault convert(std::string_view, type& out) noexcept {
        out = true;
        return ValueFault::None;
    }
};

namespace detail {
constexpr bool ascii_iequal(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
} // namespace detail

/// A yes or no in any of the usual spellings, case aside: y yes t true on 1,
/// n no f false off 0.
struct Boolish {
    using type = bool; ///< yes or no
    static constexpr std::string_view name = "boolish"; ///< the kind's name
    using id_owner = Boolish; ///< the kind whose `id` this is (a kind made from another names itself)
    static constexpr KindId id = detail::id_of_values<bool>(Representation::Boolish); ///< what tells it from other kinds
    /// Whether `word` says yes or no, refused when it is neither.
    static constexpr ValueFault convert(std::string_view word, type& out) noexcept {
        constexpr std::string_view yes[] = {"y", "yes", "t", "true", "on", "1"};
        constexpr std::string_view no[] = {"n", "no", "f", "false", "off", "0"};
        for (std::string_view w : yes)
            if (detail::ascii_iequal(word, w)) return out = true, ValueFault::None;
        for (std::string_view w : no)
            if (detail::ascii_iequal(word, w)) return out = false, ValueFault::None;
        return ValueFault::NotBoolean;
    }
};

/// The digits-and-sign rule shared by every integer kind: `negative` is set
/// for a leading '-' (where allowed), `magnitude` holds the absolute value,
/// at most `limit_positive` or `limit_negative`.
constexpr ValueFault convert_integer(std::string_view word, bool allow_minus, std::uint64_t limit_positive,
                                     std::uint64_t limit_negative, std::uint64_t& magnitude, bool& negative) noexcept {
    std::size_t i = 0;
    negative = false;
    if (!word.empty() && (word[0] == '+' || (allow_minus && word[0] == '-'))) {
        negative = word[0] == '-';
        i = 1;
    }
    if (i == word.size()) return ValueFault::EmptyNumber;
    const std::uint64_t max = negative ? limit_negative : limit_positive;
    std::uint64_t value = 0;
    bool too_large = false;
    // Every byte is looked at once, also after an overflow, so that a bad
    // digit anywhere is reported as such, like the value's own text says.
    for (; i < word.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c < '0' || c > '9') return ValueFault::InvalidDigit;
        const unsigned digit = c - '0';
        if (!too_large && (value > (max - digit) / 10)) too_large = true;
        if (!too_large) value = value * 10 + digit;
    }
    if (too_large) return negative ? ValueFault::TooSmall : ValueFault::TooLarge;
    magnitude = value;
    return ValueFault::None;
}

/// How often a counting flag was given (Action::Count), at most 255; takes no
/// word on the command line, but a default or an environment value is read
/// as a number.
struct Counter {
    using type = std::uint8_t; ///< how often, at most 255
    static constexpr std::string_view name = "count"; ///< the kind's name
    using id_owner = Counter; ///< the kind whose `id` this is (a kind made from another names itself)
    static constexpr KindId id = detail::id_of_values<std::uint8_t>(Representation::Counter); ///< what tells it from other kinds
    static constexpr bool takes_word = false; ///< given alone
    /// The number `word` spells (a default or an environment value).
    static constexpr ValueFault convert(std::string_view word, type& out) noexcept;
};

template <class Int> constexpr ValueFault Integer<Int>::convert(std::string_view word, type& out) noexcept {
    using U = std::make_unsigned_t<Int>;
    const std::uint64_t max = static_cast<U>(std::numeric_limits<Int>::max());
    const std::uint64_t min_magnitude =
        std::is_signed_v<Int> ? static_cast<std::uint64_t>(max) + 1 : 0; // |min|
    std::uint64_t magnitude = 0;
    bool negative = false;
    const ValueFault fault = convert_integer(word, std::is_signed_v<Int>, max, min_magnitude, magnitude, negative);
    if (fault == ValueFault::None)
        out = negative ? static_cast<Int>(U(0) - static_cast<U>(magnitude)) : static_cast<Int>(magnitude);
    return fault;
}

constexpr ValueFault Counter::convert(std::string_view word, type& out) noexcept {
    std::uint64_t magnitude = 0;
    bool negative = false;
    const ValueFault fault = convert_integer(word, false, UINT8_MAX, 0, magnitude, negative);
    if (fault == ValueFault::None) out = static_cast<type>(magnitude);
    return fault;
}

/// The type-erased face of the kind `K`: what an argument of that kind
/// refers to (ArgSetters::kind).
template <ValueKind K>
inline constexpr KindInfo kind_of{.name = K::name,
                                  .id = detail::id_of<K>(),
                                  .convert = &detail::convert_erased<K>,
                                  .flag = detail::flag_of<K>(),
                                  .negative_numbers = detail::negative_numbers_of<K>(),
                                  .completes_files = detail::completes_files_of<K>(),
                                  .numeric = detail::numeric_of<K>(),
                                  .lowest = detail::lowest_of<K>(),
                                  .highest = detail::highest_of<K>(),
                                  .constant = ConstantConversion<K>,
                                  .reason = detail::reason_of<K>()};

} // namespace vur::cmdline
