/*
 * Runs the three calculation directions (from a taxable wage, from a tax, from an after-tax
 * income) and checks the texts their two result boxes show. Each direction has a table of
 * DirectionCase rows feeding one parameterised test, and plain tests beside the tables check the
 * working values that the texts hide. The last test chains the directions: what the wage direction
 * shows is read back as a number and fed to the other two, which must lead back to the same
 * amounts.
 */
#include "rules/directions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "rules/brackets.h"

namespace {

using rules::AfterTaxRun;
using rules::fromAfterTax;
using rules::fromTax;
using rules::fromTaxableWage;
using rules::ReadAmount;
using rules::ResultTexts;
using rules::RoundCents;
using rules::SmallTax;

constexpr double kInf = std::numeric_limits<double>::infinity();
const std::string kZero(rules::ZeroText);
// The tables spell this text out instead of using the constant, so changing the constant alone
// makes their rows fail.
const std::string kOut(rules::kOutOfRangeText);

// -1e300 as the double holds it, in full.
const char* const kHugeNegativeShown =
    "-1,000,000,000,000,000,052,504,760,255,204,420,248,704,468,581,108,159,154,915,854,1"
    "15,511,802,457,988,908,195,786,371,375,080,447,864,043,704,443,832,883,878,176,942,5"
    "23,235,360,430,575,644,792,184,786,706,982,848,387,200,926,575,803,737,830,233,794,7"
    "88,090,059,368,953,234,970,799,945,081,119,038,967,640,880,074,652,742,780,142,494,5"
    "79,258,788,820,056,842,838,115,669,472,196,386,865,459,400,540,160.00";

// One run of a direction: what is known, the deduction standard, the small-tax rule, and
// what the two result boxes then show.
struct DirectionCase {
    const char* name;
    // The taxable wage, the tax or the after-tax income, depending on which suite the row belongs
    // to.
    double known;
    double deduction;
    SmallTax smallTax;
    // The boxes change meaning with the direction: tax and after-tax income from a wage, wage and
    // after-tax income from a tax, wage and tax from an after-tax income.
    const char* first;
    const char* second;
};
void PrintTo(const DirectionCase& c, std::ostream* os) {
    *os << c.name << ": " << c.known << " less " << c.deduction;
}
// GoogleTest accepts only letters, digits and underscores here, and the names within one
// instantiation must differ.
std::string rowName(const ::testing::TestParamInfo<DirectionCase>& info) {
    return info.param.name;
}
ResultTexts expected(const DirectionCase& c) {
    return {c.first, c.second};
}
}  // namespace
namespace rules {
// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in namespace rules; a failed
// comparison then prints both boxes.
void PrintTo(const ResultTexts& texts, std::ostream* os) {
    *os << '"' << texts.first << "\", \"" << texts.second << '"';
}
}  // namespace rules
namespace {

class TaxableWageDirection : public ::testing::TestWithParam<DirectionCase> {};
TEST_P(TaxableWageDirection, ShowsTaxAndAfterTaxIncome) {
    const auto& p = GetParam();
    // The 0 is the previous tax. It cannot show up here, because no row's wage less deduction is
    // NaN.
    EXPECT_EQ(fromTaxableWage(p.known, p.deduction, 0, p.smallTax).shown, expected(p));
}
// With 60,000 deducted, 96,000 leaves 36,000, taxed at 3% to 1,080; the after-tax income comes off
// the whole wage, 94,920. The small-tax rule looks at the rounded tax: 33.34 gives 1.0002, shown
// as 1.00 and hidden, while 33.67 gives 1.0101, shown as 1.01 and kept.
INSTANTIATE_TEST_SUITE_P(
    Runs, TaxableWageDirection,
    ::testing::Values(
        DirectionCase{"empty_box", 0, 60000, SmallTax::AsAmount, "000.00", "000.00"},
        DirectionCase{"wage_equals_deduction", 60000, 60000, SmallTax::AsAmount, "000.00",
                      "60,000.00"},
        DirectionCase{"negative_wage", -5, 0, SmallTax::AsAmount, "000.00", "-005.00"},
        DirectionCase{"row1_limit", 36000, 0, SmallTax::AsAmount, "1,080.00", "34,920.00"},
        DirectionCase{"cent_above_row1", 36000.01, 0, SmallTax::AsAmount, "1,080.00", "34,920.01"},
        DirectionCase{"half_cent_tax_rounds_up", 0.5, 0, SmallTax::AsAmount, "000.02", "000.48"},
        DirectionCase{"with_deduction", 96000, 60000, SmallTax::AsAmount, "1,080.00", "94,920.00"},
        DirectionCase{"row7", 1060000, 60000, SmallTax::AsAmount, "268,080.00", "791,920.00"},
        DirectionCase{"tax_of_one_shown", 33.34, 0, SmallTax::AsAmount, "001.00", "032.34"},
        DirectionCase{"tax_of_one_hidden", 33.34, 0, SmallTax::AsZeroText, "0", "0"},
        DirectionCase{"no_tax_hidden", 36000, 60000, SmallTax::AsZeroText, "0", "0"},
        DirectionCase{"tax_above_one_kept", 33.67, 0, SmallTax::AsZeroText, "001.01", "032.66"},
        DirectionCase{"huge_wage", kInf, 0, SmallTax::AsAmount, "超出范围", "超出范围"},
        DirectionCase{"huge_wage_hidden_rule", kInf, 0, SmallTax::AsZeroText, "超出范围",
                      "超出范围"},
        DirectionCase{"huge_negative_deduction", 0, -kInf, SmallTax::AsAmount, "超出范围",
                      "超出范围"},
        DirectionCase{"difference_overflows", 1e308, -1e308, SmallTax::AsAmount, "超出范围",
                      "超出范围"},
        DirectionCase{"huge_wage_untaxed", -1e300, 1e300, SmallTax::AsAmount, "000.00",
                      kHugeNegativeShown}),
    rowName);

TEST(TaxableWageDirection, KeepsTheWorkingValuesOfItsSteps) {
    // Four thousandths above the row 1 limit, the tax comes to a fraction of a cent over 1,080, so
    // the exact comparison below passes only if it was rounded.
    const auto run = fromTaxableWage(36000.004, 0, 0, SmallTax::AsAmount);
    EXPECT_EQ(run.c, 36000.004);  // not rounded
    EXPECT_EQ(run.t, 1080.0);     // rounded to cents
}

TEST(TaxableWageDirection, KeepsThePreviousTaxWhenNoRowApplies) {
    // Infinite wage less infinite deduction is no number; the tax before stays, the boxes
    // say the amounts are out of range.
    const auto run = fromTaxableWage(kInf, kInf, 12.34, SmallTax::AsAmount);
    // NaN equals nothing, itself included, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(run.c));
    // A previous tax other than 0 tells a kept value from a cleared one.
    EXPECT_EQ(run.t, 12.34);
    EXPECT_EQ(run.shown, (ResultTexts{kOut, kOut}));
}

class TaxDirection : public ::testing::TestWithParam<DirectionCase> {};
TEST_P(TaxDirection, ShowsTaxableWageAndAfterTaxIncome) {
    const auto& p = GetParam();
    EXPECT_EQ(fromTax(p.known, p.deduction, p.smallTax).shown, expected(p));
}
// The row unrounded_difference fixes the order of rounding: 1000.004 / 0.03 is rounded to
// 33,333.47 first, and taking 1000.004 from that gives 32,333.466, shown as 32,333.47. Subtracting
// from the unrounded quotient would show 32,333.46. A tax of zero or less gives a wage of 0, not
// the bare deduction.
INSTANTIATE_TEST_SUITE_P(
    Runs, TaxDirection,
    ::testing::Values(
        DirectionCase{"no_tax_is_no_wage", 0, 60000, SmallTax::AsAmount, "000.00", "000.00"},
        DirectionCase{"negative_tax", -5, 60000, SmallTax::AsAmount, "000.00", "005.00"},
        DirectionCase{"row1_limit", 1080, 0, SmallTax::AsAmount, "36,000.00", "34,920.00"},
        DirectionCase{"row1_limit_with_deduction", 1080, 60000, SmallTax::AsAmount, "96,000.00",
                      "94,920.00"},
        DirectionCase{"tax_of_one", 1, 0, SmallTax::AsAmount, "033.33", "032.33"},
        DirectionCase{"tax_of_one_hidden", 1, 0, SmallTax::AsZeroText, "0", "0"},
        DirectionCase{"no_tax_hidden", 0, 60000, SmallTax::AsZeroText, "0", "0"},
        DirectionCase{"just_above_one", 1.5, 60000, SmallTax::AsZeroText, "60,050.00", "60,048.50"},
        DirectionCase{"row2", 11880, 0, SmallTax::AsAmount, "144,000.00", "132,120.00"},
        DirectionCase{"row7", 250081, 0, SmallTax::AsAmount, "960,002.22", "709,921.22"},
        DirectionCase{"unrounded_difference", 1000.004, 0, SmallTax::AsAmount, "33,333.47",
                      "32,333.47"},
        DirectionCase{"division_overflows", 1e308, 0, SmallTax::AsAmount, "超出范围", "超出范围"},
        DirectionCase{"huge_deduction", 5, kInf, SmallTax::AsAmount, "超出范围", "超出范围"},
        DirectionCase{"huge_negative_tax", -kInf, 0, SmallTax::AsZeroText, "超出范围", "超出范围"}),
    rowName);

// A tax of 1 gives 1 / 0.03 = 33.33 on top of the 60,000 under AsAmount, but no wage at all under
// AsZeroText. The bound itself is excluded in both: 0 for the one, 1 for the other.
TEST(TaxDirection, TheSmallTaxRuleAlsoMovesTheFirstBound) {
    EXPECT_EQ(fromTax(1, 60000, SmallTax::AsAmount).c, 60033.33);
    EXPECT_EQ(fromTax(1, 60000, SmallTax::AsZeroText).c, 0.0);
    EXPECT_EQ(fromTax(0, 60000, SmallTax::AsAmount).c, 0.0);
}

class AfterTaxDirection : public ::testing::TestWithParam<DirectionCase> {};
TEST_P(AfterTaxDirection, ShowsTaxableWageAndTax) {
    const auto& p = GetParam();
    EXPECT_EQ(fromAfterTax(p.known, p.deduction).shown, expected(p));
}
// fromAfterTax takes no small-tax rule, so the AsAmount in these rows has no effect. The excess
// must pass 32.48 before anything but "0" is shown: 32.49 / 0.97 is 33.49, with a tax of 1.00. An
// infinite income is out of range even when negative, though it lies below the deduction.
INSTANTIATE_TEST_SUITE_P(
    Runs, AfterTaxDirection,
    ::testing::Values(
        DirectionCase{"empty_box", 0, 0, SmallTax::AsAmount, "0", "0"},
        DirectionCase{"equals_deduction", 60000, 60000, SmallTax::AsAmount, "0", "0"},
        DirectionCase{"below_deduction", 100, 60000, SmallTax::AsAmount, "0", "0"},
        DirectionCase{"negative", -5, 0, SmallTax::AsAmount, "0", "0"},
        DirectionCase{"small_excess_limit", 32.48, 0, SmallTax::AsAmount, "0", "0"},
        DirectionCase{"cent_above_small_excess", 32.49, 0, SmallTax::AsAmount, "033.49", "001.00"},
        DirectionCase{"first_digit_typed", 3, 0, SmallTax::AsAmount, "0", "0"},
        DirectionCase{"two_digits_typed", 34, 0, SmallTax::AsAmount, "035.05", "001.05"},
        DirectionCase{"row1_limit", 34920, 0, SmallTax::AsAmount, "36,000.00", "1,080.00"},
        DirectionCase{"row1_limit_with_deduction", 94920, 60000, SmallTax::AsAmount, "96,000.00",
                      "1,080.00"},
        DirectionCase{"row7", 709921, 0, SmallTax::AsAmount, "960,001.82", "250,080.82"},
        DirectionCase{"huge_income", kInf, 0, SmallTax::AsAmount, "超出范围", "超出范围"},
        DirectionCase{"huge_negative_income", -kInf, 0, SmallTax::AsAmount, "超出范围", "超出范围"},
        DirectionCase{"excess_overflows", 1e308, -1e308, SmallTax::AsAmount, "超出范围",
                      "超出范围"}),
    rowName);

TEST(AfterTaxDirection, KeepsTheExcessAndTheUnroundedIncome) {
    const AfterTaxRun above = fromAfterTax(94920, 60000);
    EXPECT_EQ(above.gain, 34920.0);
    // The deduction is not added back here: this is about 36,000, where the box for the same input
    // shows 96,000.00.
    EXPECT_EQ(above.income, 34920 / 0.97);
    const AfterTaxRun below = fromAfterTax(100, 60000);
    EXPECT_EQ(below.gain, 100.0);  // the after-tax income as read
    EXPECT_EQ(below.income, 0.0);
}

// Turns a box's text back into a number, dropping the thousands separators first: "34,920.01" is
// read as "34920.01".
double shownAmount(const std::string& text) {
    std::string plain = text;
    std::erase(plain, ',');
    return ReadAmount(plain);
}

// For every cent of taxable wage within five yuan of each upper limit, with deductions of
// each kind (none, with cents, whole yuan, beyond the top limit): the tax direction fed the
// shown tax finds a wage whose tax is that tax, and the after-tax direction fed the shown
// after-tax income finds the wage and the tax to a cent. The window's own presets go through
// every cent in the exhaustive tests.
TEST(Directions, AgreeWithEachOtherAroundEveryLimit) {
    for (const double deduction : {0.0, 12345.67, 96000.0, 2000000.0}) {
        for (std::size_t row = 0; row < rules::kLimitedRows; ++row) {
            const double limit = rules::BracketTable[row].upperLimit;
            for (int cents = -500; cents <= 500; ++cents) {
                // Dividing by 100.0 keeps the cents, where -499 / 100 would give -4. Rounding then
                // removes the binary error of the sum, so the wage is a whole number of cents.
                const double wage = RoundCents(limit + deduction + cents / 100.0);
                const auto forward = fromTaxableWage(wage, deduction, 0, SmallTax::AsAmount);
                const double tax = shownAmount(forward.shown.first);
                const double afterTax = shownAmount(forward.shown.second);
                SCOPED_TRACE(::testing::Message() << "wage " << wage << " less " << deduction);

                const auto byTax = fromTax(tax, deduction, SmallTax::AsAmount);
                const auto back = fromTaxableWage(byTax.c, deduction, 0, SmallTax::AsAmount);
                // The wages themselves are not compared, because many share one tax: at 3%, a cent
                // of wage moves the tax by only 0.0003. The tax of the wage found must match
                // instead.
                ASSERT_EQ(back.shown.first, forward.shown.first);

                const auto byAfterTax = fromAfterTax(afterTax, deduction);
                // Slightly more than a cent, since two doubles a cent apart can differ by a hair
                // over 0.01.
                ASSERT_NEAR(shownAmount(byAfterTax.shown.first), wage, 0.0100001);
                ASSERT_NEAR(shownAmount(byAfterTax.shown.second), tax, 0.0100001);
            }
        }
    }
}

}  // namespace
