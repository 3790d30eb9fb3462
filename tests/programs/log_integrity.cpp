// Cases that attack the log's own output: streams spoiled by the code under test (a grouping locale, a
// fill character, a failed state), an exit in the middle of an entry, and a time-out while an
// entry is being flushed. The arguments name the cases to run, in order.
#include <orvel/test.hpp>
#include <orvel/test/unit_test_log.hpp>
#include <orvel/test/unit_test_suite.hpp>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <locale>
#include <stdexcept>
#include <string>

namespace {

using namespace orvel::unit_test;

struct grouping_by_threes : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

// Leaves both standard streams with digit grouping, a fill character and a failed state.
void spoils_the_streams() {
    for (int i = 0; i < 1500; ++i)
        ORVEL_CHECK(i >= 0);
    std::locale const grouping(std::locale::classic(), new grouping_by_threes);
    std::cout.imbue(grouping);
    std::cerr.imbue(grouping);
    std::cout.fill('@');
    std::cerr.fill('@');
    unit_test_log << log::begin() << log::file("loc.cpp") << log::line(1200) << level_error
                  << const_string("a line above a thousand") << log::end();
    std::cout.setstate(std::ios_base::badbit);
    std::cerr.setstate(std::ios_base::badbit);
}

void fails_after() { ORVEL_CHECK_EQUAL(1, 2); }

void exits_in_an_entry() {
    unit_test_log << log::begin() << log::file("exit.cpp") << log::line(7) << level_error
                  << const_string("the entry open at exit");
    std::exit(3);
}

// Hands everything to standard output; once armed, the next flush blocks for three seconds, as a
// flush into a full pipe does.
class slow_flush_buffer : public std::streambuf {
public:
    bool armed = false;

protected:
    int_type overflow(int_type c) override { return std::cout.rdbuf()->sputc(traits_type::to_char_type(c)); }
    std::streamsize xsputn(char const* s, std::streamsize n) override { return std::cout.rdbuf()->sputn(s, n); }
    int sync() override {
        if (armed) {
            armed = false;
            sleep(3);
        }
        return std::cout.rdbuf()->pubsync();
    }
};

slow_flush_buffer s_slow_buffer;
std::ostream s_slow_stream(&s_slow_buffer);

void times_out_in_a_flush() {
    s_slow_buffer.armed = true;
    ORVEL_CHECK_MESSAGE(false, "flushed when the time-out comes");
    ORVEL_CHECK_MESSAGE(false, "never reached");
}

struct named_case {
    char const* name;
    void (*body)();
    unsigned time_limit;
};

named_case const s_cases[] = {
    {"spoils_the_streams", spoils_the_streams, 0},
    {"fails_after", fails_after, 0},
    {"exits_in_an_entry", exits_in_an_entry, 0},
    {"times_out_in_a_flush", times_out_in_a_flush, 1},
};

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int argc, char** argv) {
    test_suite* const master = new test_suite("Log integrity");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "slow_stream") == 0) {
            unit_test_log.set_stream(s_slow_stream);
            continue;
        }
        named_case const* found = nullptr;
        for (named_case const& c : s_cases)
            if (std::strcmp(c.name, argv[i]) == 0)
                found = &c;
        if (!found)
            throw std::logic_error(std::string("no such case: ") + argv[i]);
        master->add(new test_case(found->name, found->body), 0, found->time_limit);
    }
    return master;
}
