#ifndef ORVEL_TEST_IMPL_EXCEPTION_TRANSLATOR_IPP
#define ORVEL_TEST_IMPL_EXCEPTION_TRANSLATOR_IPP

#include <orvel/test/exception_translator.hpp>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <vector>

namespace orvel {
namespace detail {
namespace exception_translators {

// Filled before the run and only read while it goes on, so it needs no lock.
std::vector<std::unique_ptr<exception_translator>>& s_translators() {
    static std::vector<std::unique_ptr<exception_translator>> translators;
    return translators;
}

} // namespace exception_translators

void add_exception_translator(std::unique_ptr<exception_translator> translator) {
    if (translator)
        exception_translators::s_translators().push_back(std::move(translator));
}

bool translate_current_exception(std::string& text) noexcept {
    try {
        for (auto const& translator : exception_translators::s_translators())
            if (translator->translate(text))
                return true;
    } catch (...) {
    }
    return false;
}

std::string current_exception_type() {
    std::type_info const* const type = abi::__cxa_current_exception_type();
    if (!type)
        return std::string();
    int status = 0;
    char* const demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type->name();
    std::free(demangled);
    return name;
}

} // namespace detail
} // namespace orvel

#endif
