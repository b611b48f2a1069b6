#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "rules/brackets.h"

// Inputs for the benchmarks, one for each row of the bracket table, each well inside its
// row and with cents, so that every row's rate, rounding and display path is taken.
namespace bench {

inline constexpr std::size_t kRows = rules::BracketTable.size();

// The deduction standard used throughout: the middle entry of the list.
inline constexpr rules::Amount kDeduction = 60000;
inline constexpr std::string_view kDeductionText = "60000";

// Taxable income above the deduction standard, one inside each row.
inline constexpr std::array<rules::Amount, kRows> kIncome{
    20000.37, 90000.37, 222000.37, 360000.37, 540000.37, 810000.37, 1500000.37};

// The same as a user types the taxable wage, deduction standard included.
inline constexpr std::array<std::string_view, kRows> kWageTexts{
    "80000.37", "150000.37", "282000.37", "420000.37", "600000.37", "870000.37", "1560000.37"};

// A tax inside each row's range of taxes, to cents.
inline constexpr std::array<std::string_view, kRows> kTaxTexts{
    "600.01", "6480.04", "27480.07", "58080.09", "109080.11", "197580.13", "493080.17"};

// An after-tax income whose taxable wage lies inside each row.
inline constexpr std::array<std::string_view, kRows> kAfterTaxTexts{
    "79400.36", "143520.33", "254520.30", "361920.28", "490920.26", "672420.24", "1066920.20"};

}  // namespace bench
