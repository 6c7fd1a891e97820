// Escaping of names for HTML, JavaScript and URLs, and the site's own file names.
#include "site/site_text.h"

#include <cstdint>
#include <cstdio>

namespace fenx::site {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at text[i] and its code point; 0 when it is none.
size_t Utf8Sequence(const std::string& text, size_t i, uint32_t& code) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  size_t length = 0;
  uint32_t min = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string DisplayText(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    uint32_t code = 0;
    const size_t length = Utf8Sequence(bytes, i, code);
    if (length == 0 || code < 0x20 || code == 0x7F) {
      out += kReplacement;
      i += length == 0 ? 1 : length;
      continue;
    }
    out.append(bytes, i, length);
    i += length;
  }
  return out;
}

std::string HtmlEscape(const std::string& utf8) {
  std::string out;
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string JsString(const std::string& utf8) {
  const std::string text = DisplayText(utf8);
  std::string out = "\"";
  char escape[16];
  const auto unit = [&](uint32_t u) {
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(u));
    out += escape;
  };
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t length = Utf8Sequence(text, i, code);  // DisplayText left only whole sequences
    i += length;
    const bool plain = code >= 0x20 && code < 0x7F && code != '"' && code != '\\' && code != '<' &&
                       code != '>' && code != '&' && code != '\'';
    if (plain) {
      out += static_cast<char>(code);
    } else if (code >= 0x10000) {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out + "\"";
}

std::string UrlEscape(const std::string& bytes) {
  std::string out;
  char escape[4];
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                            b == '-' || b == '.' || b == '_' || b == '~';
    if (unreserved) {
      out += c;
    } else {
      std::snprintf(escape, sizeof escape, "%%%02X", b);
      out += escape;
    }
  }
  return out;
}

std::string WebFileStem(const std::string& file_name) {
  std::string stem;
  for (const char c : file_name) {
    const auto b = static_cast<uint8_t>(c);
    const bool kept = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
    stem += kept ? c : '_';
  }
  return stem.empty() ? "level" : stem;
}

}  // namespace fenx::site
