/*
 * Wraps a text in the escape sequence of its tone and a closing reset, which also ends any
 * attribute set earlier, or appends it bare without color or for a plain tone.
 */
#include "vur/cmdline/style.hpp"

namespace vur::cmdline {

void append_styled(std::string& out, const Style& style, Tone tone, std::string_view text) {
    if (!style.color || tone == Tone::Plain) {
        out += text;
        return;
    }
    switch (tone) {
    case Tone::Error: out += "\x1b[1;31m"; break;
    case Tone::Header: out += "\x1b[1;4m"; break;
    case Tone::Literal: out += "\x1b[1m"; break;
    case Tone::Invalid: out += "\x1b[33m"; break;
    case Tone::Valid: out += "\x1b[32m"; break;
    case Tone::Tip: out += "\x1b[1;32m"; break;
    case Tone::Plain: break;
    }
    out += text;
    out += "\x1b[0m";
}

} // namespace vur::cmdline
