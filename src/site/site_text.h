// Names from users' files made safe for a web page: shown as text (bytes that are no UTF-8 and
// control characters become U+FFFD), escaped for HTML, for a JavaScript string, for a URL, and
// turned into file names of the site that need no escaping at all.
#pragma once

#include <string>

namespace fenx::site {

// The name as valid UTF-8 for showing: each byte that is not part of a well-formed UTF-8 sequence,
// and each control character (below U+0020, and U+007F), becomes U+FFFD.
std::string DisplayText(const std::string& bytes);

// Text for HTML content and attribute values (quoted with "): & < > " ' escaped.
std::string HtmlEscape(const std::string& utf8);

// A double-quoted JavaScript (and JSON) string literal of only ASCII characters: quotes, the
// backslash, < > & (so that no "</script>" or "<!--" can form), control characters and every
// character outside ASCII are written as \uXXXX escapes.
std::string JsString(const std::string& utf8);

// Bytes percent-encoded for a URL path segment: all but A-Z a-z 0-9 - . _ ~ become %XX.
std::string UrlEscape(const std::string& bytes);

// A file stem for a level's pages: ASCII letters and digits kept, every other byte (the dot of
// the extension among them) an underscore, so "DEMO.FT1" gives "DEMO_FT1" and no stem can hold
// a separator, "..", a leading "-" or anything a URL or a shell would read. Never empty.
std::string WebFileStem(const std::string& file_name);

}  // namespace fenx::site
