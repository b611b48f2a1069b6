// Every cent a user can type, within the ranges below, through the three directions, for each
// preset deduction standard. Each range is cut into kSlices slices, and each slice is a test
// of its own on one thread, so that CTest spreads them over the cores it is given and never
// runs more threads than it is told to. A test reports the first few amounts of its slice
// that break a rule, by cent.
//
// With EVERY_CENT_STRIDE=N in the environment (N > 1), a run checks a spread sample of the same
// cents instead: every Nth cent of each range, and the few cents either side of every place
// where the arithmetic or the text changes course (each row's limit in the direction's own
// terms, the small-excess limit, every power of ten, the ends of the range). The builds whose
// arithmetic differs from the native one only in their libraries (the fused multiply-add, the
// number text) run that sample; the native build runs every cent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "rules/amount.h"
#include "rules/brackets.h"
#include "rules/directions.h"
#include "window/form_layout.h"

namespace {

using rules::fromAfterTax;
using rules::fromTax;
using rules::fromTaxableWage;
using rules::SmallTax;
using Cents = std::int64_t;

constexpr Cents kLowestWage = -1000'00;
constexpr Cents kHighestWage = 3'000'000'00;

// The amount a user types as a number of cents. The quotient of two exact integers is
// correctly rounded, so this is the double that ReadAmount gives for the typed text.
double yuan(Cents cents) {
    return static_cast<double>(cents) / 100.0;
}

// The cents of a text the result boxes show ("-1,234.56"), or kNotShown for any other text.
constexpr Cents kNotShown = INT64_MIN;
Cents shownCents(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    text.remove_prefix(negative ? 1 : 0);
    if (text.size() < 6 || text[text.size() - 3] != '.') {
        return kNotShown;
    }
    const std::size_t point = text.size() - 3;
    Cents cents = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9') {
            cents = cents * 10 + (ch - '0');
        } else if (i != point && !(ch == ',' && i < point && (point - i) % 4 == 0)) {
            return kNotShown;
        }
    }
    return negative ? -cents : cents;
}

std::string showCents(Cents cents) {
    const Cents whole = cents < 0 ? -cents : cents;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "",
                  static_cast<long long>(whole / 100), static_cast<long long>(whole % 100));
    return text;
}

// What one slice of a range found: how many cents broke a rule, the first few of them,
// and a count of cents that are of interest without breaking anything.
struct Findings {
    std::int64_t failures = 0;
    std::vector<std::string> examples;
    std::int64_t counted = 0;

    void fail(Cents at, const std::string& what) {
        if (failures++ < 10) {
            examples.push_back(showCents(at) + ": " + what);
        }
    }
};

constexpr int kSlices = 8;

// How far apart the sampled cents are: 1 (every cent) unless EVERY_CENT_STRIDE says otherwise.
Cents stride() {
    static const Cents value = [] {
        const char* const text = std::getenv("EVERY_CENT_STRIDE");
        const long long parsed = text != nullptr ? std::atoll(text) : 1;
        return parsed > 1 ? static_cast<Cents>(parsed) : Cents{1};
    }();
    return value;
}

// How many cents either side of a turning point a sampled run checks.
constexpr Cents kNeighbours = 3;

// The places where a direction's arithmetic or its text changes course, in the cents of the
// amount it is given: the range's own ends and every power of ten (where the text grows a
// digit or a thousands separator), of either sign, besides the direction's own.
std::vector<Cents> turningPoints(Cents first, Cents last, std::vector<Cents> own) {
    own.push_back(first);
    own.push_back(last);
    for (Cents power = 1; power <= last || -power >= first; power *= 10) {
        own.push_back(power);
        own.push_back(-power);
    }
    own.push_back(0);
    return own;
}

// The cents of [from, to] that a sampled run checks, in order: every stride-th cent counted
// from the range's first, and those within kNeighbours of a turning point.
std::vector<Cents> sampledCents(Cents first, Cents from, Cents to,
                                const std::vector<Cents>& turning) {
    std::vector<Cents> cents;
    const Cents step = stride();
    for (Cents cent = from + (step - (from - first) % step) % step; cent <= to; cent += step) {
        cents.push_back(cent);
    }
    for (const Cents point : turning) {
        for (Cents cent = point - kNeighbours; cent <= point + kNeighbours; ++cent) {
            if (cent >= from && cent <= to) {
                cents.push_back(cent);
            }
        }
    }
    std::sort(cents.begin(), cents.end());
    cents.erase(std::unique(cents.begin(), cents.end()), cents.end());
    return cents;
}

// Calls `check(cent, findings)` for the cents of slice `slice` of kSlices of [first, last]
// that this run checks (see stride()), in order; `turning` are the range's turning points.
template <typename Check>
Findings walk(Cents first, Cents last, int slice, const std::vector<Cents>& turning, Check check) {
    const Cents share = (last - first + kSlices) / kSlices;
    const Cents from = first + share * slice;
    const Cents to = std::min(last, from + share - 1);
    Findings found;
    if (from > to) {
        return found;
    }
    if (stride() == 1) {
        for (Cents cent = from; cent <= to; ++cent) {
            check(cent, found);
        }
    } else {
        for (const Cents cent : sampledCents(first, from, to, turning)) {
            check(cent, found);
        }
    }
    return found;
}

// Yuan, as in the table's constants, in cents.
Cents centsOf(double yuanAmount) {
    return static_cast<Cents>(std::llround(yuanAmount * 100));
}

void expectNone(const Findings& findings) {
    EXPECT_EQ(findings.failures, 0) << [&] {
        std::string list;
        for (const std::string& example : findings.examples) {
            list += "\n  " + example;
        }
        return list;
    }();
}

class EveryCent : public ::testing::TestWithParam<std::tuple<double, int>> {
protected:
    double deduction() const { return std::get<0>(GetParam()); }
    int slice() const { return std::get<1>(GetParam()); }
    // The tax and the after-tax income that the taxable-wage direction shows for a wage.
    std::pair<Cents, Cents> shownFor(double wage) const {
        const auto run = fromTaxableWage(wage, deduction(), 0, SmallTax::AsAmount);
        return {shownCents(run.shown.first), shownCents(run.shown.second)};
    }
};

// The table in whole numbers: each row's upper limit in cents (none for the top row), its
// rate in per cent and its quick deduction in hundredths of a cent.
struct ExactRow {
    Cents upperLimit;
    Cents percent;
    Cents quickDeduction;
};
const std::vector<ExactRow> kExactTable = [] {
    std::vector<ExactRow> rows;
    for (const rules::Bracket& row : rules::BracketTable) {
        rows.push_back(
            {std::isinf(row.upperLimit) ? INT64_MAX : static_cast<Cents>(row.upperLimit * 100),
             static_cast<Cents>(std::lround(row.rate * 100)),
             static_cast<Cents>(row.quickDeduction) * 100 * 100});
    }
    return rows;
}();

// The tax of the table on a whole number of cents above the deduction, worked out exactly in
// integers and rounded half a cent up, as TaxNudge makes the taxable-wage direction round it.
Cents exactTax(Cents above) {
    if (above <= 0) {
        return 0;
    }
    const ExactRow* row = kExactTable.data();
    while (above > row->upperLimit) {
        ++row;
    }
    // In hundredths of a cent: cents × rate in per cent, less the quick deduction.
    return (above * row->percent - row->quickDeduction + 50) / 100;
}

// From a wage of -1,000.00 to 3,000,000.00. Between neighbouring cents the unrounded tax
// rises by at most the top rate of a cent, 0.45 of a cent, which is less than a whole cent:
// two amounts less than a cent apart round to the same cent or to neighbouring ones, so the
// shown tax rises by 0 or 1 cent, never more, and never falls. The after-tax income is the
// wage less that tax, so it rises by 1 or 0 cents. Every shown tax is moreover the exact tax
// of the table rounded to cents.
TEST_P(EveryCent, TaxableWageTaxRisesByAtMostACentAndAfterTaxIncomeNeverFalls) {
    const Cents deductionCents = centsOf(deduction());
    // Where the tax starts, and each row's upper limit.
    std::vector<Cents> turning = {deductionCents};
    for (const ExactRow& row : kExactTable) {
        if (row.upperLimit != INT64_MAX) {
            turning.push_back(deductionCents + row.upperLimit);
        }
    }
    // Every cent meets the cent before it: the one checked just before, or, at the start of
    // a slice or of a sampled cent, that cent worked out afresh (the lowest wage meets itself).
    Cents previous = kLowestWage - 2;
    std::pair<Cents, Cents> previousShown;
    const auto check = [&](Cents wage, Findings& out) {
        if (wage != previous + 1) {
            previousShown = shownFor(yuan(wage > kLowestWage ? wage - 1 : wage));
        }
        previous = wage;
        const auto [previousTax, previousAfterTax] = previousShown;
        const auto [tax, afterTax] = shownFor(yuan(wage));
        if (tax == kNotShown || afterTax == kNotShown) {
            out.fail(wage, "shows no amounts");
            return;
        }
        if (tax < previousTax || tax > previousTax + 1) {
            out.fail(wage,
                     "the tax moves from " + showCents(previousTax) + " to " + showCents(tax));
        }
        if (afterTax < previousAfterTax) {
            out.fail(wage, "the after-tax income falls from " + showCents(previousAfterTax) +
                               " to " + showCents(afterTax));
        }
        if (tax != exactTax(wage - deductionCents) || afterTax != wage - tax) {
            out.fail(wage, "the tax " + showCents(tax) + " is not the exact " +
                               showCents(exactTax(wage - deductionCents)));
        }
        previousShown = {tax, afterTax};
    };
    expectNone(walk(kLowestWage, kHighestWage, slice(),
                    turningPoints(kLowestWage, kHighestWage, turning), check));
}

// For every cent of tax up to the tax on a taxable wage of 3,000,000.00: the taxable wage
// that the tax direction finds, typed into the taxable-wage direction, shows that tax again
// and the same after-tax income. The found wage is within half a cent of the exact one, and
// half a cent of wage moves the tax by less than a quarter of a cent, so the tax always comes
// back; the tax direction shows the rounded wage less the tax, which is then the taxable-wage
// direction's after-tax income too. (It cannot hold outside these cents: a negative tax finds
// the wage 0, which owes no tax; a tax with fractions of a cent comes back rounded; and when
// the deduction standard changes, a tax of 1 or less shows ZeroText and no wage at all.)
TEST_P(EveryCent, TaxDirectionsWageGivesBackTheTaxAndTheAfterTaxIncome) {
    const Cents highestTax = shownFor(yuan(kHighestWage)).first;
    // The tax at each row's upper limit.
    std::vector<Cents> turning;
    for (const double limit : rules::kTaxSideLimits) {
        turning.push_back(centsOf(limit));
    }
    const auto check = [&](Cents tax, Findings& out) {
        const auto run = fromTax(yuan(tax), deduction(), SmallTax::AsAmount);
        const Cents wage = shownCents(run.shown.first);
        const Cents afterTax = shownCents(run.shown.second);
        if (wage == kNotShown || afterTax == kNotShown) {
            out.fail(tax, "the tax direction shows no amounts");
            return;
        }
        const auto [backTax, backAfterTax] = shownFor(yuan(wage));
        if (backTax != tax) {
            out.fail(tax, "the wage " + showCents(wage) + " is taxed " + showCents(backTax));
        }
        if (backAfterTax != afterTax) {
            out.fail(tax, "the wage " + showCents(wage) + " leaves " + showCents(backAfterTax) +
                              ", not " + showCents(afterTax));
        }
    };
    expectNone(walk(0, highestTax, slice(), turningPoints(0, highestTax, turning), check));
}

// The after-tax excess is compared with the small-excess limit as the unrounded difference
// of the two amounts read. Where the double of the typed income lies a hair above the
// deduction plus 32.48, that difference exceeds the limit, and the income shows amounts
// although its excess is 32.48 to the cent: (deduction, after-tax income in cents).
constexpr std::pair<Cents, Cents> kShownAtTheSmallExcessLimit[] = {{60000'00, 60032'48}};

bool shownAtTheSmallExcessLimit(Cents deduction, Cents afterTax) {
    return std::find(std::begin(kShownAtTheSmallExcessLimit), std::end(kShownAtTheSmallExcessLimit),
                     std::pair{deduction, afterTax}) != std::end(kShownAtTheSmallExcessLimit);
}

// Whether the exact taxable wage for an after-tax income, (income − deduction − quick
// deduction) / complement rate + deduction, lies on a half cent. It does only in the row whose
// complement rate is 0.80, for every fourth cent of income there.
bool exactWageOnAHalfCent(Cents afterTax, Cents deduction) {
    const Cents above = afterTax - deduction;
    std::size_t row = 0;
    while (row < rules::kAfterTaxLimits.size() &&
           !(static_cast<double>(above) / 100.0 <= rules::kAfterTaxLimits[row])) {
        ++row;
    }
    // In cents, (above − quick deduction) × 100 / complement per cent; twice that over the
    // complement is a whole odd number exactly on a half cent.
    const Cents twice = 2 * (above - kExactTable[row].quickDeduction / 100) * 100;
    const Cents complement = 100 - kExactTable[row].percent;
    return twice % complement == 0 && (twice / complement) % 2 != 0;
}

// For every cent of after-tax income up to the after-tax income of a taxable wage of
// 3,000,000.00: the taxable wage that the after-tax direction shows, typed into the
// taxable-wage direction, gives back exactly the income typed, and a tax that is exactly the
// wage shown less that income. The wage is its exact value rounded by at most half a cent,
// and the tax on it moves by at most 0.97 of that, so the two roundings cannot part by a
// whole cent.
// The tax that the after-tax direction shows is rounded on its own from the unrounded wage
// less the income. It is the same cent, save where the exact wage lies on a half cent: there
// floating point may put the wage and the tax on different sides of it, and the tax shown is
// then a cent off (some hundred thousand incomes in row 3 for each deduction).
// Excluded by design: an after-tax income not above the deduction standard by more than the
// small-excess limit of 32.48, for which both boxes show ZeroText; the test checks that they
// do, save for the incomes named above.
TEST_P(EveryCent, AfterTaxDirectionsWageGivesBackTheIncomeExactly) {
    const Cents deductionCents = centsOf(deduction());
    const Cents smallExcessCents = centsOf(rules::kSmallExcessLimit);
    const Cents highestAfterTax = shownFor(yuan(kHighestWage)).second;
    // The deduction, the small-excess limit above it, the incomes named above, and what is
    // left after tax at each row's upper limit.
    std::vector<Cents> turning = {deductionCents, deductionCents + smallExcessCents};
    for (const auto& [shownDeduction, income] : kShownAtTheSmallExcessLimit) {
        if (shownDeduction == deductionCents) {
            turning.push_back(income);
        }
    }
    for (const double limit : rules::kAfterTaxLimits) {
        turning.push_back(deductionCents + centsOf(limit));
    }
    const auto check = [&](Cents afterTax, Findings& out) {
        const auto run = fromAfterTax(yuan(afterTax), deduction());
        if (afterTax - deductionCents <= smallExcessCents &&
            !shownAtTheSmallExcessLimit(deductionCents, afterTax)) {
            if (run.shown.first != rules::ZeroText || run.shown.second != rules::ZeroText) {
                out.fail(afterTax, "shows amounts within the small-excess limit");
            }
            return;
        }
        const Cents wage = shownCents(run.shown.first);
        const Cents tax = shownCents(run.shown.second);
        if (wage == kNotShown || tax == kNotShown) {
            out.fail(afterTax, "shows no amounts above the small-excess limit");
            return;
        }
        const auto [backTax, backAfterTax] = shownFor(yuan(wage));
        if (backAfterTax != afterTax || backTax != wage - afterTax) {
            out.fail(afterTax, "the wage " + showCents(wage) + " is taxed " + showCents(backTax) +
                                   " and leaves " + showCents(backAfterTax));
        }
        const bool onAHalfCent = exactWageOnAHalfCent(afterTax, deductionCents);
        if (backTax != tax && !(onAHalfCent && (backTax == tax - 1 || backTax == tax + 1))) {
            out.fail(afterTax, "shows the tax " + showCents(tax) + " for the wage " +
                                   showCents(wage) + ", which is taxed " + showCents(backTax));
        }
        out.counted += backTax != tax;
    };
    const Findings found =
        walk(0, highestAfterTax, slice(), turningPoints(0, highestAfterTax, turning), check);
    std::printf("deduction %.0f, slice %d%s: %lld incomes show a tax a cent off, on a half cent\n",
                deduction(), slice(), stride() == 1 ? "" : " (sampled)",
                static_cast<long long>(found.counted));
    expectNone(found);
}

std::string caseName(const ::testing::TestParamInfo<EveryCent::ParamType>& info) {
    return "deduction" + std::to_string(static_cast<int>(std::get<0>(info.param))) + "_slice" +
           std::to_string(std::get<1>(info.param));
}
// The deduction standards of the window's list, read as the window reads the one chosen.
std::vector<double> presetDeductions() {
    std::vector<double> deductions;
    for (const std::string_view preset : window::layout::kDeductionPresets) {
        deductions.push_back(rules::ReadAmount(preset));
    }
    return deductions;
}

INSTANTIATE_TEST_SUITE_P(PresetDeductions, EveryCent,
                         ::testing::Combine(::testing::ValuesIn(presetDeductions()),
                                            ::testing::Range(0, kSlices)),
                         caseName);

}  // namespace
