// Whole handler runs of the calculator window on the headless platform: what a key release
// costs once the toolkit has delivered it, from reading the boxes to writing the results.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "bench/long_texts.h"
#include "bench/row_inputs.h"
#include "scenario/headless_platform.h"
#include "scenario/headless_user.h"
#include "scenario/language.h"
#include "window/calculator_form.h"

namespace {

using bench::kRows;
using window::Control;

// The list entry of the deduction standard that the benchmarks choose.
std::size_t deductionEntry() {
    const auto& presets = window::layout::kDeductionPresets;
    return static_cast<std::size_t>(
        std::find(presets.begin(), presets.end(), bench::kDeductionText) - presets.begin());
}

struct Window {
    scenario::HeadlessPlatform platform;
    window::CalculatorForm form{platform};
    scenario::HeadlessUser headless{platform, form};
    scenario::Commands user{headless};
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
            w.user.choose(deductionEntry());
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

void text1KeyUp(benchmark::State& state) {
    Windows windows(Control::Command1, Control::Text1, bench::kWageTexts);
    for (auto _ : state) {
        windows.form().Text1KeyUp();
    }
}
BENCHMARK(text1KeyUp)->Name("Text1KeyUp");

void text2KeyUp(benchmark::State& state) {
    Windows windows(Control::Command2, Control::Text2, bench::kTaxTexts);
    for (auto _ : state) {
        windows.form().Text2KeyUp();
    }
}
BENCHMARK(text2KeyUp)->Name("Text2KeyUp");

void text3KeyUp(benchmark::State& state) {
    Windows windows(Control::Command3, Control::Text3, bench::kAfterTaxTexts);
    for (auto _ : state) {
        windows.form().Text3KeyUp();
    }
}
BENCHMARK(text3KeyUp)->Name("Text3KeyUp");

// Combo1's key release works out the direction of the green box again; the argument is the
// direction: 1 taxable wage, 2 tax, 3 after-tax income. (A list choice runs the same code.)
Windows windowsInDirection(const benchmark::State& state) {
    switch (state.range(0)) {
        case 2: return Windows(Control::Command2, Control::Text2, bench::kTaxTexts);
        case 3: return Windows(Control::Command3, Control::Text3, bench::kAfterTaxTexts);
        default: return Windows(Control::Command1, Control::Text1, bench::kWageTexts);
    }
}

void combo1KeyUp(benchmark::State& state) {
    Windows windows = windowsInDirection(state);
    for (auto _ : state) {
        windows.form().Combo1KeyUp();
    }
}
BENCHMARK(combo1KeyUp)->Name("Combo1KeyUp")->ArgName("direction")->DenseRange(1, 3);

// A paste over Text1's whole text: the text is put into the box, then its key release. The
// time must grow no faster than the text.
void pasteText1(benchmark::State& state) {
    Window w;
    w.form.FormLoad();
    w.user.choose(deductionEntry());
    const std::string text =
        bench::longText(bench::TextShape::Decimals, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        w.user.set(Control::Text1, text);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(pasteText1)
    ->Name("PasteText1")
    ->ArgName("chars")
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const long length : bench::kLengths) {
            b->Arg(length);
        }
        b->Complexity()->Unit(benchmark::kMicrosecond);
    });

}  // namespace

BENCHMARK_MAIN();
