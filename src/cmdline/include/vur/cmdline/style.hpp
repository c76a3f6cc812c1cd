// How text is laid out for a stream: width and colour, chosen by the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vur::cmdline {

struct Style {
    std::size_t width = 0; ///< columns to wrap help at; 0 leaves lines unwrapped
    bool color = false;    ///< ANSI colours and emphasis
};

enum class Tone : unsigned char { Plain, Error, Header, Literal, Invalid, Valid, Tip };

void append_styled(std::string& out, const Style& style, Tone tone, std::string_view text);

} // namespace vur::cmdline
