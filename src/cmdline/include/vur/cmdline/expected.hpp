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
#include <memory>
#include <type_traits>
#include <utility>
#include <version>
#ifdef __cpp_lib_expected
#include <expected>
#endif

namespace vur::cmdline {

/// The reason there is no value, as a return statement gives it:
/// `return Unexpected(reason);` (std::unexpected's counterpart).
template <class E> class Unexpected {
public:
    /// Holds `error`, forwarded rather than taken by value: one move fewer
    /// on a refusal's way out.
    template <class G = E>
        requires(!std::is_same_v<std::remove_cvref_t<G>, Unexpected> && std::is_constructible_v<E, G>)
    constexpr explicit Unexpected(G&& error) : error_(std::forward<G>(error)) {}
    /// The reason.
    ///@{
    constexpr E& error() & noexcept { return error_; }
    constexpr const E& error() const& noexcept { return error_; }
    constexpr E&& error() && noexcept { return std::move(error_); }
    ///@}

private:
    E error_;
};
/// `Unexpected(reason)` holds a reason of the type given.
template <class E> Unexpected(E) -> Unexpected<E>;

namespace detail {
template <class U> inline constexpr bool is_unexpected = false;
template <class E> inline constexpr bool is_unexpected<Unexpected<E>> = true;
#ifdef __cpp_lib_expected
template <class E> inline constexpr bool is_unexpected<std::unexpected<E>> = true;
#endif
} // namespace detail

/// A value of type `T`, or the reason `E` there is none: what the engine's
/// calls that can refuse return. Used as std::expected is (`if (!r)`,
/// `*r`, `r->`, `r.error()`); under C++23 it converts to std::expected.
template <class T, class E> class Expected {
public:
    using value_type = T; ///< the type of the value
    using error_type = E; ///< the type of the reason

    /// A default value.
    constexpr Expected()
        requires std::is_default_constructible_v<T>
        : value_(), has_value_(true) {}
    /// A value made of `value`.
    template <class U = T>
        requires(std::is_constructible_v<T, U> && !std::is_same_v<std::remove_cvref_t<U>, Expected> &&
                 !detail::is_unexpected<std::remove_cvref_t<U>>)
    constexpr Expected(U&& value) : value_(std::forward<U>(value)), has_value_(true) {}
    /// No value, for `reason`.
    ///@{
    template <class G>
        requires std::is_constructible_v<E, const G&>
    constexpr Expected(const Unexpected<G>& reason) : error_(reason.error()), has_value_(false) {}
    template <class G>
        requires std::is_constructible_v<E, G>
    constexpr Expected(Unexpected<G>&& reason) : error_(std::move(reason).error()), has_value_(false) {}
    ///@}
#ifdef __cpp_lib_expected
    /// No value, for the reason std::unexpected gives (C++23).
    ///@{
    template <class G>
        requires std::is_constructible_v<E, const G&>
    constexpr Expected(const std::unexpected<G>& reason) : error_(reason.error()), has_value_(false) {}
    template <class G>
        requires std::is_constructible_v<E, G>
    constexpr Expected(std::unexpected<G>&& reason) : error_(std::move(reason).error()), has_value_(false) {}
    ///@}

    /// The same value or reason as a std::expected (C++23).
    ///@{
    constexpr operator std::expected<T, E>() const& {
        if (has_value_) return std::expected<T, E>(value_);
        return std::unexpected(error_);
    }
    constexpr operator std::expected<T, E>() && {
        if (has_value_) return std::expected<T, E>(std::move(value_));
        return std::unexpected(std::move(error_));
    }
    ///@}
#endif

    /// Copies and moves the value or the reason. The two are kept in a
    /// union beside a flag, as std::expected keeps them: the same layout
    /// under every standard, and no dispatch through a variant's tables.
    ///@{
    constexpr Expected(const Expected& other) : has_value_(other.has_value_) {
        if (has_value_) std::construct_at(&value_, other.value_);
        else std::construct_at(&error_, other.error_);
    }
    constexpr Expected(Expected&& other) noexcept(std::is_nothrow_move_constructible_v<T> &&
                                                  std::is_nothrow_move_constructible_v<E>)
        : has_value_(other.has_value_) {
        if (has_value_) std::construct_at(&value_, std::move(other.value_));
        else std::construct_at(&error_, std::move(other.error_));
    }
    constexpr Expected& operator=(const Expected& other) {
        if (this != &other) assign(other);
        return *this;
    }
    constexpr Expected& operator=(Expected&& other) noexcept(std::is_nothrow_move_constructible_v<T> &&
                                                             std::is_nothrow_move_constructible_v<E> &&
                                                             std::is_nothrow_move_assignable_v<T> &&
                                                             std::is_nothrow_move_assignable_v<E>) {
        if (this != &other) assign(std::move(other));
        return *this;
    }
    constexpr ~Expected() { destroy(); }
    ///@}

    /// Whether there is a value.
    ///@{
    constexpr bool has_value() const noexcept { return has_value_; }
    constexpr explicit operator bool() const noexcept { return has_value_; }
    ///@}

    /// The value, which must be there.
    ///@{
    constexpr T& operator*() & noexcept { return value_; }
    constexpr const T& operator*() const& noexcept { return value_; }
    constexpr T&& operator*() && noexcept { return std::move(value_); }
    constexpr T* operator->() noexcept { return std::addressof(value_); }
    constexpr const T* operator->() const noexcept { return std::addressof(value_); }
    ///@}
    /// The reason, which must be there (no value).
    ///@{
    constexpr E& error() & noexcept { return error_; }
    constexpr const E& error() const& noexcept { return error_; }
    constexpr E&& error() && noexcept { return std::move(error_); }
    ///@}

    /// The value; without one, a defect of the caller's: the program stops
    /// (std::expected would throw).
    ///@{
    constexpr T& value() & { return check(), value_; }
    constexpr const T& value() const& { return check(), value_; }
    constexpr T&& value() && { return check(), std::move(value_); }
    ///@}

    /// The value, or `other` when there is none.
    ///@{
    template <class U> constexpr T value_or(U&& other) const& {
        return has_value_ ? value_ : static_cast<T>(std::forward<U>(other));
    }
    template <class U> constexpr T value_or(U&& other) && {
        return has_value_ ? std::move(value_) : static_cast<T>(std::forward<U>(other));
    }
    ///@}

    /// Equal as std::expected is: a value to a value, a reason to a reason.
    ///@{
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
    ///@}

private:
    constexpr void check() const {
        if (has_value_) return;
        std::fputs("vur::cmdline::Expected::value() called without a value\n", stderr);
        std::abort();
    }
    constexpr void destroy() noexcept {
        if (has_value_) std::destroy_at(&value_);
        else std::destroy_at(&error_);
    }
    // Assigns a value to a value and a reason to a reason; across, the new
    // one is made aside first, so that a copy that fails leaves this whole.
    template <class Other> constexpr void assign(Other&& other) {
        if (has_value_ && other.has_value_) {
            value_ = std::forward<Other>(other).value_;
        } else if (!has_value_ && !other.has_value_) {
            error_ = std::forward<Other>(other).error_;
        } else if (other.has_value_) {
            T made(std::forward<Other>(other).value_);
            std::destroy_at(&error_);
            std::construct_at(&value_, std::move(made));
            has_value_ = true;
        } else {
            E made(std::forward<Other>(other).error_);
            std::destroy_at(&value_);
            std::construct_at(&error_, std::move(made));
            has_value_ = false;
        }
    }

    union {
        T value_;
        E error_;
    };
    bool has_value_;
};

} // namespace vur::cmdline
