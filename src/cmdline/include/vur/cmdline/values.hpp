// Conversion of words to value kinds, and UTF-8 handling. Nothing here
// assumes that a word is valid UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vur/cmdline/tree.hpp"

namespace vur::cmdline {

enum class ValueFault : std::uint8_t { None, EmptyNumber, InvalidDigit, TooLarge, EmptyPath, InvalidUtf8 };

struct Converted {
    std::uint64_t number = 0;
    ValueFault fault = ValueFault::None;
};

// Numbers: decimal digits with at most one leading '+', within the kind's
// range. Text: valid UTF-8, the empty word included. Path: any non-empty word.
// Flags take no word; converting one is the caller's defect.
Converted convert(ValueKind kind, std::string_view word) noexcept;

std::string_view describe(ValueFault fault) noexcept;

bool is_valid_utf8(std::string_view text) noexcept;

// Appends `text` for a human to read: invalid UTF-8 becomes U+FFFD, and
// control characters are written as \u{..} so that a word can never steer
// the terminal that shows the message.
void append_printable(std::string& out, std::string_view text);

} // namespace vur::cmdline
