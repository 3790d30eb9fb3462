#ifndef ORVEL_TEST_DETAIL_XML_ESCAPE_HPP
#define ORVEL_TEST_DETAIL_XML_ESCAPE_HPP

// The escaping that every XML document of the library (the XML log, the XML report, the JUnit file)
// writes its text with.

#include <orvel/test/basic_cstring.hpp>

#include <iosfwd>

namespace orvel {
namespace unit_test {

// Writes text as XML character data or attribute value: the five special characters as entity
// references, and bytes that cannot stand in an XML 1.0 document as \xHH.
void print_escaped(std::ostream& os, const_string text);

} // namespace unit_test
} // namespace orvel

#endif
