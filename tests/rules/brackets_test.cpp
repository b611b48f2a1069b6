#include "rules/brackets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using rules::BracketTable;
using rules::kLimitedRows;
using rules::TaxDue;

double tax(double c) {
    return TaxDue(c).value();
}

TEST(TaxDue, OwesNothingOnNoIncomeAndNeverANegativeTax) {
    EXPECT_EQ(tax(0), 0.0);
    EXPECT_EQ(tax(-60000), 0.0);
    EXPECT_EQ(tax(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(tax(0.01), 0.01 * 0.03);
}

TEST(TaxDue, HasNoTaxOnlyForNaN) {
    EXPECT_FALSE(TaxDue(std::nan("")).has_value());
    EXPECT_EQ(tax(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
}

struct LimitCase {
    const char* name;
    double c;
    double tax;
};
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name << ": " << c.c;
}

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class TaxDueAtLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TaxDueAtLimits, EachLimitBelongsToItsOwnRow) {
    EXPECT_DOUBLE_EQ(tax(GetParam().c), GetParam().tax);
}

// The tax at, a cent below and a cent above each upper limit, by hand from the table.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Limits, TaxDueAtLimits, ::testing::Values(
    //        name            taxable income  tax
    LimitCase{"row1_below",       35999.99,    1079.9997},
    LimitCase{"row1_at",          36000,       1080},
    LimitCase{"row2_above",       36000.01,    1080.001},
    LimitCase{"row2_below",      143999.99,   11879.999},
    LimitCase{"row2_at",         144000,      11880},
    LimitCase{"row3_above",      144000.01,   11880.002},
    LimitCase{"row3_below",      299999.99,   43079.998},
    LimitCase{"row3_at",         300000,      43080},
    LimitCase{"row4_above",      300000.01,   43080.0025},
    LimitCase{"row4_below",      419999.99,   73079.9975},
    LimitCase{"row4_at",         420000,      73080},
    LimitCase{"row5_above",      420000.01,   73080.003},
    LimitCase{"row5_below",      659999.99,  145079.997},
    LimitCase{"row5_at",         660000,     145080},
    LimitCase{"row6_above",      660000.01,  145080.0035},
    LimitCase{"row6_below",      959999.99,  250079.9965},
    LimitCase{"row6_at",         960000,     250080},
    LimitCase{"row7_above",      960000.01,  250080.0045},
    LimitCase{"row7_far",      10000000,    4318080}),
    caseName<LimitCase>);
// clang-format on

struct RateCase {
    const char* name;
    double limit;
    double rateBelow;  // the marginal rate over the yuan up to the limit
    double rateAbove;  // and over the yuan after it
};
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name << ": " << c.limit;
}

class MarginalRates : public ::testing::TestWithParam<RateCase> {};

// Each further yuan up to a limit is taxed at its row's rate, the next at the next row's,
// and the tax does not jump at the limit itself.
TEST_P(MarginalRates, ChangeAtEachLimitWithoutAJump) {
    const RateCase& row = GetParam();
    EXPECT_NEAR(tax(row.limit) - tax(row.limit - 1), row.rateBelow, 1e-9);
    EXPECT_NEAR(tax(row.limit + 1) - tax(row.limit), row.rateAbove, 1e-9);
    EXPECT_NEAR(tax(std::nextafter(row.limit, 2 * row.limit)), tax(row.limit), 1e-9);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Limits, MarginalRates, ::testing::Values(
    //       name     limit  below  above
    RateCase{"row1",  36000, 0.03, 0.10},
    RateCase{"row2", 144000, 0.10, 0.20},
    RateCase{"row3", 300000, 0.20, 0.25},
    RateCase{"row4", 420000, 0.25, 0.30},
    RateCase{"row5", 660000, 0.30, 0.35},
    RateCase{"row6", 960000, 0.35, 0.45}),
    caseName<RateCase>);
// clang-format on

TEST(TaxDue, RowOneStartsAtZeroWithoutADeduction) {
    EXPECT_EQ(tax(1), 0.03);
    EXPECT_EQ(tax(100), 3.0);
}

TEST(BracketTable, ComplementRateIsOneLessTheRateInDoublePrecision) {
    for (const auto& row : BracketTable) {
        EXPECT_EQ(row.complementRate, 1.0 - row.rate) << row.rate;
    }
}

// The bounds of the inverse directions: the tax and the after-tax income at each limit, by
// hand, whole yuan, each above the one before.
TEST(BracketTable, LimitsOfTheInverseDirectionsAreWholeYuanAndRise) {
    const double taxSide[] = {1080, 11880, 43080, 73080, 145080, 250080};
    const double afterTax[] = {34920, 132120, 256920, 346920, 514920, 709920};
    for (std::size_t row = 0; row < kLimitedRows; ++row) {
        SCOPED_TRACE(row + 1);
        EXPECT_EQ(rules::kTaxSideLimits[row], taxSide[row]);
        EXPECT_EQ(rules::kAfterTaxLimits[row], afterTax[row]);
        EXPECT_EQ(std::trunc(rules::kTaxSideLimits[row]), rules::kTaxSideLimits[row]);
        EXPECT_EQ(std::trunc(rules::kAfterTaxLimits[row]), rules::kAfterTaxLimits[row]);
        if (row > 0) {
            EXPECT_LT(rules::kTaxSideLimits[row - 1], rules::kTaxSideLimits[row]);
            EXPECT_LT(rules::kAfterTaxLimits[row - 1], rules::kAfterTaxLimits[row]);
        }
    }
}

}  // namespace
