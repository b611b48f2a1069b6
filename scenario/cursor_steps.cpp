#include "scenario/cursor_steps.h"

#include <algorithm>
#include <array>
#include <utility>

#include "scenario/text.h"

namespace scenario {
namespace {

using Range = std::pair<char32_t, char32_t>;

bool within(char32_t ch, const Range* first, const Range* last) {
    return std::any_of(
        first, last, [ch](const Range& range) { return ch >= range.first && ch <= range.second; });
}

// The characters that extend the cluster before them: the combining marks of the scripts a
// story may type (Latin, Greek, Cyrillic, Hebrew, Arabic, Syriac, Thaana, NKo, Devanagari and
// the general combining blocks), the joiners, the variation selectors and the emoji modifiers.
constexpr std::array<Range, 44> kExtending{{
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},
    {0x05C1, 0x05C2},   {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A},
    {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
    {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0711, 0x0711},   {0x0730, 0x074A},
    {0x07A6, 0x07B0},   {0x07EB, 0x07F3},   {0x07FD, 0x07FD},   {0x0816, 0x0819},
    {0x081B, 0x0823},   {0x0825, 0x0827},   {0x0829, 0x082D},   {0x0859, 0x085B},
    {0x0898, 0x089F},   {0x08CA, 0x08E1},   {0x08E3, 0x0903},   {0x093A, 0x093C},
    {0x093E, 0x094F},   {0x0951, 0x0957},   {0x0962, 0x0963},   {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF},   {0x200C, 0x200D},   {0x20D0, 0x20FF},   {0x302A, 0x302F},
    {0x3099, 0x309A},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},   {0x1F3FB, 0x1F3FF},
    {0xE0020, 0xE007F}, {0xE0100, 0xE01EF}, {0x1D165, 0x1D169}, {0x1D16D, 0x1D172},
}};

bool extendsCluster(char32_t ch) {
    return within(ch, kExtending.begin(), kExtending.end());
}

// The blocks of the right-to-left scripts: Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan,
// Mandaic and their presentation forms and supplements.
constexpr std::array<Range, 5> kRightToLeft{{
    {0x0590, 0x08FF},
    {0xFB1D, 0xFDFF},
    {0xFE70, 0xFEFF},
    {0x10800, 0x10FFF},
    {0x1E800, 0x1EFFF},
}};

// Within those blocks, what is no letter: the digits and the number signs.
constexpr std::array<Range, 3> kRightToLeftNumbers{{
    {0x0600, 0x0605},
    {0x0660, 0x066C},
    {0x06F0, 0x06F9},
}};

// The letters that run left to right beyond ASCII: Latin, Greek, Cyrillic, Armenian, the
// Indic and Southeast Asian scripts, kana, the CJK ideographs, Hangul, the full-width Latin
// letters, and the supplementary planes' scripts and ideographs.
constexpr std::array<Range, 15> kLeftToRight{{
    {0x00C0, 0x00D6},
    {0x00D8, 0x00F6},
    {0x00F8, 0x02B8},
    {0x0370, 0x0373},
    {0x0376, 0x037D},
    {0x0386, 0x0386},
    {0x0388, 0x0482},
    {0x048A, 0x058F},
    {0x0900, 0x1FFF},
    {0x3041, 0x30FF},
    {0x3105, 0xD7FF},
    {0xF900, 0xFB1C},
    {0xFF21, 0xFF3A},
    {0xFF41, 0xFF5A},
    {0x10000, 0x107FF},
}};

enum class Strength { None, LeftToRight, RightToLeft };

Strength strength(char32_t ch) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == 0x200E || ch == 0xAA ||
        ch == 0xB5 || ch == 0xBA) {
        return Strength::LeftToRight;
    }
    if (ch == 0x200F || ch == 0x061C) {
        return Strength::RightToLeft;
    }
    if (extendsCluster(ch)) {
        return Strength::None;
    }
    if (within(ch, kRightToLeft.begin(), kRightToLeft.end())) {
        return within(ch, kRightToLeftNumbers.begin(), kRightToLeftNumbers.end())
                   ? Strength::None
                   : Strength::RightToLeft;
    }
    if (within(ch, kLeftToRight.begin(), kLeftToRight.end()) || (ch >= 0x11000 && ch < 0x1E800) ||
        (ch >= 0x20000 && ch <= 0x3FFFF)) {
        return Strength::LeftToRight;
    }
    return Strength::None;
}

char32_t characterAt(std::string_view text, std::size_t at) {
    const std::size_t length = validCharacterLength(text.substr(at));
    return length == 0 ? char32_t{0xFFFD} : decodeCharacter(text.substr(at, length));
}

}  // namespace

bool runsRightToLeft(std::string_view text) {
    int isolates = 0;
    for (std::size_t at = 0; at < text.size(); at = nextCharacter(text, at)) {
        const char32_t ch = characterAt(text, at);
        if (ch >= 0x2066 && ch <= 0x2068) {
            ++isolates;  // the left-to-right, right-to-left and first-strong isolates
        } else if (ch == 0x2069) {
            isolates = std::max(0, isolates - 1);
        } else if (const Strength found = strength(ch); isolates == 0 && found != Strength::None) {
            return found == Strength::RightToLeft;
        }
    }
    return false;
}

std::size_t previousCluster(std::string_view text, std::size_t at) {
    std::size_t start = previousCharacter(text, at);
    while (start > 0 && extendsCluster(characterAt(text, start))) {
        start = previousCharacter(text, start);
    }
    return start;
}

std::size_t nextCluster(std::string_view text, std::size_t at) {
    std::size_t end = nextCharacter(text, at);
    while (end < text.size() && extendsCluster(characterAt(text, end))) {
        end = nextCharacter(text, end);
    }
    return end;
}

}  // namespace scenario
