#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "rules/amount.h"

namespace rules {

// One row of the annual rate table for wage income. A row applies to a taxable income
// above the deduction standard that is above the row before's upper limit and at most
// its own.
struct Bracket {
    Amount upperLimit;      // inclusive; infinite for the top row
    Amount rate;            // marginal rate
    Amount quickDeduction;  // subtracted from income × rate
    Amount complementRate;  // 1 − rate: what is left of each further yuan after tax
};

// The seven-bracket progressive table, 3% to 45%.
inline constexpr std::array<Bracket, 7> BracketTable{{
    {36000, 0.03, 0, 0.97},
    {144000, 0.10, 2520, 0.90},
    {300000, 0.20, 16920, 0.80},
    {420000, 0.25, 31920, 0.75},
    {660000, 0.30, 52920, 0.70},
    {960000, 0.35, 85920, 0.65},
    {std::numeric_limits<Amount>::infinity(), 0.45, 181920, 0.55},
}};

// The number of rows that have an upper limit, and so limits for the inverse directions.
inline constexpr std::size_t kLimitedRows = BracketTable.size() - 1;

// The tax on a taxable income above the deduction standard, not rounded. An income of 0 or
// less owes nothing; otherwise the first row whose upper limit the income does not exceed
// applies, so each limit belongs to its own row. Only NaN meets no row: then there is no tax.
constexpr std::optional<Amount> TaxDue(Amount c) {
    if (c <= 0) {
        return 0.0;
    }
    for (const Bracket& row : BracketTable) {
        if (c <= row.upperLimit) {
            return c * row.rate - row.quickDeduction;
        }
    }
    return std::nullopt;
}

// For each row with an upper limit, the tax due at that limit: the highest tax the row can
// produce, so the row's bound when the tax is what is known.
inline constexpr std::array<Amount, kLimitedRows> kTaxSideLimits = [] {
    std::array<Amount, kLimitedRows> limits{};
    for (std::size_t row = 0; row < kLimitedRows; ++row) {
        limits[row] = *TaxDue(BracketTable[row].upperLimit);
    }
    return limits;
}();

// For each row with an upper limit, what is left after tax at that limit: the highest
// after-tax excess the row can produce, so the row's bound when that is what is known.
inline constexpr std::array<Amount, kLimitedRows> kAfterTaxLimits = [] {
    std::array<Amount, kLimitedRows> limits{};
    for (std::size_t row = 0; row < kLimitedRows; ++row) {
        limits[row] = BracketTable[row].upperLimit - kTaxSideLimits[row];
    }
    return limits;
}();

// An after-tax excess up to this counts as no taxable income above the deduction.
inline constexpr Amount kSmallExcessLimit = 32.48;

}  // namespace rules
