#include "rules/amount.h"

#include "rules/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace rules {
namespace {

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// From 2^46 yuan up, doubles lie more than a cent apart, so each one is already the double
// nearest to its own nearest cent. Below it, the number of cents fits a double exactly.
constexpr double kWholeCentsBelow = 0x1p46;

// The whole number of cents nearest to x, half-way cases away from zero, for |x| < 2^46.
// x × 100 is formed as p + e exactly (e by a fused multiply-add), so a product that
// floating point rounds onto, or off, a half cent is still decided by its exact value.
double nearestCents(double x) {
    const double p = x * 100.0;
    const double e = std::fma(x, 100.0, -p);
    const double k = std::round(p);
    const bool pRoundedAway = std::signbit(e) != std::signbit(p);
    if (std::fabs(p - k) == 0.5 && e != 0.0 && pRoundedAway) {
        return std::trunc(p);  // the exact product lies just short of the half cent
    }
    if (p == k && std::fabs(e) == 0.5 && !pRoundedAway) {
        return k + 2.0 * e;  // p is whole and the exact product is a half cent beyond it
    }
    return k;
}

// Writes the integer digits with at least three of them, grouped in threes by ",", from
// `out` on, and returns the end of what it wrote.
char* writeGrouped(char* out, std::string_view digits) {
    const std::size_t padding = digits.size() < 3 ? 3 - digits.size() : 0;
    const std::size_t total = digits.size() + padding;
    for (std::size_t i = 0; i < total; ++i) {
        if (i != 0 && (total - i) % 3 == 0) {
            *out++ = ',';
        }
        *out++ = i < padding ? '0' : digits[i - padding];
    }
    return out;
}

// The full-width digits U+FF10 to U+FF19, full stop U+FF0E and minus sign U+FF0D, which a
// Chinese input method types in its full-width mode, are the three UTF-8 bytes EF BC and one
// of these.
constexpr unsigned char kFullWidthLead0 = 0xEF;
constexpr unsigned char kFullWidthLead1 = 0xBC;
constexpr unsigned char kFullWidthMinus = 0x8D;
constexpr unsigned char kFullWidthStop = 0x8E;
constexpr unsigned char kFullWidthZero = 0x90;
constexpr unsigned char kFullWidthNine = 0x99;

// The ASCII counterpart of the full-width form at the start of `text`, or 0 if none starts
// there.
char asciiOfFullWidth(std::string_view text) {
    if (text.size() < 3 || static_cast<unsigned char>(text[0]) != kFullWidthLead0 ||
        static_cast<unsigned char>(text[1]) != kFullWidthLead1) {
        return 0;
    }
    const auto last = static_cast<unsigned char>(text[2]);
    if (last >= kFullWidthZero && last <= kFullWidthNine) {
        return static_cast<char>('0' + (last - kFullWidthZero));
    }
    return last == kFullWidthMinus ? '-' : last == kFullWidthStop ? '.' : 0;
}

// The end of the number at the start of `text`, read as ReadAmount reads it but with each
// digit, the point and the minus sign in either width; and whether a full-width one is there.
struct NumberSpan {
    std::size_t end = 0;
    bool fullWidth = false;
};
NumberSpan numberSpanOfEitherWidth(std::string_view text) {
    NumberSpan span;
    // Steps over one character that is `ascii`, or for which `accepts` holds, in ASCII or in
    // its full-width form.
    const auto step = [&](auto accepts) {
        if (span.end < text.size() && accepts(text[span.end])) {
            ++span.end;
            return true;
        }
        const char same = asciiOfFullWidth(text.substr(span.end));
        if (same != 0 && accepts(same)) {
            span.end += 3;
            span.fullWidth = true;
            return true;
        }
        return false;
    };
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    const auto sign = [](char ch) { return ch == '-' || ch == '+'; };
    const auto point = [](char ch) { return ch == '.'; };
    while (span.end < text.size() && blank(text[span.end])) {
        ++span.end;
    }
    step(sign);
    while (step(isDigit)) {
    }
    if (step(point)) {
        while (step(isDigit)) {
        }
    }
    return span;
}

// Where the number at the start of `text` is written, in part or whole, in the full-width
// digits, full stop or minus sign, that number written in ASCII into `ascii`, which `text`
// then views; otherwise `text` is left as it is and nothing is copied. Digits of other
// scripts are no digits here.
void readFullWidthAsAscii(std::string_view& text, std::string& ascii) {
    const NumberSpan span = numberSpanOfEitherWidth(text);
    if (!span.fullWidth) {
        return;
    }
    ascii.reserve(span.end);
    for (std::size_t pos = 0; pos < span.end;) {
        const char same = asciiOfFullWidth(text.substr(pos));
        ascii += same != 0 ? same : text[pos];
        pos += same != 0 ? 3 : 1;
    }
    text = ascii;
}

}  // namespace

Amount ReadAmount(std::string_view text) {
    std::string ascii;
    readFullWidthAsAscii(text, ascii);
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t numberStart = pos;
    bool nonZeroInteger = false;
    while (pos < text.size() && isDigit(text[pos])) {
        nonZeroInteger = nonZeroInteger || text[pos] != '0';
        ++pos;
    }
    std::size_t digitCount = pos - numberStart;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t decimalsStart = ++pos;
        while (pos < text.size() && isDigit(text[pos])) {
            ++pos;
        }
        digitCount += pos - decimalsStart;
    }
    if (digitCount == 0) {
        return 0.0;
    }
    // Only the plain decimal span found above is handed to the converter, so none of its
    // wider syntax (exponents, "inf", "nan", hexadecimal) can take effect.
    double value = 0.0;
    const std::string_view number = text.substr(numberStart, pos - numberStart);
    const auto [end, error] =
        fromChars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        value = nonZeroInteger ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

Amount RoundCents(Amount x) {
    if (!(std::fabs(x) < kWholeCentsBelow)) {
        return x;
    }
    return nearestCents(x) / 100.0;
}

std::string ShowAmount(Amount x) {
    if (!std::isfinite(x)) {
        return std::string(kOutOfRangeText);
    }
    // The integer digits go into `buffer`, the two decimals into `decimals`.
    char buffer[std::numeric_limits<double>::max_exponent10 + 32];
    char* integerEnd = buffer;
    char decimals[2];
    bool negative = false;
    if (std::fabs(x) < kWholeCentsBelow) {
        const double cents = nearestCents(x);
        negative = cents < 0.0;
        const auto whole = static_cast<std::uint64_t>(std::fabs(cents));
        integerEnd = std::to_chars(buffer, buffer + sizeof buffer, whole / 100).ptr;
        decimals[0] = static_cast<char>('0' + whole % 100 / 10);
        decimals[1] = static_cast<char>('0' + whole % 10);
    } else {
        // So large that x is its own nearest cent, with at most six binary places: its whole
        // part, its fraction and the fraction in cents are exact doubles, and the cents are
        // rounded half away from zero as below 2^46. The fraction is at most 63/64, so it
        // never rounds up to a whole yuan.
        negative = x < 0.0;
        const double whole = std::floor(std::fabs(x));
        const double cents = std::round((std::fabs(x) - whole) * 100.0);
        integerEnd = toCharsFixed(buffer, buffer + sizeof buffer, whole, 0).ptr;
        const auto twoDecimals = static_cast<int>(cents);
        decimals[0] = static_cast<char>('0' + twoDecimals / 10);
        decimals[1] = static_cast<char>('0' + twoDecimals % 10);
    }
    const std::string_view integerDigits(buffer, static_cast<std::size_t>(integerEnd - buffer));
    // The text's length is known before it is written, so it is written straight into a
    // string of that size: a typical amount then fits the string's own small buffer.
    const std::size_t integerWidth = integerDigits.size() < 3 ? 3 : integerDigits.size();
    std::string out((negative ? 1 : 0) + integerWidth + (integerWidth - 1) / 3 + 3, '\0');
    char* end = out.data();
    if (negative) {
        *end++ = '-';
    }
    end = writeGrouped(end, integerDigits);
    *end++ = '.';
    *end++ = decimals[0];
    *end = decimals[1];
    return out;
}

}  // namespace rules
