// UTF-8 <-> UTF-16. Never fails: each invalid UTF-8 sequence (maximal
// subpart) and each unpaired surrogate becomes U+FFFD.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

std::string ToUtf8(std::u16string_view text);
// The length of the well-formed UTF-8 sequence bytes starts with, and the
// character it encodes; 0 when bytes is empty or starts ill-formed.
std::size_t Utf8Sequence(std::string_view bytes, char32_t* character = nullptr);
std::u16string ToUtf16(std::string_view bytes);

// A file path from the editor's UTF-16 text: exact on Windows, UTF-8 bytes
// (unpaired surrogates as U+FFFD) elsewhere. Never throws, unlike the
// library's own conversion.
std::filesystem::path PathFromUtf16(std::u16string_view text);
