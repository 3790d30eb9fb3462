// GoogleMock in a test program: its matchers in ORVEL_CHECK_THAT, with their descriptions and
// explanations, and a mocked interface whose failed and unsatisfied expectations are failed
// checks of the running case, at the lines of their EXPECT_CALLs.
#include <orvel/test/gmock.hpp>

#include "tools_program.hpp"

#include <string>
#include <vector>

namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Gt;
using ::testing::HasSubstr;
using ::testing::Return;

class store {
public:
    virtual ~store() = default;
    virtual int count(std::string const& table) = 0;
    virtual void add(std::string const& table, int row) = 0;
};

class mock_store : public store {
public:
    MOCK_METHOD(int, count, (std::string const& table), (override));
    MOCK_METHOD(void, add, (std::string const& table, int row), (override));
};

// The code under test.
void copy_rows(store& from, store& to) {
    // Asks for the count once, before the loop: the mocked cases expect a single count call
    // through WillOnce, so asking again on each pass would break them.
    int const rows = from.count("rows");
    for (int row = 0; row < rows; ++row)
        to.add("copy", row);
}

// Mixes matches that hold and fail: 2 is above 1 but not above 3, the text has "full" but not
// "empty", and ElementsAre fails on its second element, since 2 is not greater than 2.
void gmock_matchers() {
    int const n = 2;
    std::string const text = "disk full";
    std::vector<int> const values = {1, 2};
    ORVEL_CHECK_THAT(n, Gt(1));
    ORVEL_CHECK_THAT(n, Gt(3));
    ORVEL_CHECK_THAT(text, HasSubstr("full"));
    ORVEL_CHECK_THAT(text, HasSubstr("empty"));
    ORVEL_CHECK_THAT(values, ElementsAre(1, Gt(2)));
}

// A count of 2 makes copy_rows add rows 0 and 1, which meets Times(2).
void satisfied_expectations() {
    mock_store from;
    mock_store to;
    EXPECT_CALL(from, count("rows")).WillOnce(Return(2));
    EXPECT_CALL(to, add("copy", _)).Times(2);
    copy_rows(from, to);
}

// A count of 1 gives one add where two are expected; the shortfall shows only when the mock is
// destroyed as the body ends.
void unsatisfied_expectation() {
    mock_store from;
    mock_store to;
    EXPECT_CALL(from, count("rows")).WillOnce(Return(1));
    EXPECT_CALL(to, add("copy", _)).Times(2);
    copy_rows(from, to);
}

// The one row is 0, which Gt(0) rejects, so the add matches no expectation; the expected call
// never comes, which fails too when the mock is destroyed.
void unexpected_call() {
    mock_store from;
    mock_store to;
    EXPECT_CALL(from, count("rows")).WillOnce(Return(1));
    EXPECT_CALL(to, add("copy", Gt(0)));
    copy_rows(from, to);
}

} // namespace

orvel::unit_test::test_suite* init_unit_test_suite(int, char**) {
    return tools_program::make_suite("mocks", {
                                                  {"gmock_matchers", gmock_matchers},
                                                  {"satisfied_expectations", satisfied_expectations},
                                                  {"unsatisfied_expectation", unsatisfied_expectation},
                                                  {"unexpected_call", unexpected_call},
                                              });
}
