// Bytes as a story in the scenario language, read and played on the headless window, twice.
// The play ends with status 0, or 1 with a numbered line on the errors for each expect that
// did not hold, or 2 with a numbered line last for the malformed one; what it printed is one
// line of JSON for each print; and the second play prints and reports exactly what the
// first did.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "scenario/headless_platform.h"
#include "scenario/headless_user.h"
#include "scenario/parser.h"
#include "scenario/player_program.h"
#include "window/calculator_form.h"

namespace {

struct Played {
    int status;
    std::string output;
    std::string errors;
};

Played playOnce(std::string_view story, const scenario::Directives& directives,
                window::ScreenTwips screen) {
    scenario::HeadlessPlatform platform(screen);
    window::CalculatorForm form(platform);
    scenario::HeadlessUser user(platform, form);
    form.FormLoad();
    std::ostringstream output;
    std::ostringstream errors;
    scenario::PlayOptions options;
    options.leftOut = directives.realWindowDiffers;
    // Long enough for every command, short enough that a story typed a character at a time
    // stays quick.
    options.longestLine = 4096;
    const int status = scenario::play("fuzz", story, output, errors, user, options);
    return {status, output.str(), errors.str()};
}

[[noreturn]] void fail(const char* what, const Played& played) {
    std::fprintf(stderr, "%s\nstatus %d\nerrors:\n%s\n", what, played.status,
                 played.errors.c_str());
    std::abort();
}

// Every line of `text` starts with `prefix`, and for errors a line number follows.
bool everyLine(std::string_view text, std::string_view prefix, bool numbered) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return false;  // every line ends with a line end
        }
        const std::string_view line = text.substr(0, end);
        if (line.substr(0, prefix.size()) != prefix) {
            return false;
        }
        if (numbered) {
            std::size_t digits = prefix.size();
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
                ++digits;
            }
            if (digits == prefix.size() || line.substr(digits, 2) != ": ") {
                return false;
            }
        }
        text.remove_prefix(end + 1);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view story(reinterpret_cast<const char*>(data), size);
    const scenario::Directives directives = scenario::readDirectives(story);
    std::ostringstream ignored;
    char program[] = "fuzz";
    char* argv[] = {program, nullptr};
    const auto screen = scenario::readArguments("fuzz", 1, argv, directives, ignored);
    if (!screen) {
        return 0;  // the story's arguments are refused before anything is played
    }
    const Played first = playOnce(story, directives, *screen);
    if (first.status < 0 || first.status > 2) {
        fail("the status is not 0, 1 or 2", first);
    }
    if ((first.status == 0) != first.errors.empty()) {
        fail("errors without a failure, or a failure without errors", first);
    }
    if (!everyLine(first.errors, "fuzz: line ", true)) {
        fail("an error line is not numbered", first);
    }
    if (!everyLine(first.output, "{", false)) {
        fail("a printed line is not a state", first);
    }
    const Played second = playOnce(story, directives, *screen);
    if (second.status != first.status || second.output != first.output ||
        second.errors != first.errors) {
        fail("the second play differs from the first", second);
    }
    return 0;
}
