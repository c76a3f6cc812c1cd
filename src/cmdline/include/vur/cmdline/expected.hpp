// Expected<T, E>: a value, or the reason there is none. What the engine's
// calls that can refuse (match, run, typed::parse, completion_script)
// return.
//
// A type of the engine's own rather than std::expected, because a program
// compiled as C++20, which has no std::expected, links the same library
// built as C++23: a return type that changed with the standard of the file
// including this would give the two sides different layouts behind one
// function. This one is the same under both. Under C++23 it converts to
// std::expected and takes std::unexpected, so code written for
// std::expected keeps working; its value() stops the program on an error,
// as the engine reports defects, rather than throw.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>
#include <version>
#ifdef __cpp_lib_expected
#include <expected>
#endif

namespace vur::cmdline {

// The reason, as a return statement gives it: `return Unexpected(reason);`.
template <class E> class Unexpected {
public:
    constexpr explicit Unexpected(E error) : error_(std::move(error)) {}
    constexpr E& error() & noexcept { return error_; }
    constexpr const E& error() const& noexcept { return error_; }
    constexpr E&& error() && noexcept { return std::move(error_); }

private:
    E error_;
};
template <class E> Unexpected(E) -> Unexpected<E>;

namespace detail {
template <class U> inline constexpr bool is_unexpected = false;
template <class E> inline constexpr bool is_unexpected<Unexpected<E>> = true;
#ifdef __cpp_lib_expected
template <class E> inline constexpr bool is_unexpected<std::unexpected<E>> = true;
#endif
} // namespace detail

template <class T, class E> class Expected {
public:
    using value_type = T;
    using error_type = E;

    constexpr Expected()
        requires std::is_default_constructible_v<T>
        : v_(std::in_place_index<0>) {}
    template <class U = T>
        requires(std::is_constructible_v<T, U> && !std::is_same_v<std::remove_cvref_t<U>, Expected> &&
                 !detail::is_unexpected<std::remove_cvref_t<U>>)
    constexpr Expected(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}
    template <class G>
        requires std::is_constructible_v<E, const G&>
    constexpr Expected(const Unexpected<G>& reason) : v_(std::in_place_index<1>, reason.error()) {}
    template <class G>
        requires std::is_constructible_v<E, G>
    constexpr Expected(Unexpected<G>&& reason) : v_(std::in_place_index<1>, std::move(reason).error()) {}
#ifdef __cpp_lib_expected
    template <class G>
        requires std::is_constructible_v<E, const G&>
    constexpr Expected(const std::unexpected<G>& reason) : v_(std::in_place_index<1>, reason.error()) {}
    template <class G>
        requires std::is_constructible_v<E, G>
    constexpr Expected(std::unexpected<G>&& reason) : v_(std::in_place_index<1>, std::move(reason).error()) {}

    constexpr operator std::expected<T, E>() const& {
        if (has_value()) return std::expected<T, E>(**this);
        return std::unexpected(error());
    }
    constexpr operator std::expected<T, E>() && {
        if (has_value()) return std::expected<T, E>(std::move(**this));
        return std::unexpected(std::move(*this).error());
    }
#endif

    constexpr bool has_value() const noexcept { return v_.index() == 0; }
    constexpr explicit operator bool() const noexcept { return has_value(); }

    // Only with a value.
    constexpr T& operator*() & noexcept { return *std::get_if<0>(&v_); }
    constexpr const T& operator*() const& noexcept { return *std::get_if<0>(&v_); }
    constexpr T&& operator*() && noexcept { return std::move(*std::get_if<0>(&v_)); }
    constexpr T* operator->() noexcept { return std::get_if<0>(&v_); }
    constexpr const T* operator->() const noexcept { return std::get_if<0>(&v_); }
    // Only without one.
    constexpr E& error() & noexcept { return *std::get_if<1>(&v_); }
    constexpr const E& error() const& noexcept { return *std::get_if<1>(&v_); }
    constexpr E&& error() && noexcept { return std::move(*std::get_if<1>(&v_)); }

    // The value; without one, a defect of the caller's: the program stops.
    constexpr T& value() & { return check(), **this; }
    constexpr const T& value() const& { return check(), **this; }
    constexpr T&& value() && { return check(), std::move(**this); }

    template <class U> constexpr T value_or(U&& other) const& {
        return has_value() ? **this : static_cast<T>(std::forward<U>(other));
    }
    template <class U> constexpr T value_or(U&& other) && {
        return has_value() ? std::move(**this) : static_cast<T>(std::forward<U>(other));
    }

    // Equal as std::expected is: a value to a value, a reason to a reason.
    template <class U, class G> friend constexpr bool operator==(const Expected& x, const Expected<U, G>& y) {
        if (x.has_value() != y.has_value()) return false;
        return x.has_value() ? bool(*x == *y) : bool(x.error() == y.error());
    }
    template <class U>
        requires(!detail::is_unexpected<U> && !std::is_same_v<U, Expected>)
    friend constexpr bool operator==(const Expected& x, const U& value) {
        return x.has_value() && bool(*x == value);
    }
    template <class G> friend constexpr bool operator==(const Expected& x, const Unexpected<G>& reason) {
        return !x.has_value() && bool(x.error() == reason.error());
    }

private:
    constexpr void check() const {
        if (has_value()) return;
        std::fputs("vur::cmdline::Expected::value() called without a value\n", stderr);
        std::abort();
    }

    std::variant<T, E> v_;
};

} // namespace vur::cmdline
