#ifndef ORVEL_TEST_LEXICAL_CAST_HPP
#define ORVEL_TEST_LEXICAL_CAST_HPP

#include <orvel/test/basic_cstring.hpp>

#include <typeinfo>

namespace orvel {

class bad_lexical_cast : public std::bad_cast {
public:
    bad_lexical_cast(std::type_info const& source, std::type_info const& target)
        : source_(&source), target_(&target) {}
    ~bad_lexical_cast() override;
    char const* what() const noexcept override;

    std::type_info const& source_type() const { return *source_; }
    std::type_info const& target_type() const { return *target_; }

private:
    std::type_info const* source_;
    std::type_info const* target_;
};

// Reads the whole text as one number of type Target; throws bad_lexical_cast when it is not.
// Only lexical_cast<unsigned int>(unit_test::const_string const&) is provided.
template <typename Target, typename Source>
Target lexical_cast(Source const& text);

template <>
unsigned int lexical_cast<unsigned int, unit_test::const_string>(unit_test::const_string const& text);

} // namespace orvel

#endif
