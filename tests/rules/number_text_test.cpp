#include "rules/number_text.h"

#include <gtest/gtest.h>

#include "tests/rules/exact_whole_digits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// The conversions must give the bytes that libstdc++'s floating-point std::to_chars and
// std::from_chars give. Where the standard library has them (the Linux and Windows builds),
// every sweep below is compared with them value by value; every build, the browser's
// included, also checks a digest of each sweep's texts against the one recorded here, so a
// build without them is held to the same bytes.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define WAGE_TAX_HAVE_FLOAT_CHARCONV 1
#else
#define WAGE_TAX_HAVE_FLOAT_CHARCONV 0
#endif

namespace {

using rules::fromChars;
using rules::toChars;
using rules::toCharsFixed;

constexpr double kInf = std::numeric_limits<double>::infinity();

// std::bit_cast, which not every standard library has yet.
template <typename To, typename From>
To bitCast(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// FNV-1a over everything a sweep gives, in order.
class Digest {
public:
    void add(std::string_view bytes) {
        for (const char ch : bytes) {
            m_hash = (m_hash ^ static_cast<unsigned char>(ch)) * 0x100000001b3u;
        }
        m_hash = (m_hash ^ 0xffu) * 0x100000001b3u;  // the end of one entry
    }
    std::uint64_t value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xcbf29ce484222325u;
};

// The sweeps' values: a fixed seed and the raw engine, whose output the standard fixes bit
// for bit (the distributions are each library's own), so that every build sees the same.
class Values {
public:
    std::uint64_t bits() { return m_random(); }
    std::uint64_t below(std::uint64_t bound) { return m_random() % bound; }
    double anyDouble() { return bitCast<double>(bits()); }
    float anyFloat() { return bitCast<float>(static_cast<std::uint32_t>(bits() >> 32)); }
    // A decimal text of up to 20 digits with a point somewhere and an exponent or none.
    std::string numberText() {
        std::string text = below(4) == 0 ? "-" : "";
        const std::uint64_t digits = 1 + below(20);
        const std::uint64_t point = below(digits + 2);
        for (std::uint64_t i = 0; i < digits; ++i) {
            if (i == point) {
                text += '.';
            }
            text += static_cast<char>('0' + (below(3) == 0 ? 0 : below(10)));
        }
        if (below(2) == 0) {
            text += below(2) == 0 ? 'e' : 'E';
            text += below(3) == 0 ? "-" : below(2) == 0 ? "+" : "";
            text += std::to_string(below(3) == 0 ? below(400) : below(40));
        }
        return text;
    }
    // Up to 12 characters from those a number, a spelled-out value or a near miss is made of.
    std::string anyText() {
        static constexpr std::string_view kAlphabet = "0123456789..--+eEinfINFtyaAN()x _";
        std::string text;
        for (std::uint64_t length = below(13); length > 0; --length) {
            text += kAlphabet[below(kAlphabet.size())];
        }
        return text;
    }

private:
    std::mt19937_64 m_random{20261222};
};

// ---------------------------------------------------------------------------------------
// Known texts: each also checked on every build by itself, so that a failure names the value.

template <typename Float>
std::string shortest(Float value) {
    char buffer[64];
    return {buffer, toChars(buffer, buffer + sizeof buffer, value).ptr};
}

struct ShortestCase {
    const char* name;
    double value;
    const char* text;
};
void PrintTo(const ShortestCase& c, std::ostream* os) {
    *os << c.name << " -> " << c.text;
}

class ShortestText : public ::testing::TestWithParam<ShortestCase> {};

TEST_P(ShortestText, IsTheShorterOfTheFixedAndExponentForms) {
    EXPECT_EQ(shortest(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Doubles, ShortestText,
    ::testing::Values(
        ShortestCase{"zero", 0.0, "0"}, ShortestCase{"negative_zero", -0.0, "-0"},
        ShortestCase{"whole", 1080.0, "1080"}, ShortestCase{"cents", 34920.01, "34920.01"},
        ShortestCase{"tenth", 0.1, "0.1"}, ShortestCase{"negative", -1.5, "-1.5"},
        ShortestCase{"thousandth_fixed_on_a_tie", 0.001, "0.001"},
        ShortestCase{"ten_thousandth_shorter_with_exponent", 0.0001, "1e-04"},
        ShortestCase{"six_digit_whole", 123456.0, "123456"},
        ShortestCase{"round_power_of_ten", 1e15, "1e+15"},
        ShortestCase{"whole_beyond_2_to_53_in_full", 123456789012345680000.0,
                     "123456789012345683968"},
        ShortestCase{"2_to_70_in_full_on_a_tie", 0x1p70, "1180591620717411303424"},
        ShortestCase{"large_with_exponent", 1e23, "1e+23"},
        ShortestCase{"three_digit_exponent", 1.5e300, "1.5e+300"},
        ShortestCase{"largest", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        ShortestCase{"smallest_subnormal", 5e-324, "5e-324"},
        ShortestCase{"seventeen_digits", 0.30000000000000004, "0.30000000000000004"},
        ShortestCase{"infinity", kInf, "inf"}, ShortestCase{"negative_infinity", -kInf, "-inf"},
        ShortestCase{"nan", std::numeric_limits<double>::quiet_NaN(), "nan"},
        ShortestCase{"negative_nan", -std::numeric_limits<double>::quiet_NaN(), "-nan"}),
    caseName<ShortestCase>);

TEST(ShortestText, OfAFloatHasTheFloatsOwnDigits) {
    EXPECT_EQ(shortest(0.1f), "0.1");
    EXPECT_EQ(shortest(2880.5f), "2880.5");
    EXPECT_EQ(shortest(16777216.0f), "16777216");
    EXPECT_EQ(shortest(std::numeric_limits<float>::max()), "3.4028235e+38");
    EXPECT_EQ(shortest(std::numeric_limits<float>::denorm_min()), "1e-45");
    EXPECT_EQ(shortest(-0x1p100f), "-1.2676506e+30");
}

TEST(ShortestText, ReportsATooSmallBufferAndWritesNothingPastIt) {
    char buffer[8] = "xxxxxxx";
    const auto [end, error] = toChars(buffer, buffer + 4, 1080.25);
    EXPECT_EQ(error, std::errc::value_too_large);
    EXPECT_EQ(end, buffer + 4);
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(toChars(buffer, buffer + 4, 1080.0).ec, std::errc{});
}

TEST(FixedText, ShowsTheExactValueToTheGivenDecimals) {
    char buffer[1500];
    const auto text = [&buffer](double value, int precision) {
        return std::string(buffer,
                           toCharsFixed(buffer, buffer + sizeof buffer, value, precision).ptr);
    };
    EXPECT_EQ(text(0x1p46, 0), "70368744177664");
    EXPECT_EQ(text(1e23, 0), "99999999999999991611392");
    EXPECT_EQ(text(0.125, 2), "0.12");  // a tie goes to the even digit
    EXPECT_EQ(text(0.375, 2), "0.38");
    EXPECT_EQ(text(1.005, 2), "1.00");  // the double lies below 1.005
    EXPECT_EQ(text(-2.5, 0), "-2");
    EXPECT_EQ(text(0.1, 30), "0.100000000000000005551115123126");
    EXPECT_EQ(text(5e-324, 1074).substr(0, 12), "0.0000000000");
    EXPECT_EQ(text(5e-324, 1074).back(), '5');
    const std::string largest = text(std::numeric_limits<double>::max(), 0);
    EXPECT_EQ(largest.size(), 309u);
    EXPECT_EQ(largest.substr(0, 6), "179769");
    EXPECT_EQ(largest.substr(303), "858368");
    EXPECT_EQ(toCharsFixed(buffer, buffer + 10, 0x1p46, 0).ec, std::errc::value_too_large);
}

// Whole numbers, whose fixed form is their exact integer digits: held to a plain reference
// that doubles digit strings, at the places where a routine of whole digits can go wrong
// (where it changes method at 2^64, limbs with zeros inside, the top of the range) and across
// the whole range.

std::string fixedText(double value, int precision) {
    static char buffer[1500];
    return {buffer, toCharsFixed(buffer, buffer + sizeof buffer, value, precision).ptr};
}

void expectExactWholeDigits(double value) {
    const std::string digits = testing_reference::exactWholeDigits(value);
    EXPECT_EQ(fixedText(value, 0), digits) << std::hexfloat << value;
    EXPECT_EQ(fixedText(value, 2), digits + ".00") << std::hexfloat << value;
}

struct WholeCase {
    const char* name;
    double value;
};
void PrintTo(const WholeCase& c, std::ostream* os) {
    *os << c.name << ": " << std::hexfloat << c.value;
}

class WholeNumberText : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberText, HasTheExactDigits) {
    expectExactWholeDigits(GetParam().value);
    const double value = GetParam().value;
    EXPECT_EQ(fixedText(value, 40),
              testing_reference::exactWholeDigits(value) + "." + std::string(40, '0'));
}

INSTANTIATE_TEST_SUITE_P(
    HardCases, WholeNumberText,
    ::testing::Values(
        WholeCase{"zero", 0.0}, WholeCase{"negative_zero", -0.0}, WholeCase{"one", 1.0},
        WholeCase{"below_2_to_53", 0x1p53 - 1}, WholeCase{"2_to_53", 0x1p53},
        WholeCase{"above_2_to_53", 0x1p53 + 2}, WholeCase{"2_to_63", 0x1p63},
        WholeCase{"largest_below_2_to_64", 0x1.fffffffffffffp63}, WholeCase{"2_to_64", 0x1p64},
        WholeCase{"above_2_to_64", 0x1.0000000000001p64}, WholeCase{"negative_2_to_64", -0x1p64},
        WholeCase{"shifted_by_one_step", 0x1.fffffffffffffp84},
        WholeCase{"shifted_by_two_steps", 0x1.fffffffffffffp116},
        WholeCase{"largest_exact_power_of_ten", 1e22},
        WholeCase{"zeros_inside_limbs", 1e22 + 0x1p22}, WholeCase{"below_1e23", 1e23},
        WholeCase{"below_1e300", 0x1.7e43c8800759bp+996}, WholeCase{"2_to_1023", 0x1p1023},
        WholeCase{"below_the_largest", 0x1.ffffffffffffep1023},
        WholeCase{"largest", std::numeric_limits<double>::max()},
        WholeCase{"negative_largest", -std::numeric_limits<double>::max()}),
    caseName<WholeCase>);

TEST(WholeNumberText, MatchesTheReferenceAcrossTheRange) {
    // Every power of two and the powers of ten from 1e15, each with its whole neighbours.
    std::vector<double> values;
    const auto addWithNeighbours = [&values](double centre) {
        for (const double value :
             {std::nextafter(centre, 0.0), centre, std::nextafter(centre, kInf)}) {
            values.push_back(std::trunc(value) == value ? value : centre);
        }
    };
    for (int power = 0; power <= 1023; ++power) {
        addWithNeighbours(std::ldexp(1.0, power));
    }
    for (int power = 15; power <= 308; ++power) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", power);
        double ten = 0;
        fromChars(text, text + std::strlen(text), ten);
        addWithNeighbours(ten);
    }
    // Random doubles from 2^52 up, of either sign: every one of them is whole.
    Values random;
    for (int i = 0; i < 3'000; ++i) {
        const std::uint64_t bits = random.bits();
        const std::uint64_t biasedExponent = 1075 + random.below(2047 - 1075);
        values.push_back(bitCast<double>((bits & 0x800fffffffffffffu) | biasedExponent << 52));
    }
    for (const double value : values) {
        expectExactWholeDigits(value);
        expectExactWholeDigits(-value);
        if (::testing::Test::HasFailure()) {
            return;  // one value's failures are enough to see what went wrong
        }
    }
}

// ---------------------------------------------------------------------------------------
// Reading.

struct ReadCase {
    const char* name;
    const char* text;
    std::chars_format format;
    std::errc error;
    int used;      // characters taken
    double value;  // what is read; 42 where the value is left as it was
};
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name << ": \"" << c.text << '"';
}

class ReadNumber : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumber, TakesTheLongestMatchAsTheStandardDoes) {
    const ReadCase& c = GetParam();
    double value = 42;
    const char* last = c.text + std::strlen(c.text);
    const auto [end, error] = fromChars(c.text, last, value, c.format);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(end - c.text, c.used);
    EXPECT_EQ(bitCast<std::uint64_t>(value), bitCast<std::uint64_t>(c.value));
}

constexpr auto kGeneral = std::chars_format::general;
constexpr auto kFixed = std::chars_format::fixed;
constexpr auto kScientific = std::chars_format::scientific;
constexpr std::errc kOk{};
constexpr std::errc kOutOfRange = std::errc::result_out_of_range;
constexpr std::errc kInvalid = std::errc::invalid_argument;

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumber,
    ::testing::Values(
        ReadCase{"whole", "36000", kFixed, kOk, 5, 36000.0},
        ReadCase{"decimals_then_letters", "12.5abc", kFixed, kOk, 4, 12.5},
        ReadCase{"leading_point", ".5", kFixed, kOk, 2, 0.5},
        ReadCase{"trailing_point", "5.", kFixed, kOk, 2, 5.0},
        ReadCase{"negative_zero", "-0", kFixed, kOk, 2, -0.0},
        ReadCase{"exponent_not_taken_when_fixed", "1e5", kFixed, kOk, 1, 1.0},
        ReadCase{"exponent_taken", "1e5", kGeneral, kOk, 3, 1e5},
        ReadCase{"exponent_required", "15", kScientific, kInvalid, 0, 42.0},
        ReadCase{"bare_e_left", "1e", kGeneral, kOk, 1, 1.0},
        ReadCase{"hex_prefix_left", "0x1A", kGeneral, kOk, 1, 0.0},
        ReadCase{"plus_refused", "+1", kGeneral, kInvalid, 0, 42.0},
        ReadCase{"blank_refused", " 1", kGeneral, kInvalid, 0, 42.0},
        ReadCase{"empty", "", kGeneral, kInvalid, 0, 42.0},
        ReadCase{"minus_alone", "-", kGeneral, kInvalid, 0, 42.0},
        ReadCase{"point_alone", ".", kGeneral, kInvalid, 0, 42.0},
        ReadCase{"infinity", "-Infinity", kFixed, kOk, 9, -kInf},
        ReadCase{"inf_then_letters", "infinite", kGeneral, kOk, 3, kInf},
        ReadCase{"too_large", "1e400", kGeneral, kOutOfRange, 5, 42.0},
        ReadCase{"too_large_digits",
                 "2000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "0000000000000000000000000000000000000000000000000000000000000000000000000",
                 kFixed, kOutOfRange, 310, 42.0},
        ReadCase{"too_small", "2e-324", kGeneral, kOutOfRange, 6, 42.0},
        ReadCase{"zero_with_a_huge_exponent", "0e-999", kGeneral, kOk, 6, 0.0},
        ReadCase{"subnormal", "3e-324", kGeneral, kOk, 6, 5e-324},
        ReadCase{"half_way_to_even", "9007199254740993", kFixed, kOk, 16, 9007199254740992.0}),
    caseName<ReadCase>);

TEST(ReadNumber, NanIsReadWithItsSign) {
    const char text[] = "-nan(ind)x";
    double value = 0;
    const auto [end, error] = fromChars(text, text + sizeof text - 1, value);
    EXPECT_EQ(error, std::errc{});
    EXPECT_EQ(end, text + 9);
    EXPECT_TRUE(std::isnan(value));
    EXPECT_TRUE(std::signbit(value));
}

TEST(ReadNumber, AFloatIsRoundedOnceToAFloat) {
    float value = 0;
    const char text[] = "16777217";  // half-way between two floats: to the even one
    EXPECT_EQ(fromChars(text, text + 8, value).ec, std::errc{});
    EXPECT_EQ(value, 16777216.0f);
    const char huge[] = "1e39";
    EXPECT_EQ(fromChars(huge, huge + 4, value).ec, std::errc::result_out_of_range);
    EXPECT_EQ(value, 16777216.0f);
}

// ---------------------------------------------------------------------------------------
// The sweeps: many values each, compared with the standard library where it has the
// conversions, and checked against the recorded digest everywhere.

// Takes one result's bytes, and the standard library's for the same arguments (empty where
// it has none).
using Compare = std::function<void(std::string_view ours, std::string_view standard)>;

struct Sweep {
    const char* name;
    std::function<void(Values&, const Compare&)> run;
    std::uint64_t digest;  // of every result's bytes, in order
};
void PrintTo(const Sweep& s, std::ostream* os) {
    *os << s.name;
}

template <typename Float>
void shortestOf(Float value, const Compare& compare) {
    char ours[64];
    const char* const end = toChars(ours, ours + sizeof ours, value).ptr;
    std::string_view standard;
#if WAGE_TAX_HAVE_FLOAT_CHARCONV
    char theirs[64];
    standard = {theirs, static_cast<std::size_t>(
                            std::to_chars(theirs, theirs + sizeof theirs, value).ptr - theirs)};
#endif
    compare({ours, static_cast<std::size_t>(end - ours)}, standard);
}

void fixedOf(double value, int precision, const Compare& compare) {
    static char ours[1500];
    const char* const end = toCharsFixed(ours, ours + sizeof ours, value, precision).ptr;
    std::string_view standard;
#if WAGE_TAX_HAVE_FLOAT_CHARCONV
    static char theirs[1500];
    const char* const theirEnd =
        std::to_chars(theirs, theirs + sizeof theirs, value, std::chars_format::fixed, precision)
            .ptr;
    standard = {theirs, static_cast<std::size_t>(theirEnd - theirs)};
#endif
    compare({ours, static_cast<std::size_t>(end - ours)}, standard);
}

// A reading as bytes: the error, the characters taken and the value's bits (the sentinel 42
// when the value is left as it was; of a NaN, only its sign).
template <typename Float>
std::string reading(const char* first, const char* last, Float value, std::from_chars_result r) {
    if (std::isnan(value)) {
        value = std::copysign(std::numeric_limits<Float>::quiet_NaN(), value);  // its sign only
    }
    // The errors by name: their numbers are each C library's own.
    const char* const error = r.ec == std::errc{}                      ? "ok"
                              : r.ec == std::errc::result_out_of_range ? "range"
                                                                       : "invalid";
    std::string bytes = std::string(error) + ' ' + std::to_string(r.ptr - first) + ' ' +
                        std::to_string(last - first) + ' ';
    if constexpr (sizeof(Float) == 8) {
        bytes += std::to_string(bitCast<std::uint64_t>(value));
    } else {
        bytes += std::to_string(bitCast<std::uint32_t>(value));
    }
    return bytes;
}

template <typename Float>
void readOf(const std::string& text, std::chars_format format, const Compare& compare) {
    const char* const first = text.data();
    const char* const last = first + text.size();
    Float ours = 42;
    const auto result = fromChars(first, last, ours, format);
    std::string standard;
#if WAGE_TAX_HAVE_FLOAT_CHARCONV
    Float theirs = 42;
    const auto theirResult = std::from_chars(first, last, theirs, format);
    standard = reading(first, last, theirs, theirResult);
#endif
    compare(reading(first, last, ours, result), standard);
}

// Doubles at the edges: around every power of ten and of two, the extremes and the specials.
std::vector<double> edgeDoubles() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  kInf,
                                  -kInf,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::nextafter(std::numeric_limits<double>::min(), 0.0)};
    const auto around = [&values](double centre, int steps) {
        double below = centre;
        double above = centre;
        values.push_back(centre);
        for (int i = 0; i < steps; ++i) {
            values.push_back(below = std::nextafter(below, 0.0));
            values.push_back(above = std::nextafter(above, kInf));
        }
    };
    for (int power = -323; power <= 308; ++power) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", power);
        double ten = 0;
        fromChars(text, text + std::strlen(text), ten);
        around(ten, 4);
    }
    for (int power = -1074; power <= 1023; ++power) {
        around(std::ldexp(1.0, power), 1);
    }
    return values;
}

// The edge doubles and their negatives, shortest.
void shortestEdges(Values&, const Compare& record) {
    for (const double value : edgeDoubles()) {
        shortestOf(value, record);
        shortestOf(-value, record);
    }
}

// Doubles of any bits, shortest: every sign and exponent, subnormals, infinities and NaNs.
void shortestAnyDouble(Values& values, const Compare& record) {
    for (int i = 0; i < 1'000'000; ++i) {
        shortestOf(values.anyDouble(), record);
    }
}

// Whole numbers up to 2^82 (53-bit integers moved up to 29 places), shortest: where
// the fixed form and the exponent form are near in length.
void shortestWholeNumbersBeyond2To50(Values& values, const Compare& record) {
    for (int i = 0; i < 300'000; ++i) {
        const auto mantissa = static_cast<double>(values.bits() >> 11);
        shortestOf(std::ldexp(mantissa, static_cast<int>(values.below(30))), record);
    }
}

// Whole cents of up to 50 bits as yuan, shortest: the amounts the window shows.
void shortestCents(Values& values, const Compare& record) {
    for (int i = 0; i < 300'000; ++i) {
        const auto cents = values.below(std::uint64_t{1} << (1 + values.below(50)));
        shortestOf(static_cast<double>(cents) / 100.0, record);
    }
}

// The doubles that short decimal texts read as, shortest.
void shortestShortDecimals(Values& values, const Compare& record) {
    for (int i = 0; i < 300'000; ++i) {
        const std::string text = values.numberText();
        double value = 0;
        fromChars(text.data(), text.data() + text.size(), value);
        shortestOf(value, record);
    }
}

// Floats, shortest: the edge doubles made floats, then floats of any bits.
void shortestFloats(Values& values, const Compare& record) {
    for (const double value : edgeDoubles()) {
        shortestOf(static_cast<float>(value), record);
    }
    for (int i = 0; i < 1'000'000; ++i) {
        shortestOf(values.anyFloat(), record);
    }
}

// Whole numbers in fixed form: the edge doubles' whole parts, then those of any doubles.
void fixedWholeParts(Values& values, const Compare& record) {
    for (const double value : edgeDoubles()) {
        fixedOf(std::floor(std::fabs(value)), 0, record);
    }
    for (int i = 0; i < 100'000; ++i) {
        fixedOf(std::floor(std::fabs(values.anyDouble())), 0, record);
    }
}

// Any doubles in fixed form to up to 1,099 decimals, every digit exact; then thousandths
// to two decimals, a tenth of which lie on a decimal tie.
void fixedExactExpansions(Values& values, const Compare& record) {
    for (int i = 0; i < 3'000; ++i) {
        const double value = values.anyDouble();
        fixedOf(value, static_cast<int>(values.below(1100)), record);
    }
    for (int i = 0; i < 100'000; ++i) {
        const auto cents = values.below(std::uint64_t{1} << (1 + values.below(55)));
        fixedOf(static_cast<double>(cents) / 1000.0, 2, record);
    }
}

// Decimal texts read as a double in each format, and as a float.
void readNumberTexts(Values& values, const Compare& record) {
    for (int i = 0; i < 300'000; ++i) {
        const std::string text = values.numberText();
        for (const auto format : {kGeneral, kFixed, kScientific}) {
            readOf<double>(text, format, record);
        }
        readOf<float>(text, kGeneral, record);
    }
}

// Near misses: any mix of the characters numbers are made of, read in each format as a
// double and as a float.
void readAnyTexts(Values& values, const Compare& record) {
    for (int i = 0; i < 300'000; ++i) {
        const std::string text = values.anyText();
        for (const auto format : {kGeneral, kFixed, kScientific}) {
            readOf<double>(text, format, record);
            readOf<float>(text, format, record);
        }
    }
}

// Texts of up to 1,600 digits, after a point or not and with an exponent or not, where
// reading must look past the first 19 digits.
void readLongTexts(Values& values, const Compare& record) {
    for (int i = 0; i < 2'000; ++i) {
        std::string text = values.below(2) == 0 ? "0." : "";
        text.append(values.below(3) == 0 ? values.below(400) : 0, '0');
        for (std::uint64_t digits = 1 + values.below(1200); digits > 0; --digits) {
            text += static_cast<char>('0' + values.below(10));
        }
        if (values.below(2) == 0) {
            text += "e-" + std::to_string(values.below(700));
        }
        readOf<double>(text, kGeneral, record);
        readOf<float>(text, kGeneral, record);
    }
}

// Each sweep by name, with the digest of its results' bytes that every build must give.
const std::vector<Sweep>& sweeps() {
    static const std::vector<Sweep> all = {
        {"shortest_edges", shortestEdges, 0xf935c2a93b0b681bu},
        {"shortest_any_double", shortestAnyDouble, 0xf0489d375ff447b1u},
        {"shortest_whole_numbers_beyond_2_to_50", shortestWholeNumbersBeyond2To50,
         0x624269edcd86d176u},
        {"shortest_cents", shortestCents, 0x625ef45ec00ec0c1u},
        {"shortest_short_decimals", shortestShortDecimals, 0xa428849d0ab89bfbu},
        {"shortest_floats", shortestFloats, 0x210f900b91c8e06au},
        {"fixed_whole_parts", fixedWholeParts, 0x52499797e615043au},
        {"fixed_exact_expansions", fixedExactExpansions, 0x3b2c04ef49705434u},
        {"read_number_texts", readNumberTexts, 0xe3cf78b0367e0c66u},
        {"read_any_texts", readAnyTexts, 0xad3479df0d108037u},
        {"read_long_texts", readLongTexts, 0x8f121e7e59780113u},
    };
    return all;
}

class NumberTextSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(NumberTextSweep, GivesTheRecordedBytesOnEveryBuild) {
    Values values;
    Digest digest;
    GetParam().run(values,
                   [&digest](std::string_view ours, std::string_view) { digest.add(ours); });
    EXPECT_EQ(digest.value(), GetParam().digest) << std::hex << "0x" << digest.value();
}

TEST_P(NumberTextSweep, MatchesTheStandardLibrary) {
    if (!WAGE_TAX_HAVE_FLOAT_CHARCONV) {
        GTEST_SKIP() << "this standard library has no floating-point std::to_chars";
    }
    Values values;
    int mismatches = 0;
    GetParam().run(values, [&mismatches](std::string_view ours, std::string_view standard) {
        if (ours != standard && ++mismatches <= 10) {
            ADD_FAILURE() << "ours \"" << ours.substr(0, 200) << "\", the standard's \""
                          << standard.substr(0, 200) << "\" (" << ours.size() << " and "
                          << standard.size() << " bytes)";
        }
    });
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, NumberTextSweep, ::testing::ValuesIn(sweeps()), caseName<Sweep>);

}  // namespace
