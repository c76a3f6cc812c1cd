// Escaping of text values rendered on a single line: the result never holds a
// line break, control, invisible or combining character, nor invalid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vur::cli::detail {

// Appends `text` to `out`, escaping `"`, `\`, control characters, characters
// that are not printable or extend the previous grapheme (as `\u{hex}`), and
// bytes that are not part of valid UTF-8 (as `\xhh`). `text` may hold any bytes.
void append_escaped(std::string& out, std::string_view text);

// `text` escaped and between double quotes.
std::string quoted(std::string_view text);

} // namespace vur::cli::detail
