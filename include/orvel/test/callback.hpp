#ifndef ORVEL_TEST_CALLBACK_HPP
#define ORVEL_TEST_CALLBACK_HPP

#include <memory>
#include <type_traits>
#include <utility>

namespace orvel {
namespace unit_test {
namespace ut_detail {

// The result type of test case bodies.
struct unused {};

template <typename R>
class callback0_impl {
public:
    virtual ~callback0_impl() = default;
    virtual R invoke() = 0;
};

template <typename R, typename F>
class callback0_impl_t : public callback0_impl<R> {
public:
    explicit callback0_impl_t(F f) : f_(std::move(f)) {}
    // A body whose result is not R (a void function as a test case body) has it dropped.
    R invoke() override {
        if constexpr (std::is_same<R, unused>::value && !std::is_same<decltype(f_()), unused>::value) {
            f_();
            return unused();
        } else {
            return f_();
        }
    }

private:
    F f_;
};

} // namespace ut_detail

// A nullary callable that shares its target between copies.
template <typename R>
class callback0 {
public:
    callback0() = default;

    // A target that cannot be called without arguments (a test case body of the wrong signature)
    // stops the compilation here, in the instantiation that the caller's line requires.
    template <typename F>
    callback0(F f) {
        static_assert(std::is_invocable<F&>::value,
                      "the callable must take no arguments: a test case body is a function or a "
                      "callable object of the form void body()");
        if constexpr (std::is_invocable<F&>::value)
            target_ = std::make_shared<ut_detail::callback0_impl_t<R, F>>(std::move(f));
    }

    // A callback of a target that outlives every copy of the callback: the copies share it without
    // owning it, so making one allocates nothing.
    static callback0 of_lasting(ut_detail::callback0_impl<R>& target) {
        callback0 lasting;
        lasting.target_ = std::shared_ptr<ut_detail::callback0_impl<R>>(std::shared_ptr<void>(), &target);
        return lasting;
    }

    R operator()() const { return target_->invoke(); }
    explicit operator bool() const { return static_cast<bool>(target_); }

private:
    std::shared_ptr<ut_detail::callback0_impl<R>> target_;
};

} // namespace unit_test
} // namespace orvel

#endif
