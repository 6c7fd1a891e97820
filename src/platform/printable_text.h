// Text from a file or from the file system made fit for one line of a message on a terminal:
// control characters escaped, a long name cut. Every program prints such text only through these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fenx {

// The most of a name from a file that a message quotes.
inline constexpr size_t QuotedTextBytes = 80;

// `text` with every character that could end the line, move the cursor or reorder what follows
// escaped: the C0 controls and DEL as \n, \r, \t or \xHH, the C1 controls (U+0080 to U+009F), the
// line and paragraph separators and the direction controls as \uHHHH, bytes that are no UTF-8 as
// \xHH. The rest is kept as it is (a backslash too), so escaping an escaped text changes nothing.
std::string EscapedText(std::string_view text);

// `text` escaped in double quotes. One longer than `max_bytes` is cut at the start of a character
// before them and says its length: "abc..." (31457280 bytes).
std::string QuotedText(std::string_view text, size_t max_bytes = QuotedTextBytes);

}  // namespace fenx
