#ifndef ORVEL_TEST_DETAIL_XML_ESCAPE_STRING_HPP
#define ORVEL_TEST_DETAIL_XML_ESCAPE_STRING_HPP

// The XML escaping appended to a composed text, for a writer that composes its document in memory.
// Apart from xml_escape.hpp, which every test program includes, so that it does not pull in the
// composed text's headers.

#include <orvel/test/detail/composed_text.hpp>
#include <orvel/test/detail/xml_escape.hpp>

namespace orvel {
namespace unit_test {

// The escaping of print_escaped, appended to out.
void append_escaped(ut_detail::composed_text& out, const_string text);

} // namespace unit_test
} // namespace orvel

#endif
