#pragma once

#include <cstddef>
#include <string>

// Long texts, as a user might paste into a box, of a given number of characters (bytes:
// every one is ASCII). Each shape sends ReadAmount down a different path.
namespace bench {

enum class TextShape {
    Digits,         // one integer as long as the text: far beyond a double, reads as infinite
    Decimals,       // a wage in the fourth row, then as many decimals as fill the text
    LeadingBlanks,  // spaces, then a wage at the very end
    TrailingWords,  // a wage, then letters to the end, which are ignored
};

inline std::string longText(TextShape shape, std::size_t length) {
    std::string text;
    text.reserve(length);
    switch (shape) {
        case TextShape::Digits:
            while (text.size() < length) {
                text += static_cast<char>('1' + text.size() % 9);
            }
            break;
        case TextShape::Decimals:
            text = "420000.";
            while (text.size() < length) {
                text += static_cast<char>('0' + text.size() % 10);
            }
            break;
        case TextShape::LeadingBlanks:
            text.assign(length > 9 ? length - 9 : 0, ' ');
            text += "420000.37";
            break;
        case TextShape::TrailingWords:
            text = "420000.37";
            while (text.size() < length) {
                text += static_cast<char>('a' + text.size() % 26);
            }
            break;
    }
    text.resize(length);
    return text;
}

// The lengths benchmarked, from a typed amount to a paste of a million characters.
inline constexpr long kLengths[] = {10, 1'000, 100'000, 1'000'000};

}  // namespace bench
