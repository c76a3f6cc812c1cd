// The parse-check program: the named checks of cli_parse.cpp, each handed to
// GoogleTest as a test of its own, with GoogleTest's options and report.
#include <gtest/gtest.h>

#include "cli_parse_support.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    vur::cli_parse::register_checks(vur::cli_parse::registry());
    return RUN_ALL_TESTS();
}
