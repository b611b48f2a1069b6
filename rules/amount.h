#pragma once

#include <string>
#include <string_view>

namespace rules {

// A number of yuan, always annual. Every step of the tax rules is done in double precision.
using Amount = double;

// Shown in a result box in place of an amount: the single character "0", which is not the
// same text as ShowAmount(0).
inline constexpr std::string_view ZeroText = "0";

// Shown in both result boxes when an amount read or worked out is beyond the range of a
// double, so that a huge paste never shows a stale or garbled figure.
inline constexpr std::string_view kOutOfRangeText = "超出范围";

// Added to a tax before it is rounded to cents, so that a tax on a half cent, or one that
// floating point puts a hair below it, rounds up.
inline constexpr Amount TaxNudge = 0.0000001;

// The number written at the start of a box's text. Leading blanks (spaces and tabs) are
// skipped, then an optional "-" or "+", ASCII digits with an optional "." and decimals
// (".5" and "5." are numbers too); whatever follows is ignored. The full-width digits, full
// stop and minus sign that a Chinese input method types in its full-width mode ("３６０００")
// read as their ASCII counterparts; the digits of other scripts are no digits. A text that does
// not begin with such a number reads as 0, so "inf", "nan" and "abc" read as 0 and "0x1A" as 0.
// A number too large for a double reads as an infinity of its sign; one too small, as 0.
// Never NaN, never an error.
Amount ReadAmount(std::string_view text);

// The double nearest to the multiple of 0.01 nearest to x, worked out from the exact value
// of x (not from x × 100 rounded). A value exactly half-way between two cents rounds away
// from zero. Infinities and NaN come back as they are.
Amount RoundCents(Amount x);

// x under the pattern "#,000.00": a "-" for a negative amount, at least three integer digits
// grouped in threes with ",", then "." and exactly two decimals, whatever the user's locale.
// The decimals are rounded as RoundCents rounds, half cents away from zero at every
// magnitude, so a negative amount that rounds to zero shows as "000.00" without a sign.
// An infinity or NaN shows as kOutOfRangeText.
std::string ShowAmount(Amount x);

}  // namespace rules
