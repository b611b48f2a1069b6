// browser-script [--screen WIDTH HEIGHT]
//
// Plays a scenario from standard input on the calculator's page in headless Chromium, with
// input through the browser's own input path (the DevTools protocol's key, text and mouse
// events), and prints what the page's elements show: the same language, output, errors and
// exit statuses as calculator-script, which plays it on the headless window (see
// scenario/players/headless/calculator_script.cpp for the commands). `--left-out` prints the keys
// where the story says that a real window differs from the headless one, one a line, and plays
// nothing.
//
// The page's viewport is the screen asked for, in whole CSS pixels of 15 twips; a size between
// two pixels is rounded to the nearer one. The site is the one the build was configured with.

#include <algorithm>
#include <cmath>
#include <iostream>

#include "scenario/language.h"
#include "scenario/players/browser/browser_user.h"

namespace {

constexpr std::string_view kProgram = "browser-script";

int toPixels(float twips) {
    return std::max(1, static_cast<int>(std::lround(twips / 15)));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string story = scenario::readStory(std::cin);
    const scenario::Directives directives = scenario::readDirectives(story);
    if (argc == 2 && std::string_view(argv[1]) == "--left-out") {
        // The page shows what the real window shows, and differs where it does.
        for (const std::string& key : directives.realWindowDiffers) {
            std::cout << key << '\n';
        }
        return 0;
    }
    const auto screen = scenario::readArguments(kProgram, argc, argv, directives, std::cerr);
    if (!screen) {
        return 2;
    }
    web_player::Driver driver({WAGE_TAX_NODE, WAGE_TAX_DRIVER, WAGE_TAX_SITE, WAGE_TAX_CHROMIUM,
                               toPixels(screen->width), toPixels(screen->height)});
    if (!driver.ready()) {
        std::cerr << kProgram << ": the page did not come up: " << driver.error() << '\n';
        return 2;
    }
    web_player::BrowserUser user(driver);
    scenario::PlayOptions options;
    options.leftOut = directives.realWindowDiffers;
    const int status = scenario::play(kProgram, story, std::cout, std::cerr, user, options);
    if (!driver.ready()) {
        std::cerr << kProgram << ": the browser failed: " << driver.error() << '\n';
        return 2;
    }
    return status;
}
