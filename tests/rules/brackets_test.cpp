#include "rules/brackets.h"

#include <gtest/gtest.h>

#include <cmath>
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

std::string limitName(const ::testing::TestParamInfo<LimitCase>& info) {
    return info.param.name;
}

class TaxDueAtLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TaxDueAtLimits, EachLimitBelongsToItsOwnRow) {
    EXPECT_DOUBLE_EQ(tax(GetParam().c), GetParam().tax);
}

// The tax at, a cent below and a cent above each upper limit, by hand from the table.
INSTANTIATE_TEST_SUITE_P(
    Limits, TaxDueAtLimits,
    ::testing::Values(
        LimitCase{"row1_below", 35999.99, 1079.9997}, LimitCase{"row1_at", 36000, 1080},
        LimitCase{"row2_above", 36000.01, 1080.001}, LimitCase{"row2_below", 143999.99, 11879.999},
        LimitCase{"row2_at", 144000, 11880}, LimitCase{"row3_above", 144000.01, 11880.002},
        LimitCase{"row3_below", 299999.99, 43079.998}, LimitCase{"row3_at", 300000, 43080},
        LimitCase{"row4_above", 300000.01, 43080.0025},
        LimitCase{"row4_below", 419999.99, 73079.9975}, LimitCase{"row4_at", 420000, 73080},
        LimitCase{"row5_above", 420000.01, 73080.003},
        LimitCase{"row5_below", 659999.99, 145079.997}, LimitCase{"row5_at", 660000, 145080},
        LimitCase{"row6_above", 660000.01, 145080.0035},
        LimitCase{"row6_below", 959999.99, 250079.9965}, LimitCase{"row6_at", 960000, 250080},
        LimitCase{"row7_above", 960000.01, 250080.0045}, LimitCase{"row7_far", 10000000, 4318080}),
    limitName);

TEST(TaxDue, RowSixTaxesItsLimitAndRowSevenEverythingAbove) {
    EXPECT_EQ(tax(960000), 960000 * 0.35 - 85920);
    const double above = std::nextafter(960000.0, 2e6);
    EXPECT_EQ(tax(above), above * 0.45 - 181920);
}

TEST(BracketTable, RowsRiseAndTheTaxIsContinuousAtEveryLimit) {
    for (std::size_t row = 0; row < kLimitedRows; ++row) {
        const auto& here = BracketTable[row];
        const auto& next = BracketTable[row + 1];
        SCOPED_TRACE(row + 1);
        EXPECT_LT(here.upperLimit, next.upperLimit);
        EXPECT_LT(here.rate, next.rate);
        // Both rows' formulas give the same tax at the limit.
        EXPECT_NEAR(here.upperLimit * next.rate - next.quickDeduction, rules::kTaxSideLimits[row],
                    1e-9);
        // Each row's quick deduction follows from the one before: no jump in the tax.
        EXPECT_NEAR(next.quickDeduction,
                    here.quickDeduction + here.upperLimit * (next.rate - here.rate), 1e-9);
    }
    EXPECT_EQ(BracketTable[0].quickDeduction, 0.0);
}

TEST(BracketTable, ComplementRateIsOneLessTheRateInDoublePrecision) {
    for (const auto& row : BracketTable) {
        EXPECT_EQ(row.complementRate, 1.0 - row.rate) << row.rate;
    }
}

TEST(BracketTable, LimitsOfTheInverseDirectionsAreWholeYuanAndRise) {
    const double taxSide[] = {1080, 11880, 43080, 73080, 145080, 250080};
    const double afterTax[] = {34920, 132120, 256920, 346920, 514920, 709920};
    for (std::size_t row = 0; row < kLimitedRows; ++row) {
        SCOPED_TRACE(row + 1);
        EXPECT_EQ(rules::kTaxSideLimits[row], taxSide[row]);
        EXPECT_EQ(rules::kTaxSideLimits[row], tax(BracketTable[row].upperLimit));
        EXPECT_EQ(rules::kAfterTaxLimits[row], afterTax[row]);
    }
}

}  // namespace
