"""The generated translation units of the compile workloads, one per framework and kind."""

CHECKS = 1000

HEADERS = {
    "orvel": "#include <orvel/test.hpp>\n",
    "gtest": "#include <gtest/gtest.h>\n",
    "catch2": "#include <catch2/catch.hpp>\n",
    "doctest": "#include <doctest/doctest.h>\n",
}

# The body that holds the checks, opened and closed, by framework.
CHECK_BODY = {
    "orvel": ("int test_main(int, char**) {\n", "    return 0;\n}\n"),
    "gtest": ("TEST(compile, checks) {\n", "}\n"),
    "catch2": ('TEST_CASE("checks") {\n', "}\n"),
    "doctest": ('TEST_CASE("checks") {\n', "}\n"),
}

EQUALITY_CHECK = {
    "orvel": "    ORVEL_CHECK_EQUAL(value + {k}, {k});\n",
    "gtest": "    EXPECT_EQ(value + {k}, {k});\n",
    "catch2": "    CHECK(value + {k} == {k});\n",
    "doctest": "    CHECK(value + {k} == {k});\n",
}

DECOMPOSED_CHECK = {
    "orvel": "    ORVEL_CHECK(value + {k} == {k} + 1);\n",
    "catch2": "    CHECK(value + {k} == {k} + 1);\n",
    "doctest": "    CHECK(value + {k} == {k} + 1);\n",
}

REGISTERED_CASE = {
    "orvel": "ORVEL_TEST_CASE(case_{k}) {{}}\n",
    "gtest": "TEST(registration, case_{k}) {{}}\n",
    "doctest": 'TEST_CASE("case_{k}") {{}}\n',
}

VALUE = "\nnamespace {\nlong value = 0;\n}\n\n"

# A text matcher on a string, by framework; the unit names the string `text`.
MATCHER_CHECK = {
    "orvel": '    ORVEL_CHECK_THAT(text, starts_with("x{k}"));\n',
    "catch2": '    REQUIRE_THAT(text, StartsWith("x{k}"));\n',
}

MATCHER_PRELUDE = {
    "orvel": "#include <orvel/test/matchers.hpp>\n\n#include <string>\n\nusing orvel::matchers::starts_with;\n",
    "catch2": "\n#include <string>\n\nusing Catch::Matchers::StartsWith;\n",
}

# A registered case with one subcase in it, by framework.
SUBCASE_CASE = {
    "orvel": 'ORVEL_TEST_CASE(case_{k}) {{\n    ORVEL_SUBCASE("leaf") {{}}\n}}\n',
    "doctest": 'TEST_CASE("case_{k}") {{\n    SUBCASE("leaf") {{}}\n}}\n',
}


def checks_unit(framework, count, check=EQUALITY_CHECK):
    """A unit with `count` distinct checks in one test body (none: the header and an empty body)."""
    opening, closing = CHECK_BODY[framework]
    lines = "".join(check[framework].format(k=k) for k in range(count))
    return HEADERS[framework] + VALUE + opening + lines + closing


# Orvel.Test decomposes conditions only when the test program asks for it.
DECOMPOSE_OPT_IN = {"orvel": "#define ORVEL_TEST_DECOMPOSE\n"}


def decomposed_unit(framework):
    return DECOMPOSE_OPT_IN.get(framework, "") + checks_unit(framework, CHECKS, DECOMPOSED_CHECK)


def registration_unit(framework, case=REGISTERED_CASE):
    """A unit with 1,000 self-registered test cases (empty ones by default; SUBCASE_CASE for cases
    of one empty subcase each)."""
    cases = "".join(case[framework].format(k=k) for k in range(CHECKS))
    return HEADERS[framework] + "\n" + cases


def matchers_unit(framework):
    """A unit with 1,000 matcher checks on a string in one test body."""
    opening, closing = CHECK_BODY[framework]
    lines = "".join(MATCHER_CHECK[framework].format(k=k) for k in range(CHECKS))
    return (HEADERS[framework] + MATCHER_PRELUDE[framework] + "\nnamespace {\nstd::string text = \"x\";\n}\n\n" +
            opening + lines + closing)


# A suite's build: files of cases, each case with its checks, as a project's test directory has them.
SUITE_FILES, SUITE_CASES, SUITE_CHECKS = 100, 50, 3

# By framework: the opening and the closing of one file's group of cases, and the opening of a case.
SUITE_SHAPE = {
    "orvel": ("ORVEL_TEST_SUITE(file_{f})\n", "ORVEL_TEST_SUITE_END()\n", "ORVEL_TEST_CASE(case_{c}) {{\n"),
    "gtest": ("", "", "TEST(file_{f}, case_{c}) {{\n"),
    "doctest": ('TEST_SUITE("file_{f}") {{\n', "}\n", 'TEST_CASE("case_{c}") {{\n'),
}

# What a framework's suite compiles besides its files of cases: doctest's implementation and main.
SUITE_MAIN = {"doctest": "#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n"}


def suite_unit(framework, f):
    """The f-th file of a generated suite: SUITE_CASES cases of SUITE_CHECKS passing checks each."""
    opening, closing, case = SUITE_SHAPE[framework]
    cases = []
    for c in range(SUITE_CASES):
        checks = "".join(EQUALITY_CHECK[framework].format(k=c * SUITE_CHECKS + j) for j in range(SUITE_CHECKS))
        cases.append(case.format(f=f, c=c) + checks + "}\n")
    return HEADERS[framework] + VALUE + opening.format(f=f) + "".join(cases) + closing
