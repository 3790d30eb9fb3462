// Subcases: nested three deep and in a loop, in a helper, under a fixture; a failed REQUIRE or an
// exception in one leaf while the others run; a skip in a leaf; the trace of what ran.
#include <orvel/test.hpp>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// What the bodies ran, in order; the last case checks it.
std::string trace;

void step(char const* what) {
    trace += what;
    trace += ' ';
}

void in_helper() {
    ORVEL_SUBCASE("helper one") { step("h1"); }
    ORVEL_SUBCASE("helper two") {
        step("h2");
        ORVEL_CHECK_MESSAGE(false, "failed in a helper's subcase");
    }
}

struct counted {
    counted() { step("set-up"); }
    ~counted() { step("tear-down"); }
};

} // namespace

ORVEL_TEST_CASE(nested) {
    step("[");
    ORVEL_SUBCASE("a") {
        step("a");
        ORVEL_SUBCASE("a1") {
            step("a1");
            ORVEL_SUBCASE("a1x") { step("a1x"); }
            ORVEL_SUBCASE("a1y") {
                step("a1y");
                ORVEL_CHECK_EQUAL(1, 2);
            }
        }
        ORVEL_SUBCASE("a2") { step("a2"); }
    }
    ORVEL_SUBCASE("b") { step("b"); }
    step("]");
}

ORVEL_TEST_CASE(in_a_loop) {
    for (int i = 0; i < 3; ++i) {
        ORVEL_SUBCASE(("round " + std::to_string(i)).c_str()) {
            step(i == 0 ? "r0" : i == 1 ? "r1" : "r2");
            ORVEL_CHECK_MESSAGE(i != 1, "round " << i << " fails");
        }
    }
}

ORVEL_TEST_CASE(required) {
    ORVEL_SUBCASE("first") {
        step("first");
        ORVEL_REQUIRE(false);
        step("never");
    }
    ORVEL_SUBCASE("second") { step("second"); }
    ORVEL_SUBCASE("third") {
        step("third");
        throw std::runtime_error("thrown in a leaf");
    }
    ORVEL_SUBCASE("fourth") { step("fourth"); }
}

ORVEL_TEST_CASE(helpers) { in_helper(); }

// The signal's jump abandons the leaf's frames, its context among them; the next leaf runs without.
ORVEL_TEST_CASE(signal_in_a_leaf) {
    ORVEL_SUBCASE("aborts") {
        ORVEL_CONTEXT("inside the aborting leaf");
        std::abort();
    }
    ORVEL_SUBCASE("after the signal") {
        step("after-signal");
        ORVEL_CHECK_MESSAGE(false, "no context from the abandoned leaf");
    }
}

ORVEL_TEST_CASE_FIXTURE(with_fixture, counted) {
    ORVEL_SUBCASE("x") { step("x"); }
    ORVEL_SUBCASE("y") { step("y"); }
}

ORVEL_TEST_CASE(skipped_in_a_leaf) {
    ORVEL_SUBCASE("runs") { step("runs"); }
    ORVEL_SUBCASE("skips") { ORVEL_SKIP("not here"); }
    ORVEL_SUBCASE("not reached") { step("never"); }
}

ORVEL_TEST_CASE(none) { step("plain"); }

ORVEL_TEST_CASE(what_ran) {
    ORVEL_CHECK_EQUAL(trace, "[ a a1 a1x ] [ a a1 a1y ] [ a a2 ] [ b ] "
                             "r0 r1 r2 "
                             "first second third fourth "
                             "h1 h2 "
                             "after-signal "
                             "set-up x tear-down set-up y tear-down "
                             "runs "
                             "plain ");
}
