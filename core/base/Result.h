#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The one shape of a fallible operation of the core: either the value or the reason it failed.
// Callers test it like a pointer (`if (!r)`), read the value with `*r` and the reason with
// error(). E is what the caller reports: a German message (QString) or an errno value (int).
// Standard library only, so every core library can use it.

// The failure side: `return Failure{reason};` converts to any Result whose E the reason makes.
template <class E>
struct Failure {
    E error;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class E>
Failure(E) -> Failure<E>;

template <class T, class E>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <class U>
        requires std::is_constructible_v<E, U&&>
    Result(Failure<U> f) : m_state(std::in_place_index<1>, E(std::move(f.error)))
    {
    }

    bool ok() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // Reading the value of a failure (or the error of a success) throws std::bad_variant_access.
    T& operator*() & { return std::get<0>(m_state); }
    const T& operator*() const& { return std::get<0>(m_state); }
    T&& operator*() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &std::get<0>(m_state); }
    const T* operator->() const { return &std::get<0>(m_state); }
    const E& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;  // index 0: the value, index 1: the error (T and E may be alike)
};

// An operation that yields nothing but success: `return {};` on success.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <class U>
        requires std::is_constructible_v<E, U&&>
    Result(Failure<U> f) : m_error(E(std::move(f.error)))
    {
    }

    bool ok() const noexcept { return !m_error.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    // The error of a success throws std::bad_optional_access.
    const E& error() const { return m_error.value(); }

private:
    std::optional<E> m_error;
};
