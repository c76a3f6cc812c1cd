/*
 * Reports a defect on stderr and aborts, so neither overload returns to its caller.
 */
#include "vur/cmdline/defect.hpp"

#include <cstdio>
#include <cstdlib>

namespace vur::cmdline {

void defect(std::string_view what, std::string_view id) {
    // A string_view need not end in NUL, so each text goes with its length as the precision, which
    // printf takes as an int.
    std::fprintf(stderr, "cmdline: defect in the program: %.*s '%.*s'\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(id.size()), id.data());
    std::abort();
}

void defect(std::string_view what, std::string_view id, std::string_view where) {
    std::fprintf(stderr, "cmdline: defect in the program: %.*s '%.*s' in command '%.*s'\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(id.size()), id.data(), static_cast<int>(where.size()), where.data());
    std::abort();
}

} // namespace vur::cmdline
