#pragma once
// Texts for the picture files: map-file texts (code page 437) as UTF-8, and
// UTF-8 inside XML.
#include <string>
#include <string_view>

// Control codes come out as their code-page glyphs, so the result never holds
// a character that XML forbids.
std::string Utf8FromCodePage(std::string_view codePageText);

// Appends the text with the characters that XML reserves written as
// references, for element content and quoted attributes alike.
void AppendXmlEscaped(std::string& out, std::string_view utf8);
