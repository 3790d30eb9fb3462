#ifndef ORVEL_TEST_IMPL_LEXICAL_CAST_IPP
#define ORVEL_TEST_IMPL_LEXICAL_CAST_IPP

#include <orvel/test/lexical_cast.hpp>

#include <ios>
#include <sstream>

namespace orvel {

bad_lexical_cast::~bad_lexical_cast() = default;

char const* bad_lexical_cast::what() const noexcept {
    return "bad lexical cast: source type value could not be interpreted as target";
}

// The whole text must be one number: no white space around it, nothing after it.
template <>
unsigned int lexical_cast<unsigned int, unit_test::const_string>(unit_test::const_string const& text) {
    std::stringstream stream(std::ios_base::in | std::ios_base::out);
    stream.unsetf(std::ios_base::skipws);
    unsigned int value = 0;
    if (!(stream << text) || !(stream >> value) ||
        !std::stringstream::traits_type::eq_int_type(stream.get(), std::stringstream::traits_type::eof()))
        throw bad_lexical_cast(typeid(unit_test::const_string), typeid(unsigned int));
    return value;
}

} // namespace orvel

#endif
