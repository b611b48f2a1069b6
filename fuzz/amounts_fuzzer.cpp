// Any bytes, as the text of a box, through ReadAmount; then RoundCents and ShowAmount of the
// amount read and of each eight bytes of the input taken as a double. Aborts, with what it
// found, on the first amount that breaks one of the rules below.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/shown_amount.h"
#include "rules/amount.h"

namespace {

[[noreturn]] void fail(const char* what, double x, const std::string& shown = {}) {
    std::fprintf(stderr, "amount %a (%.17g): %s [%s]\n", x, x, what, shown.c_str());
    std::abort();
}

// Rounding and showing one amount, finite or not.
void checkAmount(double x) {
    const double cents = rules::RoundCents(x);
    if (!std::isfinite(x)) {
        // Infinities and NaN come back as they are, and show as the out-of-range text.
        if (std::isnan(x) ? !std::isnan(cents) : cents != x) {
            fail("RoundCents changed an infinity or NaN", x);
        }
        const std::string shown = rules::ShowAmount(x);
        if (shown != rules::kOutOfRangeText) {
            fail("ShowAmount of an infinity or NaN is not the out-of-range text", x, shown);
        }
        return;
    }
    if (!std::isfinite(cents)) {
        fail("RoundCents of a finite amount is not finite", x);
    }
    // The nearest cent is at most half a cent away, give or take the rounding of that cent
    // to a double; from 2^46 on every double is its own nearest cent.
    if (std::fabs(x) >= 0x1p46 ? cents != x
                               : std::fabs(cents - x) > 0.005 + std::fabs(x) * 0x1p-52) {
        fail("RoundCents is more than half a cent away", x);
    }
    if (rules::RoundCents(cents) != cents) {
        fail("RoundCents of a rounded amount moved it", x);
    }

    const std::string shown = rules::ShowAmount(x);
    if (!fuzz::followsAmountPattern(shown)) {
        fail("ShowAmount broke the pattern #,000.00", x, shown);
    }
    // A minus only where the rounded amount is below zero: no "-000.00".
    if ((shown.front() == '-') != (cents < 0)) {
        fail("ShowAmount's sign disagrees with the rounded amount", x, shown);
    }
    if (rules::ShowAmount(cents) != shown) {
        fail("ShowAmount of the rounded amount shows something else", x, shown);
    }
    std::string plain = shown;
    std::erase(plain, ',');
    if (rules::ReadAmount(plain) != cents) {
        fail("the shown amount reads back as another amount than RoundCents", x, shown);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double read = rules::ReadAmount(text);
    if (std::isnan(read)) {
        fail("ReadAmount gave NaN", read);
    }
    checkAmount(read);

    for (std::size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data + at, sizeof raw);
        checkAmount(raw);
    }
    return 0;
}
