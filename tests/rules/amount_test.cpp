/*
 * Checks three functions against each other and against slower references: ReadAmount turns text
 * into a number, ShowAmount writes a number as text with grouping commas and two decimals, and
 * RoundCents rounds to whole cents. Named tables pin down single cases, including full-width input
 * and values that are not finite. Sweeps over many magnitudes then compare the rounding and the
 * shown text with a decimal expansion rounded digit by digit. The last test closes the circle by
 * reading shown text back and expecting the rounded amount.
 */
#include "rules/amount.h"

#include "rules/number_text.h"

#include <gtest/gtest.h>

#include "tests/rules/exact_whole_digits.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using rules::ReadAmount;
using rules::RoundCents;
using rules::ShowAmount;

constexpr double kInf = std::numeric_limits<double>::infinity();

// GoogleTest builds the test name from this, so names must be unique within one table and hold
// only letters, digits and underscores. It works for any case struct with a `name` member.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// `prefix`, then `count` times `digit`, then `suffix`: the long numbers a paste can bring.
std::string digits(std::string_view prefix, std::size_t count, char digit,
                   std::string_view suffix = {}) {
    std::string text(prefix);
    text.append(count, digit);
    text.append(suffix);
    return text;
}

struct ReadCase {
    const char* name;
    // Owned by the case, because some texts are built at run time by `digits` and a pointer into
    // such a temporary would dangle.
    std::string text;
    double amount;
};
// GoogleTest finds this by argument lookup and prints the case through it when a test fails, so it
// must stay in the namespace of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name << ": \"" << c.text << '"';
}

class ReadAmountTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadAmountTable, ReadsTheNumberAtTheStart) {
    const double read = ReadAmount(GetParam().text);
    EXPECT_FALSE(std::isnan(read));
    // Compares by value, so a result of -0.0 passes where 0.0 is expected, as for "-" alone.
    EXPECT_EQ(read, GetParam().amount);
}

// Reading stops at the first character that cannot continue the number: "1.2.3" gives 1.2 and
// "0x1A" gives the 0 before the x. With no digit at the start the result is 0. 400 nines exceed
// the largest double, about 1.8e308, and give infinity, while a 1 behind 400 zero decimals is
// below the smallest double and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadAmountTable,
    ::testing::Values(
        ReadCase{"empty", "", 0.0}, ReadCase{"letters", "abc", 0.0},
        ReadCase{"whole", "36000", 36000.0}, ReadCase{"decimals", "12.5", 12.5},
        ReadCase{"negative", "-5", -5.0}, ReadCase{"trailing_letters", "36000abc", 36000.0},
        ReadCase{"second_point_ends_it", "1.2.3", 1.2}, ReadCase{"leading_point", ".5", 0.5},
        ReadCase{"trailing_point", "5.", 5.0}, ReadCase{"point_alone", ".", 0.0},
        ReadCase{"minus_alone", "-", 0.0}, ReadCase{"minus_point", "-.", 0.0},
        ReadCase{"inf", "inf", 0.0}, ReadCase{"infinity", "infinity", 0.0},
        ReadCase{"nan", "nan", 0.0}, ReadCase{"negative_inf", "-inf", 0.0},
        ReadCase{"hex", "0x1A", 0.0}, ReadCase{"exponent_ignored", "1e5", 1.0},
        ReadCase{"grouping_ends_it", "1,080", 1.0},
        ReadCase{"leading_blanks", "  \t36000", 36000.0}, ReadCase{"plus", "+5", 5.0},
        ReadCase{"blank_after_sign", "- 5", 0.0}, ReadCase{"two_signs", "--5", 0.0},
        ReadCase{"decimal_comma_ends_it", "12,5", 12.0}, ReadCase{"nearest_double", "0.1", 0.1},
        ReadCase{"many_decimals", "1080.0000000000000000000000000001", 1080.0},
        ReadCase{"too_large", std::string(400, '9'), kInf},
        ReadCase{"too_large_negative", digits("-", 400, '9'), -kInf},
        ReadCase{"too_small", digits("0.", 400, '0', "1"), 0.0},
        ReadCase{"largest_double",
                 "179769313486231570814527423731704356798070567525844996598917476803157260780028538"
                 "760589558632766878171540458953514382464234321326889464182768467546703537516986049"
                 "910576551282076245490090389328944075868508455133942304583236903222948165808559332"
                 "123348274797826204144723168738177180919299881250404026184124858368",
                 std::numeric_limits<double>::max()}),
    caseName<ReadCase>);

// What a Chinese input method types in its full-width mode reads as the same number in ASCII,
// wherever it stands in the number; only the digits, the full stop and the minus sign are
// full-width forms of the number, and other scripts' digits are no digits.
INSTANTIATE_TEST_SUITE_P(
    FullWidth, ReadAmountTable,
    ::testing::Values(ReadCase{"digits", "３６０００", 36000.0},
                      ReadCase{"every_digit", "０１２３４５６７８９", 123456789.0},
                      ReadCase{"full_stop", "１２．５", 12.5}, ReadCase{"minus", "－５", -5.0},
                      ReadCase{"minus_point_decimals", "－．２５", -0.25},
                      ReadCase{"mixed_with_ascii", "3６0０0.5０", 36000.5},
                      ReadCase{"ascii_minus_full_width_digits", "-１０８０", -1080.0},
                      ReadCase{"after_leading_blanks", "  ３６０００", 36000.0},
                      ReadCase{"trailing_letters_ignored", "３６０００元", 36000.0},
                      ReadCase{"second_full_stop_ends_it", "１．２．３", 1.2},
                      ReadCase{"full_stop_alone", "．", 0.0}, ReadCase{"minus_alone", "－", 0.0},
                      ReadCase{"two_minus_signs", "－－５", 0.0},
                      ReadCase{"minus_after_digits", "５－３", 5.0},
                      ReadCase{"ideographic_full_stop_ends_it", "１２。５", 12.0},
                      ReadCase{"full_width_comma_ends_it", "１，０８０", 1.0},
                      ReadCase{"full_width_space_is_no_blank", "\u3000３６", 0.0},
                      ReadCase{"full_width_plus_is_no_sign", "＋５", 0.0},
                      ReadCase{"arabic_indic_digits", "\u0663\u0666", 0.0},
                      ReadCase{"devanagari_digits", "\u0969\u096C", 0.0},
                      ReadCase{"mathematical_digits", "\U0001D7D1", 0.0},
                      ReadCase{"cut_off_full_width_digit", "５\xEF\xBC", 5.0},
                      ReadCase{"neighbour_of_the_digits", "\uFF1A", 0.0},
                      ReadCase{"too_large", digits("", 400, '9') + "９", kInf}),
    caseName<ReadCase>);

TEST(ReadAmount, HandlesAMillionDigitsWithoutFailing) {
    EXPECT_EQ(ReadAmount(std::string(1'000'000, '7')), kInf);
    EXPECT_EQ(ReadAmount(digits("0.", 1'000'000, '0')), 0.0);
    // Length alone must not count as size: a million leading zeros leave 36000 as it is.
    EXPECT_EQ(ReadAmount(digits("", 1'000'000, '0', "36000")), 36000.0);
    // A full-width digit takes three bytes in UTF-8, so the fill by a single char in `digits`
    // cannot repeat it.
    std::string fullWidthZeros;
    for (int i = 0; i < 1'000'000; ++i) {
        fullWidthZeros += "０";
    }
    EXPECT_EQ(ReadAmount(fullWidthZeros + "３６０００"), 36000.0);
}

struct ShowCase {
    const char* name;
    double amount;
    const char* shown;
};
void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name << ": " << c.amount << " -> " << c.shown;
}

class ShowAmountTable : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowAmountTable, FollowsThePattern) {
    EXPECT_EQ(ShowAmount(GetParam().amount), GetParam().shown);
}

// The whole part is padded to three digits, and the minus goes when the cents round to zero:
// -0.004 shows "000.00", but -0.005 shows "-000.01". Fractions such as 0.125 are exact in binary
// and so are true half cents. Below 2^46, for example, 2^46 - 0.875 is 70368744177663.125, which
// goes away from zero to .13.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ShowAmountTable,
    ::testing::Values(
        ShowCase{"zero", 0.0, "000.00"}, ShowCase{"five", 5.0, "005.00"},
        ShowCase{"half", 0.5, "000.50"}, ShowCase{"thousands", 1080.0, "1,080.00"},
        ShowCase{"tens_of_thousands", 34920.0, "34,920.00"},
        ShowCase{"hundreds_of_thousands", 960000.0, "960,000.00"},
        ShowCase{"negative", -5.0, "-005.00"}, ShowCase{"negative_thousands", -1080.0, "-1,080.00"},
        ShowCase{"three_digits", 999.99, "999.99"}, ShowCase{"four_digits", 1000.0, "1,000.00"},
        ShowCase{"millions", 1234567.891, "1,234,567.89"},
        ShowCase{"negative_zero", -0.0, "000.00"},
        ShowCase{"negative_that_rounds_to_zero", -0.004, "000.00"},
        ShowCase{"negative_that_rounds_to_a_cent", -0.005, "-000.01"},
        ShowCase{"exact_half_cent_away_from_zero", 0.125, "000.13"},
        ShowCase{"below_half_cent", 1.005, "001.00"},  // the double is 1.00499999999999989...
        ShowCase{"largest_whole_cents", 70368744177663.99, "70,368,744,177,663.99"},
        ShowCase{"beyond_whole_cents", 0x1p46 + 0.015625, "70,368,744,177,664.02"},
        ShowCase{"half_cent_below_two_to_46", -(0x1p46 - 0.875), "-70,368,744,177,663.13"},
        ShowCase{"half_cent_at_two_to_46", -(0x1p46 + 0.125), "-70,368,744,177,664.13"},
        ShowCase{"half_cent_at_two_to_47", 0x1p47 + 0.625, "140,737,488,355,328.63"},
        ShowCase{"half_cent_at_two_to_49", 0x1p49 + 0.125, "562,949,953,421,312.13"},
        ShowCase{"huge", 1e20, "100,000,000,000,000,000,000.00"},
        ShowCase{"tiny", 5e-324, "000.00"}, ShowCase{"infinity", kInf, "超出范围"},
        ShowCase{"negative_infinity", -kInf, "超出范围"},
        ShowCase{"nan", std::nan(""), "超出范围"}),
    caseName<ShowCase>);

TEST(ShowAmount, ShowsTheLargestDoubleInFull) {
    const std::string shown = ShowAmount(std::numeric_limits<double>::max());
    EXPECT_EQ(shown.substr(0, 8), "179,769,");
    // The eleven characters are the last two groups with their commas, then the point and two
    // decimals.
    EXPECT_EQ(shown.substr(shown.size() - 11), ",858,368.00");
    EXPECT_EQ(ShowAmount(-std::numeric_limits<double>::max()).substr(0, 4), "-179");
}

// An independent reference for rounding to cents: the exact decimal expansion of x, rounded
// half away from zero at two places by hand, as plain text ("-1080.02").
std::string referenceCentsText(double x) {
    char buffer[2000];
    // A double never needs more than 1074 decimals, so 1100 keep the expansion exact and nothing
    // is rounded ahead of the steps below. With at most 309 whole digits and the point, the text
    // fits the buffer. Dropping the sign here makes rounding up mean away from zero.
    const auto end = rules::toCharsFixed(buffer, buffer + sizeof buffer, std::fabs(x), 1100).ptr;
    std::string digits(buffer, end);
    const std::size_t point = digits.find('.');
    // The digits are kept without the point so that a carry can run from the cents into the whole
    // part: 0.125 gives "012", then "013", then "0.13".
    std::string kept = digits.substr(0, point) + digits.substr(point + 1, 2);
    // The third decimal decides alone, since in an exact expansion a 5 there means at least half a
    // cent, whatever follows.
    if (digits[point + 3] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
            kept[static_cast<std::size_t>(i--)] = '0';
        }
        // All kept digits were nines, so the number grows by one place: 9.99609375 gives "999",
        // then "000", then "1000", and ends as "10.00".
        if (i < 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[static_cast<std::size_t>(i)];
        }
    }
    kept.insert(kept.end() - 2, '.');
    // A negative amount that rounds to zero loses its minus, as in the text of ShowAmount.
    return x < 0 && kept.find_first_not_of("0.") != std::string::npos ? "-" + kept : kept;
}

// The same, read back as the nearest double: what RoundCents must give.
double referenceRoundCents(double x) {
    const std::string text = referenceCentsText(x);
    double rounded = 0;
    rules::fromChars(text.data(), text.data() + text.size(), rounded);
    // The text of a negative amount may or may not carry a minus, so the sign is taken from x
    // instead.
    return x < 0 ? -std::fabs(rounded) : rounded;
}

TEST(RoundCents, NudgedHalfCentRoundsUpAndWholeTaxStays) {
    // The nudge lifts 0.015 over the half cent that its double just misses, yet is too small to
    // move 1080 to another cent.
    EXPECT_EQ(RoundCents(0.015 + rules::TaxNudge), 0.02);
    EXPECT_EQ(RoundCents(1080 + rules::TaxNudge), 1080.0);
    EXPECT_EQ(RoundCents(0.015), 0.01);  // the double 0.015 lies below the half cent
    EXPECT_EQ(RoundCents(0.125), 0.13);
    EXPECT_EQ(RoundCents(-0.125), -0.13);
    // Multiplying this by 100 would overflow to infinity, so the amount has to come back
    // untouched.
    EXPECT_EQ(RoundCents(1e308), 1e308);
    EXPECT_EQ(RoundCents(kInf), kInf);
    EXPECT_TRUE(std::isnan(RoundCents(std::nan(""))));
}

TEST(RoundCents, MatchesTheExactDecimalRoundingAtEveryMagnitude) {
    // The fixed seed repeats the same generator sequence on each run, so a failure can be found
    // again.
    std::mt19937_64 random(20201231);
    // Drawing the exponent evenly gives small and large amounts the same weight. The range runs
    // from 0.001 to about 3.2e16, past 2^53 where doubles have no fraction left.
    std::uniform_real_distribution<double> exponent(-3.0, 16.5);
    for (int i = 0; i < 200000; ++i) {
        const double x = std::pow(10.0, exponent(random)) * (i % 2 ? -1.0 : 1.0);
        // ASSERT ends the test at the first mismatch, and hexfloat prints the exact double, which
        // a short decimal would blur.
        ASSERT_EQ(RoundCents(x), referenceRoundCents(x)) << std::hexfloat << x;
    }
}

TEST(RoundCents, DecidesHalfCentsByTheExactValueNotTheRoundedProduct) {
    // Around each half cent, the doubles just below, at and above it; and the band from
    // 2^45 to 2^46 where x × 100 itself no longer holds every cent exactly.
    for (const double base : {0.005, 2.675, 1080.015, 12345678.125, 0x1p45 + 0.5, 0x1p46 - 0.5}) {
        // Starts eight doubles below the base and checks sixteen in a row, so the base is the
        // ninth. Near 2^45 neighbours lie 1/128 apart, and the walk there crosses several cents.
        double x = base;
        for (int step = 0; step < 8; ++step) {
            x = std::nextafter(x, -kInf);
        }
        for (int step = 0; step < 16; ++step, x = std::nextafter(x, kInf)) {
            ASSERT_EQ(RoundCents(x), referenceRoundCents(x)) << std::hexfloat << x;
            ASSERT_EQ(RoundCents(-x), referenceRoundCents(-x)) << std::hexfloat << -x;
        }
    }
}

TEST(ShowAmount, RoundsHalfCentsAwayFromZeroAtEveryMagnitude) {
    // Every double with a fraction in 64ths, on both sides of 2^46 where ShowAmount stops
    // counting in whole cents, up to 2^50 where the last half cents go.
    for (int exponent = 44; exponent <= 50; ++exponent) {
        for (int sixtyFourths = 0; sixtyFourths < 64; ++sixtyFourths) {
            // Up to the 2^46 row each 64th is a double of its own. Further up the sum rounds to
            // the nearest double there is, in steps of 1/4 at 2^50, so some amounts repeat.
            const double x = std::ldexp(1.0, exponent) + sixtyFourths / 64.0;
            for (const double amount : {x, -x}) {
                std::string shown = ShowAmount(amount);
                std::erase(shown, ',');
                // The reference does not pad to three whole digits, so this comparison holds only
                // for amounts of at least 100, as here.
                ASSERT_EQ(shown, referenceCentsText(amount)) << std::hexfloat << amount;
            }
        }
    }
}

TEST(ShowAmount, ShowsEveryDigitOfAHugeAmount) {
    // From 2^53 on every amount is whole: its text is all its exact digits and ".00".
    std::vector<double> amounts = {0x1p53, 0x1p64, 1e22, 1e23, std::numeric_limits<double>::max()};
    for (int power = 53; power <= 1023; power += 5) {
        // The double just below a power of two has all its significant bits set, as 2^53 - 1 does,
        // which leaves no run of zero bits to hide a lost digit.
        amounts.push_back(std::nextafter(std::ldexp(1.0, power), 0.0));
    }
    for (const double x : amounts) {
        for (const double amount : {x, -x}) {
            std::string shown = ShowAmount(amount);
            std::erase(shown, ',');
            ASSERT_EQ(shown, testing_reference::exactWholeDigits(amount) + ".00")
                << std::hexfloat << amount;
        }
    }
}

TEST(ShowAmount, ReadsBackAsTheAmountRoundedToCents) {
    std::mt19937_64 random(1080);
    std::uniform_real_distribution<double> exponent(-3.0, 15.0);
    for (int i = 0; i < 100000; ++i) {
        const double x = std::pow(10.0, exponent(random)) * (i % 3 ? 1.0 : -1.0);
        std::string shown = ShowAmount(x);
        // Without this, ReadAmount would stop at the first comma and read "1,080.00" as 1.
        std::erase(shown, ',');
        ASSERT_EQ(ReadAmount(shown), RoundCents(x)) << std::hexfloat << x << " " << shown;
    }
}

}  // namespace
