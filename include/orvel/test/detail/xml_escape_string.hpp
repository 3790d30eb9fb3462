#ifndef ORVEL_TEST_DETAIL_XML_ESCAPE_STRING_HPP
#define ORVEL_TEST_DETAIL_XML_ESCAPE_STRING_HPP

// The XML escaping appended to a string, for a writer that composes its document in strings. Apart
// from xml_escape.hpp, which every test program includes, so that it does not pull in <string>.

#include <orvel/test/detail/xml_escape.hpp>

#include <string>

namespace orvel {
namespace unit_test {

// The escaping of print_escaped, appended to out.
void append_escaped(std::string& out, const_string text);

} // namespace unit_test
} // namespace orvel

#endif
