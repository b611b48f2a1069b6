#pragma once

#include <charconv>

namespace rules {

// Numbers to and from their decimal texts with the same bytes on every build (Linux, Windows,
// the browser) and under every locale. Each function does exactly what the standard's
// floating-point std::from_chars or std::to_chars with the same arguments does, which not
// every standard library offers; this one path is used everywhere, so the amounts a box
// reads and the texts it shows cannot differ between the calculator's windows.

// Reads the number at the start of [first, last) as std::from_chars does in `format`
// (fixed, scientific or general; not hex): no leading blanks and no "+"; "inf", "infinity"
// and "nan" in any case; the longest match is taken. A number beyond the range of the type,
// or one that is not zero but rounds to zero, gives std::errc::result_out_of_range and
// leaves `value` as it was; a subnormal result is no error.
std::from_chars_result fromChars(const char* first, const char* last, double& value,
                                 std::chars_format format = std::chars_format::general);
std::from_chars_result fromChars(const char* first, const char* last, float& value,
                                 std::chars_format format = std::chars_format::general);

// The shortest text that reads back as `value` (the nearest such text where there are
// several), in fixed or exponent form, whichever has fewer characters, fixed on a tie: a
// whole number in fixed form is written with all the digits of its exact value. "inf",
// "-inf", "nan" and "-nan" for what is not a finite number. As std::to_chars(first, last,
// value); std::errc::value_too_large with `last` when the text does not fit.
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toChars(char* first, char* last, float value);

// `value` in fixed form with `precision` (0 or more) decimals, correctly rounded from its
// exact value, as std::to_chars(first, last, value, std::chars_format::fixed, precision).
std::to_chars_result toCharsFixed(char* first, char* last, double value, int precision);

}  // namespace rules
