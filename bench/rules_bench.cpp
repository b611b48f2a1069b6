// The tax rules on their own: the bracket table, reading, rounding and showing amounts, and
// the three directions, once for each row of the table. Every figure is one call.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <limits>
#include <string>

#include "bench/long_texts.h"
#include "bench/row_inputs.h"
#include "rules/amount.h"
#include "rules/brackets.h"
#include "rules/directions.h"

namespace {

using bench::kRows;

// Each benchmark takes the row, 1 to 7, as its argument, and is named by what it measures.
std::size_t rowOf(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0) - 1);
}

void perRow(benchmark::internal::Benchmark* b) {
    b->ArgName("row")->DenseRange(1, static_cast<int>(kRows));
}

template <std::size_t N>
std::array<rules::Amount, N> readAll(const std::array<std::string_view, N>& texts) {
    std::array<rules::Amount, N> amounts{};
    for (std::size_t i = 0; i < N; ++i) {
        amounts[i] = rules::ReadAmount(texts[i]);
    }
    return amounts;
}

const auto kWages = readAll(bench::kWageTexts);
const auto kTaxes = readAll(bench::kTaxTexts);
const auto kAfterTax = readAll(bench::kAfterTaxTexts);

void taxDue(benchmark::State& state) {
    rules::Amount c = bench::kIncome[rowOf(state)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(rules::TaxDue(c));
    }
}
BENCHMARK(taxDue)->Name("TaxDue")->Apply(perRow);

void readAmount(benchmark::State& state) {
    std::string_view text = bench::kWageTexts[rowOf(state)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(rules::ReadAmount(text));
    }
}
BENCHMARK(readAmount)->Name("ReadAmount")->Apply(perRow);

void roundCents(benchmark::State& state) {
    // A tax as the taxable-wage direction rounds it: nudged, with fractions of a cent.
    rules::Amount tax = *rules::TaxDue(bench::kIncome[rowOf(state)]) + rules::TaxNudge;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tax);
        benchmark::DoNotOptimize(rules::RoundCents(tax));
    }
}
BENCHMARK(roundCents)->Name("RoundCents")->Apply(perRow);

void showAmount(benchmark::State& state) {
    // An after-tax income, as the result boxes show it.
    rules::Amount amount = kAfterTax[rowOf(state)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(amount);
        benchmark::DoNotOptimize(rules::ShowAmount(amount));
    }
}
BENCHMARK(showAmount)->Name("ShowAmount")->Apply(perRow);

// ShowAmount of amounts beyond whole cents, up to the largest double: their exact integer
// digits, up to 309 of them, are what takes the time.
void showAmountLarge(benchmark::State& state, rules::Amount amount) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(amount);
        benchmark::DoNotOptimize(rules::ShowAmount(amount));
    }
}
BENCHMARK_CAPTURE(showAmountLarge, 2_to_46, 0x1p46)->Name("ShowAmountLarge/2^46");
BENCHMARK_CAPTURE(showAmountLarge, 2_to_53, 0x1p53)->Name("ShowAmountLarge/2^53");
BENCHMARK_CAPTURE(showAmountLarge, 1e20, 1e20)->Name("ShowAmountLarge/1e20");
BENCHMARK_CAPTURE(showAmountLarge, 1e100, -1e100)->Name("ShowAmountLarge/-1e100");
BENCHMARK_CAPTURE(showAmountLarge, 1e200, 1e200)->Name("ShowAmountLarge/1e200");
BENCHMARK_CAPTURE(showAmountLarge, largest, std::numeric_limits<double>::max())
    ->Name("ShowAmountLarge/1.8e308");

void fromTaxableWageRun(benchmark::State& state) {
    rules::Amount gain = kWages[rowOf(state)];
    rules::Amount m = bench::kDeduction;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gain);
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(rules::fromTaxableWage(gain, m, 0, rules::SmallTax::AsAmount));
    }
}
BENCHMARK(fromTaxableWageRun)->Name("fromTaxableWage")->Apply(perRow);

void fromTaxRun(benchmark::State& state) {
    rules::Amount t = kTaxes[rowOf(state)];
    rules::Amount m = bench::kDeduction;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(rules::fromTax(t, m, rules::SmallTax::AsAmount));
    }
}
BENCHMARK(fromTaxRun)->Name("fromTax")->Apply(perRow);

void fromAfterTaxRun(benchmark::State& state) {
    rules::Amount afterTax = kAfterTax[rowOf(state)];
    rules::Amount m = bench::kDeduction;
    for (auto _ : state) {
        benchmark::DoNotOptimize(afterTax);
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(rules::fromAfterTax(afterTax, m));
    }
}
BENCHMARK(fromAfterTaxRun)->Name("fromAfterTax")->Apply(perRow);

// ReadAmount on long texts: the time must grow no faster than the text.
void readAmountLong(benchmark::State& state, bench::TextShape shape) {
    const std::string text = bench::longText(shape, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(rules::ReadAmount(text));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void byLength(benchmark::internal::Benchmark* b) {
    b->ArgName("chars");
    for (const long length : bench::kLengths) {
        b->Arg(length);
    }
    b->Complexity();
}
BENCHMARK_CAPTURE(readAmountLong, digits, bench::TextShape::Digits)
    ->Name("ReadAmountLong/digits")
    ->Apply(byLength);
BENCHMARK_CAPTURE(readAmountLong, decimals, bench::TextShape::Decimals)
    ->Name("ReadAmountLong/decimals")
    ->Apply(byLength);
BENCHMARK_CAPTURE(readAmountLong, leading_blanks, bench::TextShape::LeadingBlanks)
    ->Name("ReadAmountLong/leading_blanks")
    ->Apply(byLength);
BENCHMARK_CAPTURE(readAmountLong, trailing_words, bench::TextShape::TrailingWords)
    ->Name("ReadAmountLong/trailing_words")
    ->Apply(byLength);

}  // namespace

BENCHMARK_MAIN();
