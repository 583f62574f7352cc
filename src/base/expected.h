// A value or an error, in the shape of C++23's std::expected (which this compiler lacks).
// Reading the side that is not there is a programming error and aborts, never undefined behaviour.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace velqa {

// Wraps an error so that Expected's converting constructor can tell it from a value, even when T
// and E are the same type.
template <typename E>
class Unexpected {
  public:
    explicit Unexpected(E error) : m_error(std::move(error)) {}
    E& error() & { return m_error; }
    E&& error() && { return std::move(m_error); }

  private:
    E m_error;
};

// Decays its argument, so a string literal gives Unexpected<const char*> and an lvalue is stored
// as a copy.
template <typename E>
Unexpected<std::decay_t<E>> unexpected(E&& error) {
    return Unexpected<std::decay_t<E>>(std::forward<E>(error));
}

namespace detail {
[[noreturn]] inline void bad_expected_access(const char* what) {
    std::fprintf(stderr, "fatal: %s\n", what);
    std::abort();
}
}  // namespace detail

template <typename T, typename E>
class [[nodiscard]] Expected {
  public:
    // Implicit, so a function returning Expected can return a plain T.
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <typename G>
    Expected(Unexpected<G> error) : m_state(std::in_place_index<1>, std::move(error).error()) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // The comma operator runs the check first, so std::get never reaches a missing alternative;
    // the program aborts with a message instead.
    T& value() & { return check_value(), std::get<0>(m_state); }
    const T& value() const& { return check_value(), std::get<0>(m_state); }
    // Moves the value out and leaves the Expected holding a moved-from T.
    T&& value() && { return check_value(), std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    // Goes through value(), so using -> on an Expected that holds an error also aborts.
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() & { return check_error(), std::get<1>(m_state); }
    const E& error() const& { return check_error(), std::get<1>(m_state); }
    E&& error() && { return check_error(), std::get<1>(std::move(m_state)); }

  private:
    void check_value() const {
        if (!has_value())
            detail::bad_expected_access("value of an Expected that holds an error");
    }
    void check_error() const {
        if (has_value())
            detail::bad_expected_access("error of an Expected that holds a value");
    }

    // Index 0 is the value and index 1 the error. Construction and access go by index, which keeps
    // the two apart even when T and E are the same type.
    std::variant<T, E> m_state;
};

template <typename E>
class [[nodiscard]] Expected<void, E> {
  public:
    // A default-constructed Expected<void, E> is a success.
    Expected() = default;
    template <typename G>
    Expected(Unexpected<G> error) : m_error(std::in_place, std::move(error).error()) {}

    bool has_value() const { return !m_error.has_value(); }
    explicit operator bool() const { return has_value(); }
    // Returns nothing; it only aborts when an error is held.
    void value() const {
        if (!has_value())
            detail::bad_expected_access("value of an Expected that holds an error");
    }

    E& error() & { return check_error(), *m_error; }
    const E& error() const& { return check_error(), *m_error; }
    E&& error() && { return check_error(), std::move(*m_error); }

  private:
    void check_error() const {
        if (has_value())
            detail::bad_expected_access("error of an Expected that holds a value");
    }

    std::optional<E> m_error;
};

}  // namespace velqa
