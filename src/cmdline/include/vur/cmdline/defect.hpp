// The stop for a defect of the program: a mistake in a tree, or a match read
// by an undeclared id or as another kind. It is never a refusal, since no
// user can cause it. Kept apart from the consistency check (check.hpp) so
// that what only needs to stop does not compile the checker.
#pragma once

#include <string_view>

namespace vur::cmdline {

/// Stops the program: a defect, reported with the offending id. In constant
/// evaluation, reaching it is a compile error that points here.
[[noreturn]] void defect(std::string_view what, std::string_view id);
/// The same, for a defect that shows only in one command: the command `where`.
[[noreturn]] void defect(std::string_view what, std::string_view id, std::string_view where);

} // namespace vur::cmdline
