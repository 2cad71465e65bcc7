// UTF-8 <-> UTF-16. Never fails: each invalid UTF-8 sequence (maximal
// subpart) and each unpaired surrogate becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view bytes);
