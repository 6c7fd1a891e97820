// Text between the system's UTF-8 strings and the UTF-16 of the Windows wide-character API.
#pragma once

#include <optional>
#include <string>

namespace fenx {

// UTF-8 to UTF-16; nothing when the text is not valid UTF-8 (such a name cannot name a file).
std::optional<std::wstring> WideFromUtf8(const std::string& text);
// UTF-8 to UTF-16 for showing: invalid bytes become U+FFFD.
std::wstring DisplayWideFromUtf8(const std::string& text);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(const std::wstring& text);

}  // namespace fenx
