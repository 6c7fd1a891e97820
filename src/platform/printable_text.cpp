// Escaping and cutting text from files for messages.
#include "platform/printable_text.h"

#include <cstdint>

namespace fenx {
namespace {

const char HexDigits[] = "0123456789ABCDEF";

void AppendByteEscape(std::string& out, uint8_t byte) {
  out += "\\x";
  out += HexDigits[byte >> 4];
  out += HexDigits[byte & 15];
}

void AppendCodePointEscape(std::string& out, uint32_t code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += HexDigits[(code >> shift) & 15];
}

// The length of the well-formed UTF-8 sequence at `at` and its code point; 0 when there is none.
size_t Utf8Sequence(std::string_view text, size_t at, uint32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  size_t length = 0;
  uint32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Characters a terminal or a text renderer takes as other than one more letter on the line.
bool IsLayoutControl(uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 || (code >= 0x200E && code <= 0x200F) ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x061C;
}

}  // namespace

std::string EscapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const uint8_t byte = static_cast<uint8_t>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    if (byte < 0x80) {
      if (byte == '\n') {
        out += "\\n";
      } else if (byte == '\r') {
        out += "\\r";
      } else if (byte == '\t') {
        out += "\\t";
      } else {
        AppendByteEscape(out, byte);
      }
      ++at;
      continue;
    }
    uint32_t code = 0;
    const size_t length = Utf8Sequence(text, at, code);
    if (length == 0) {
      AppendByteEscape(out, byte);
      ++at;
    } else if (IsLayoutControl(code)) {
      AppendCodePointEscape(out, code);
      at += length;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string QuotedText(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return "\"" + EscapedText(text) + "\"";
  size_t cut = max_bytes;
  // Back to the start of a character, unless the bytes there are no UTF-8 (then any place will do).
  for (size_t back = 0; back < 3 && cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
  if ((static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) cut = max_bytes;
  return "\"" + EscapedText(text.substr(0, cut)) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace fenx
