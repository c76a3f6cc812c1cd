// How text is laid out for a stream: width and colour, chosen by the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vur::cmdline {

/// How a text is laid out for the stream it goes to.
struct Style {
    std::size_t width = 0; ///< columns to wrap help at; 0 leaves lines unwrapped
    bool color = false;    ///< ANSI colours and emphasis
};

/// What a piece of text is, which picks its colour and emphasis.
enum class Tone : unsigned char {
    Plain,   ///< as it is
    Error,   ///< "error:"
    Header,  ///< a heading of help, "Usage:"
    Literal, ///< a name to type as it is: an option, a command
    Invalid, ///< the word refused
    Valid,   ///< a value or name that would be accepted
    Tip      ///< "tip:"
};

/// Appends `text` to `out` in the colour and emphasis of `tone`, when `style` has colour.
void append_styled(std::string& out, const Style& style, Tone tone, std::string_view text);

} // namespace vur::cmdline
