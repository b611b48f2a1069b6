#pragma once

#include <string>

#include "rules/amount.h"

namespace rules {

// The texts of the two result boxes of one run, in the order they are written.
struct ResultTexts {
    std::string first;
    std::string second;
    bool operator==(const ResultTexts&) const = default;
};

// Whether a tax of 1 yuan or less is shown as amounts or as ZeroText in both result boxes.
// The boxes' own key releases show it; a change of the deduction standard hides it in the
// taxable-wage direction (on a key release) and in the tax direction (on either trigger).
enum class SmallTax { AsAmount, AsZeroText };

// Taxable wage known: the tax and the after-tax income.
struct TaxableWageRun {
    Amount c;           // gain − m, not rounded
    Amount t;           // the tax rounded to cents
    ResultTexts shown;  // the tax, then the after-tax income
};
// `previousTax` is kept as the tax when no row of the table applies, which happens only
// when the taxable income is not a number (an infinite wage less an infinite deduction).
TaxableWageRun fromTaxableWage(Amount gain, Amount m, Amount previousTax, SmallTax smallTax);

// Tax known: the taxable wage and the after-tax income.
struct TaxRun {
    Amount c;           // the taxable wage found, deduction included, rounded to cents
    ResultTexts shown;  // the taxable wage, then the after-tax income
};
TaxRun fromTax(Amount t, Amount m, SmallTax smallTax);

// After-tax income known: the taxable wage and the tax.
struct AfterTaxRun {
    Amount gain;        // the after-tax excess over m, or the after-tax income when not above m
    Amount income;      // the taxable income above the deduction, not rounded; 0 when none
    ResultTexts shown;  // the taxable wage, then the tax
};
AfterTaxRun fromAfterTax(Amount afterTax, Amount m);

}  // namespace rules
