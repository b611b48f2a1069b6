#include "rules/number_text.h"

#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace rules {
namespace {

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The reader's own spelling of the formats; 0 for one it does not read (hex).
fast_float::chars_format readerFormat(std::chars_format format) {
    int bits = 0;
    if ((format & std::chars_format::fixed) == std::chars_format::fixed) {
        bits |= fast_float::chars_format::fixed;
    }
    if ((format & std::chars_format::scientific) == std::chars_format::scientific) {
        bits |= fast_float::chars_format::scientific;
    }
    return static_cast<fast_float::chars_format>(bits);
}

template <typename Float>
std::from_chars_result readNumber(const char* first, const char* last, Float& value,
                                  std::chars_format format) {
    const fast_float::chars_format reading = readerFormat(format);
    if (reading == 0) {
        return {first, std::errc::invalid_argument};
    }
    Float read = 0;
    const auto [end, error] = fast_float::from_chars(first, last, read, reading);
    if (error != std::errc{}) {
        return {end, error};
    }
    // The reader rounds a number too large for the type to an infinity and one too small to
    // zero without a word; the standard calls both out of range and keeps the value.
    const char* number = first + (*first == '-' ? 1 : 0);
    const bool spelledOut = *number != '.' && !isDigit(*number);  // "inf", "nan"
    if (std::isinf(read) && !spelledOut) {
        return {end, std::errc::result_out_of_range};
    }
    if (read == 0) {
        for (const char* p = number; p != end && *p != 'e' && *p != 'E'; ++p) {
            if (*p >= '1' && *p <= '9') {
                return {end, std::errc::result_out_of_range};
            }
        }
    }
    value = read;
    return {end, std::errc{}};
}

// The shortest digits that read back as a positive finite number, without leading or
// trailing zeros, and the power of ten of the first: 1080 is "108" with exponent 3.
struct Digits {
    char digit[24];
    int count = 0;
    int exponent = 0;
};

template <typename Float>
Digits shortestDigits(Float magnitude) {
    // fmt's plain form of a number is made of its shortest round-trip digits, laid out in a
    // way of its own; only the digits and the place of the point are taken from it.
    char text[48];
    const char* const end = fmt::format_to(text, FMT_COMPILE("{}"), magnitude);
    Digits digits;
    int beforePoint = 0;  // the number is 0.DIGITS × 10^beforePoint
    bool pastPoint = false;
    const char* p = text;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            pastPoint = true;
            continue;
        }
        beforePoint += pastPoint ? 0 : 1;
        if (digits.count == 0 && *p == '0') {
            --beforePoint;
            continue;
        }
        digits.digit[digits.count++] = *p;
    }
    while (digits.count > 0 && digits.digit[digits.count - 1] == '0') {
        --digits.count;
    }
    if (p != end) {
        const bool negativeExponent = *++p == '-';
        int exponent = 0;
        for (++p; p != end; ++p) {
            exponent = exponent * 10 + (*p - '0');
        }
        beforePoint += negativeExponent ? -exponent : exponent;
    }
    digits.exponent = beforePoint - 1;
    return digits;
}

// The decimal digits of a whole number that a double holds exactly, magnitude >= 0, written
// from `out` on with no sign; returns their end. Below 2^64 they are those of the integer
// itself. From 2^64 on the number is m × 2^e with m below 2^53: m is multiplied by 2^e a few
// bits at a time in a big number of base 10^9, so the digits come out exact with no division
// of the big number, where a general formatter works out each of up to 309 digits by long
// division.
constexpr std::uint32_t kLimbBase = 1'000'000'000;
constexpr int kLimbDigits = 9;
constexpr int kMaxLimbs = 35;     // 2^1024 has 309 digits
constexpr int kBitsPerStep = 32;  // a limb below 2^30, so shifted it stays below 2^62

char* writeWholeDigits(char* out, double magnitude) {
    if (magnitude < 0x1p64) {
        return std::to_chars(out, out + 20, static_cast<std::uint64_t>(magnitude)).ptr;
    }
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);  // in [0.5, 1)
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int shift = exponent - 53;
    std::uint32_t limb[kMaxLimbs];  // the least significant first
    int count = 0;
    for (; mantissa != 0; mantissa /= kLimbBase) {
        limb[count++] = static_cast<std::uint32_t>(mantissa % kLimbBase);
    }
    for (; shift > 0; shift -= kBitsPerStep) {
        const int bits = std::min(shift, kBitsPerStep);
        std::uint64_t carry = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t shifted = (std::uint64_t{limb[i]} << bits) + carry;
            limb[i] = static_cast<std::uint32_t>(shifted % kLimbBase);
            carry = shifted / kLimbBase;
        }
        for (; carry != 0; carry /= kLimbBase) {
            limb[count++] = static_cast<std::uint32_t>(carry % kLimbBase);
        }
    }
    out = std::to_chars(out, out + kLimbDigits, limb[count - 1]).ptr;
    for (int i = count - 2; i >= 0; --i) {
        std::uint32_t rest = limb[i];
        for (int digit = kLimbDigits - 1; digit >= 0; --digit, rest /= 10) {
            out[digit] = static_cast<char>('0' + rest % 10);
        }
        out += kLimbDigits;
    }
    return out;
}

char* copyText(char* out, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

template <typename Float>
char* writeShortest(char* out, Float value) {
    if (std::signbit(value)) {
        *out++ = '-';
    }
    if (std::isnan(value)) {
        return copyText(out, "nan");
    }
    if (std::isinf(value)) {
        return copyText(out, "inf");
    }
    if (value == 0) {
        *out++ = '0';
        return out;
    }
    const Float magnitude = std::fabs(value);
    const Digits digits = shortestDigits(magnitude);
    const int count = digits.count;
    const int exponent = digits.exponent;
    const int exponentWidth = std::abs(exponent) >= 100 ? 3 : 2;
    const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + exponentWidth;
    const int fixedLength = exponent >= count - 1 ? exponent + 1
                            : exponent >= 0       ? count + 1
                                                  : count + 1 - exponent;
    if (fixedLength <= scientificLength) {
        if (exponent >= count - 1) {
            // A whole number: below 2^53 its shortest digits and zeros are its exact value;
            // above, the exact value has as many digits and is nearer, so it is the one shown.
            return writeWholeDigits(out, static_cast<double>(magnitude));
        }
        if (exponent >= 0) {
            const auto whole = static_cast<std::size_t>(exponent + 1);
            std::memcpy(out, digits.digit, whole);
            out += whole;
            *out++ = '.';
            std::memcpy(out, digits.digit + whole, static_cast<std::size_t>(count) - whole);
            return out + (static_cast<std::size_t>(count) - whole);
        }
        *out++ = '0';
        *out++ = '.';
        for (int zero = 1; zero < -exponent; ++zero) {
            *out++ = '0';
        }
        std::memcpy(out, digits.digit, static_cast<std::size_t>(count));
        return out + count;
    }
    *out++ = digits.digit[0];
    if (count > 1) {
        *out++ = '.';
        std::memcpy(out, digits.digit + 1, static_cast<std::size_t>(count) - 1);
        out += count - 1;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int power = std::abs(exponent);
    if (exponentWidth == 3) {
        *out++ = static_cast<char>('0' + power / 100);
    }
    *out++ = static_cast<char>('0' + power / 10 % 10);
    *out++ = static_cast<char>('0' + power % 10);
    return out;
}

template <typename Float>
std::to_chars_result toCharsShortest(char* first, char* last, Float value) {
    char text[64];
    const char* const end = writeShortest(text, value);
    const auto length = static_cast<std::size_t>(end - text);
    if (length > static_cast<std::size_t>(last - first)) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, text, length);
    return {first + length, std::errc{}};
}

}  // namespace

std::from_chars_result fromChars(const char* first, const char* last, double& value,
                                 std::chars_format format) {
    return readNumber(first, last, value, format);
}

std::from_chars_result fromChars(const char* first, const char* last, float& value,
                                 std::chars_format format) {
    return readNumber(first, last, value, format);
}

std::to_chars_result toChars(char* first, char* last, double value) {
    return toCharsShortest(first, last, value);
}

std::to_chars_result toChars(char* first, char* last, float value) {
    return toCharsShortest(first, last, value);
}

std::to_chars_result toCharsFixed(char* first, char* last, double value, int precision) {
    const auto room = static_cast<std::size_t>(last - first);
    if (std::isfinite(value) && std::trunc(value) == value) {
        // A whole number (every double from 2^53 on is one): its exact digits, then as many
        // zeros as decimals.
        char digits[kMaxLimbs * kLimbDigits + 1];
        char* end = digits;
        if (std::signbit(value)) {
            *end++ = '-';
        }
        end = writeWholeDigits(end, std::fabs(value));
        const auto length = static_cast<std::size_t>(end - digits);
        const auto decimals = static_cast<std::size_t>(std::max(precision, 0));
        if (length > room || (decimals > 0 && decimals >= room - length)) {
            return {last, std::errc::value_too_large};
        }
        std::memcpy(first, digits, length);
        if (decimals == 0) {
            return {first + length, std::errc{}};
        }
        first[length] = '.';
        std::memset(first + length + 1, '0', decimals);
        return {first + length + 1 + decimals, std::errc{}};
    }
    const auto [end, size] =
        fmt::format_to_n(first, room, FMT_COMPILE("{:.{}f}"), value, precision);
    if (size > room) {
        return {last, std::errc::value_too_large};
    }
    if (!std::isfinite(value) || precision <= 0) {
        return {end, std::errc{}};
    }
    // fmt writes no more than 767 significant digits, as many as the exact value of a double
    // can have, and leaves off the zeros after them that a longer precision asks for.
    const char* const point = std::find(first, end, '.');
    const std::size_t decimals = point == end ? 0 : static_cast<std::size_t>(end - point - 1);
    const std::size_t missing = static_cast<std::size_t>(precision) - decimals + (point == end);
    if (missing > room - size) {
        return {last, std::errc::value_too_large};
    }
    char* out = end;
    if (point == end) {
        *out++ = '.';
    }
    std::memset(out, '0', static_cast<std::size_t>(precision) - decimals);
    return {first + size + missing, std::errc{}};
}

}  // namespace rules
