/*
 * Steps through, checks, decodes and encodes UTF-8 text held in byte strings. Stepping is lenient:
 * it looks only at continuation bytes, so it also moves through malformed text.
 * validCharacterLength is strict, and decodeCharacter expects one character that has already
 * passed it.
 */
#include "scenario/text.h"

namespace scenario {

std::size_t characterLength(std::string_view text) {
    // Starting at 1 makes a stray byte count as a character, so a loop over the text always
    // advances. Empty text gives 1 too, hence the checks for the end in characterCount and
    // nextCharacter.
    std::size_t length = 1;
    while (length < text.size() && length < 4 && isContinuationByte(text[length])) {
        ++length;
    }
    return length;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (; !text.empty(); ++count) {
        text.remove_prefix(characterLength(text));
    }
    return count;
}

std::size_t previousCharacter(std::string_view text, std::size_t at) {
    if (at == 0) {
        return 0;
    }
    // `at` may equal the text's size but not exceed it. In the bytes 61 C3 A9, going back from 3
    // passes A9 and stops at C3, position 1.
    --at;
    while (at > 0 && isContinuationByte(text[at])) {
        --at;
    }
    return at;
}

std::size_t nextCharacter(std::string_view text, std::size_t at) {
    return at >= text.size() ? text.size() : at + characterLength(text.substr(at));
}

// The text must not be empty, as its first byte is read at once. Zero means that no valid
// character starts here.
std::size_t validCharacterLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // C0 and C1 could only begin overlong forms of ASCII, and F5 upwards would exceed U+10FFFF.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // After E0, a second byte below A0 would be an overlong form; after ED, one from A0 up would
    // encode a surrogate, U+D800 to U+DFFF.
    if (length == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0))) {
        return 0;
    }
    // Likewise F0 needs at least 90 to reach U+10000, and F4 must stay below 90 to remain within
    // U+10FFFF.
    if (length == 4 && ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))) {
        return 0;
    }
    return length;
}

bool isValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = validCharacterLength(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

char32_t decodeCharacter(std::string_view character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    // The view's size selects the layout, so it must span exactly one character. E2 82 AC gives
    // 2000 | 80 | 2C, which is U+20AC.
    switch (character.size()) {
        case 1: return byte(0);
        case 2: return (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3: return (char32_t{byte(0)} & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        default:
            return (char32_t{byte(0)} & 0x07) << 18 | (byte(1) & 0x3F) << 12 |
                   (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// The value is not checked, so it must be a valid code point. U+00E9 takes the second branch: C0 |
// 3 and 80 | 29 give C3 A9.
void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

}  // namespace scenario
