#include "rules/directions.h"

#include <cmath>
#include <cstddef>

#include "rules/brackets.h"

namespace rules {
namespace {

ResultTexts both(std::string_view text) {
    return {std::string(text), std::string(text)};
}

// Two amounts as the result boxes show them, or the out-of-range text in both when an
// amount that went in or one that came out is not a finite number.
ResultTexts showBoth(bool inputsFinite, Amount first, Amount second) {
    if (!inputsFinite || !std::isfinite(first) || !std::isfinite(second)) {
        return both(kOutOfRangeText);
    }
    return {ShowAmount(first), ShowAmount(second)};
}

// The first row whose limit `amount` does not exceed; the top row when it exceeds them all.
template <typename Limits>
const Bracket& rowWithin(const Limits& limits, Amount amount) {
    std::size_t row = 0;
    while (row < limits.size() && !(amount <= limits[row])) {
        ++row;
    }
    return BracketTable[row];
}

}  // namespace

TaxableWageRun fromTaxableWage(Amount gain, Amount m, Amount previousTax, SmallTax smallTax) {
    const bool inputsFinite = std::isfinite(gain) && std::isfinite(m);
    const Amount c = gain - m;
    // The nudge is added before rounding, so that a tax on a half cent rounds up.
    const Amount t = RoundCents(TaxDue(c).value_or(previousTax) + TaxNudge);
    if (inputsFinite && smallTax == SmallTax::AsZeroText && t <= 1) {
        return {c, t, both(ZeroText)};
    }
    // The after-tax income is the wage as read less the rounded tax, rounded on its own.
    return {c, t, showBoth(inputsFinite, t, RoundCents(gain - t))};
}

TaxRun fromTax(Amount t, Amount m, SmallTax smallTax) {
    const bool inputsFinite = std::isfinite(t) && std::isfinite(m);
    // A tax at or below the bound has no taxable wage: 0, not the deduction standard.
    const Amount zeroBound = smallTax == SmallTax::AsZeroText ? 1 : 0;
    Amount c = 0;
    if (!(t <= zeroBound)) {
        const Bracket& row = rowWithin(kTaxSideLimits, t);
        c = (t + row.quickDeduction) / row.rate + m;
    }
    c = RoundCents(c);
    if (inputsFinite && smallTax == SmallTax::AsZeroText && t <= 1) {
        return {c, both(ZeroText)};
    }
    // The after-tax income is the rounded wage less the tax as typed, not rounded again.
    return {c, showBoth(inputsFinite, c, c - t)};
}

AfterTaxRun fromAfterTax(Amount afterTax, Amount m) {
    const bool inputsFinite = std::isfinite(afterTax) && std::isfinite(m);
    Amount gain = afterTax;
    Amount income = 0;
    if (gain > m) {
        gain = gain - m;
        if (gain > kSmallExcessLimit) {
            const Bracket& row = rowWithin(kAfterTaxLimits, gain);
            income = (gain - row.quickDeduction) / row.complementRate;
        }
    }
    if (inputsFinite && (income == 0 || gain <= kSmallExcessLimit)) {
        return {gain, income, both(ZeroText)};
    }
    // Wage and tax are rounded for display only; income itself stays unrounded.
    return {gain, income,
            showBoth(inputsFinite, RoundCents(income + m), RoundCents(income - gain))};
}

}  // namespace rules
