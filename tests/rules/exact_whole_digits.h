#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace testing_reference {

// The exact decimal digits of a whole number held by a double, with a "-" where its sign bit
// is set, worked out the slow and plain way: the 53-bit integer m of x = m × 2^e in decimal,
// then multiplied by 2^e digit by digit, up to 16 bits at a time (or halved, for the whole
// numbers below 2^52, whose m ends in binary zeros). Shares nothing with the program's own
// conversions.
inline std::string exactWholeDigits(double x) {
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(x), &exponent);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int shift = exponent - 53;
    for (; shift < 0; ++shift) {
        mantissa /= 2;  // exact: x is whole
    }
    std::string reversed;  // the least significant digit first
    do {
        reversed += static_cast<char>('0' + mantissa % 10);
        mantissa /= 10;
    } while (mantissa != 0);
    for (; shift > 0; shift -= 16) {
        const int bits = shift < 16 ? shift : 16;
        std::uint32_t carry = 0;
        for (char& digit : reversed) {
            const std::uint32_t product = (static_cast<std::uint32_t>(digit - '0') << bits) + carry;
            digit = static_cast<char>('0' + product % 10);
            carry = product / 10;
        }
        for (; carry != 0; carry /= 10) {
            reversed += static_cast<char>('0' + carry % 10);
        }
    }
    return (std::signbit(x) ? "-" : "") + std::string(reversed.rbegin(), reversed.rend());
}

}  // namespace testing_reference
