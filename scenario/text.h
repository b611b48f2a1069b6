#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The characters of a UTF-8 text, as the scenario language and the headless user count
// them: by code points, where a stray byte counts as a character of its own.
namespace scenario {

// A byte that continues a UTF-8 character rather than starting one.
inline bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of the UTF-8 character at the start of `text`; a stray byte counts as one.
std::size_t characterLength(std::string_view text);
// The number of characters (code points) of a UTF-8 text; a stray byte counts as one.
std::size_t characterCount(std::string_view text);

// Where the character before the place `at` starts (0 at the start of the text), and where
// the one after it ends (the text's end at its end): a cursor's steps left and right.
std::size_t previousCharacter(std::string_view text, std::size_t at);
std::size_t nextCharacter(std::string_view text, std::size_t at);

// The length of the valid UTF-8 character at the start of `text`, or 0 for a byte that
// starts none (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t validCharacterLength(std::string_view text);
bool isValidUtf8(std::string_view text);

// The code point of one valid UTF-8 character.
char32_t decodeCharacter(std::string_view character);
// Appends the code point `ch` (at most U+10FFFF) in UTF-8.
void appendUtf8(std::string& out, char32_t ch);

}  // namespace scenario
