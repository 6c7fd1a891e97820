// UTF-8 and UTF-16 through the system's converters.
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>

namespace fenx {

std::optional<std::wstring> WideFromUtf8(const std::string& text) {
  // The converter fails on a length of 0, so without this an empty argument would come back as
  // nullopt and StartProgramCopy would give up.
  if (text.empty()) return std::wstring();
  if (text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  const int length = static_cast<int>(text.size());
  // With no buffer the call only counts UTF-16 units: the three bytes E2 82 AC give 1. The
  // explicit length means no terminator is counted.
  const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), needed) != needed) {
    return std::nullopt;
  }
  return wide;
}

std::wstring DisplayWideFromUtf8(const std::string& text) {
  // Text too long for an int length also gives an empty string, so callers cannot tell it from
  // empty input.
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  // One UTF-16 unit needs at most 3 UTF-8 bytes (a surrogate pair 4 for two), so this bound keeps
  // needed within int.
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX) / 3) return "";
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return "";
  std::string utf8(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

}  // namespace fenx
