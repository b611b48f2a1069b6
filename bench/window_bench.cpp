// Whole handler runs of the calculator window on the headless platform: what a key release
// costs once the toolkit has delivered it, from reading the boxes to writing the results.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>

#include "bench/long_texts.h"
#include "bench/row_inputs.h"
#include "window/calculator_form.h"
#include "window/headless_platform.h"
#include "window/headless_user.h"

namespace {

using bench::kRows;
using window::Control;

struct Window {
    window::HeadlessPlatform platform;
    window::CalculatorForm form{platform};
    window::HeadlessUser user{platform, form};
};

// One window for each row of the table, in the direction of `button`, with `texts[row]`
// in that direction's box and the deduction standard chosen from the list.
struct Windows {
    std::array<Window, kRows> windows;
    std::size_t next = 0;

    Windows(Control button, Control box, const std::array<std::string_view, kRows>& texts) {
        for (std::size_t row = 0; row < kRows; ++row) {
            Window& w = windows[row];
            w.form.FormLoad();
            w.user.click(button);
            w.user.choose(bench::kDeductionText);
            w.user.set(box, texts[row]);
        }
    }
    // The windows refer to their own platforms: never copied, only built in place.
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // The rows in turn, so that every row's path is part of the figure.
    window::CalculatorForm& form() {
        window::CalculatorForm& form = windows[next].form;
        next = next + 1 == kRows ? 0 : next + 1;
        return form;
    }
};

void Text1KeyUp(benchmark::State& state) {
    Windows windows(Control::Command1, Control::Text1, bench::kWageTexts);
    for (auto _ : state) {
        windows.form().Text1KeyUp();
    }
}
BENCHMARK(Text1KeyUp);

void Text2KeyUp(benchmark::State& state) {
    Windows windows(Control::Command2, Control::Text2, bench::kTaxTexts);
    for (auto _ : state) {
        windows.form().Text2KeyUp();
    }
}
BENCHMARK(Text2KeyUp);

void Text3KeyUp(benchmark::State& state) {
    Windows windows(Control::Command3, Control::Text3, bench::kAfterTaxTexts);
    for (auto _ : state) {
        windows.form().Text3KeyUp();
    }
}
BENCHMARK(Text3KeyUp);

// Combo1's handlers work out the direction of the green box again; the argument is the
// direction: 1 taxable wage, 2 tax, 3 after-tax income.
Windows windowsInDirection(const benchmark::State& state) {
    switch (state.range(0)) {
        case 2: return Windows(Control::Command2, Control::Text2, bench::kTaxTexts);
        case 3: return Windows(Control::Command3, Control::Text3, bench::kAfterTaxTexts);
        default: return Windows(Control::Command1, Control::Text1, bench::kWageTexts);
    }
}

void Combo1KeyUp(benchmark::State& state) {
    Windows windows = windowsInDirection(state);
    for (auto _ : state) {
        windows.form().Combo1KeyUp();
    }
}
BENCHMARK(Combo1KeyUp)->ArgName("direction")->DenseRange(1, 3);

void Combo1Click(benchmark::State& state) {
    Windows windows = windowsInDirection(state);
    for (auto _ : state) {
        windows.form().Combo1Click();
    }
}
BENCHMARK(Combo1Click)->ArgName("direction")->DenseRange(1, 3);

void byLength(benchmark::internal::Benchmark* b) {
    b->ArgName("chars");
    for (const long length : bench::kLengths) {
        b->Arg(length);
    }
    b->Complexity()->Unit(benchmark::kMicrosecond);
}

// A long text already in Text1, then its key release: the handler alone.
void Text1KeyUpLong(benchmark::State& state, bench::TextShape shape) {
    Window w;
    w.form.FormLoad();
    w.user.choose(bench::kDeductionText);
    w.user.set(Control::Text1, bench::longText(shape, static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        w.form.Text1KeyUp();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(Text1KeyUpLong, digits, bench::TextShape::Digits)->Apply(byLength);
BENCHMARK_CAPTURE(Text1KeyUpLong, decimals, bench::TextShape::Decimals)->Apply(byLength);
BENCHMARK_CAPTURE(Text1KeyUpLong, leading_blanks, bench::TextShape::LeadingBlanks)->Apply(byLength);
BENCHMARK_CAPTURE(Text1KeyUpLong, trailing_words, bench::TextShape::TrailingWords)->Apply(byLength);

// A paste over Text1's whole text: the text is put into the box, then its key release.
void PasteText1(benchmark::State& state) {
    Window w;
    w.form.FormLoad();
    w.user.choose(bench::kDeductionText);
    const std::string text =
        bench::longText(bench::TextShape::Decimals, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        w.user.set(Control::Text1, text);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(PasteText1)->Apply(byLength);

}  // namespace

BENCHMARK_MAIN();
