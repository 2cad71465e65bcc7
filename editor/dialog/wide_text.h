// The editor's UTF-16 text and the Windows API's wide strings: both UTF-16
// on Windows, so the code units carry over one for one.
#pragma once

#include <string>

inline std::wstring Wide(const std::u16string& text) {
  return std::wstring(text.begin(), text.end());
}
inline std::u16string Utf16(const std::wstring& text) {
  return std::u16string(text.begin(), text.end());
}
