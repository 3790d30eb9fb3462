#ifndef ORVEL_TEST_EXCEPTION_TRANSLATOR_HPP
#define ORVEL_TEST_EXCEPTION_TRANSLATOR_HPP

// Exception translators: the text of an exception of a type that does not derive from
// std::exception, for the log. With
//
//     orvel::register_exception_translator<my_error>([](my_error const& e) { return e.reason(); });
//
// a my_error escaping a test case is logged as "my_error: " and the text, not as "unknown type",
// and the exception checks show that text for it as they show what() for a std::exception.
// Register before the cases run (at static initialisation, in init_unit_test_suite or test_main),
// from one thread.

#include <memory>
#include <string>
#include <utility>

namespace orvel {
namespace detail {

// One registered translator.
class exception_translator {
public:
    virtual ~exception_translator() = default;
    // From inside a catch handler: whether the exception being handled is of the translated type,
    // and then its text.
    virtual bool translate(std::string& text) const = 0;
};

void add_exception_translator(std::unique_ptr<exception_translator> translator);

template <typename T, typename F>
class exception_translator_of : public exception_translator {
public:
    explicit exception_translator_of(F function) : function_(std::move(function)) {}

    bool translate(std::string& text) const override {
        try {
            throw;
        } catch (T const& e) {
            text = function_(e);
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    F function_;
};

// The text of the exception being handled by the first translator that knows its type, from
// inside a catch handler; false when none does (or a translator threw).
bool translate_current_exception(std::string& text) noexcept;

// The name of the type of the exception being handled, as the compiler writes it, from inside a
// catch handler; empty when the runtime does not tell.
std::string current_exception_type();

} // namespace detail

// Registers function, called with a T const& and returning its text (a std::string or anything
// that converts to one), for thrown values of type T.
template <typename T, typename F>
void register_exception_translator(F function) {
    detail::add_exception_translator(
        std::make_unique<detail::exception_translator_of<T, F>>(std::move(function)));
}

} // namespace orvel

#endif
