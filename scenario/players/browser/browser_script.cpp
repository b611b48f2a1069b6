// browser-script [--device phone] [--screen WIDTH HEIGHT]
//
// Plays a scenario from standard input on the calculator's page in headless Chromium, with
// input through the browser's own input path (the DevTools protocol's key, text, mouse and
// touch events), and prints what the page's elements show: the same language, output, errors
// and exit statuses as calculator-script, which plays it on the headless window (see
// scenario/players/headless/calculator_script.cpp for the commands). `--left-out` prints the keys
// where the story says that a real window differs from the headless one, one a line, and plays
// nothing.
//
// The page's viewport is the screen asked for, in whole CSS pixels of 15 twips; a size between
// two pixels is rounded to the nearer one. The site is the one the build was configured with.
//
// `--device phone` plays the story on a phone: a viewport of 390 × 844 CSS pixels at three
// device pixels each, a touch screen and the browser's mobile mode. A story that asks for a
// screen of its own keeps it there too; one that does not was written for the default screen
// of 1920 × 1080 pixels, and where Load puts the window depends on the screen, so on a phone
// `placed` is left out of what it prints, as a real window's differences are.
//
// Two things are errors of the story, with its line's number and status 2, as a malformed line
// is: a screen smaller than 3000 × 3000 twips (200 × 200 CSS pixels), on which no window can
// be used; and an action at a spot that is not drawn inside the viewport, which reaches
// nothing (a person could not do it). The rest of the story is not played.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <vector>

#include "scenario/language.h"
#include "scenario/players/browser/browser_user.h"

namespace {

constexpr std::string_view kProgram = "browser-script";

// The smallest screen on which a story can use the window at all, in twips.
constexpr float kSmallestScreen = 3000;

// The phone's viewport, in CSS pixels.
constexpr int kPhoneWidth = 390;
constexpr int kPhoneHeight = 844;

int toPixels(float twips) {
    return std::max(1, static_cast<int>(std::lround(twips / 15)));
}

std::string twips(float value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// The number of the story's line "# args: ...", which asks for its screen (its first line).
int argumentsLine(std::string_view story) {
    int number = 1;
    for (std::size_t at = 0; at < story.size(); ++number) {
        const std::size_t end = std::min(story.find('\n', at), story.size());
        if (story.substr(at, end - at).rfind("# args:", 0) == 0) {
            return number;
        }
        at = end + 1;
    }
    return 1;
}

// Plays the story a line at a time, so that an action that reached nothing stops it at its
// own line: each line is played as the story's line of that number, after as many empty
// lines, so that its errors carry that number.
int playLines(std::string_view story, web_player::BrowserUser& user,
              const scenario::PlayOptions& options) {
    int status = 0;
    std::string lines;
    for (int number = 1; !story.empty(); ++number) {
        const std::size_t end = story.find('\n');
        const std::string_view line = story.substr(0, end);
        story.remove_prefix(end == std::string_view::npos ? story.size() : end + 1);
        lines.assign(static_cast<std::size_t>(number - 1), '\n');
        lines += line;
        const int played = scenario::play(kProgram, lines, std::cout, std::cerr, user, options);
        if (played == 2) {
            return 2;
        }
        status = std::max(status, played);
        if (const auto& missed = user.missed()) {
            std::cout.flush();
            std::cerr << kProgram << ": line " << number << ": " << *missed << '\n';
            return 2;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string story = scenario::readStory(std::cin);
    const scenario::Directives directives = scenario::readDirectives(story);
    // "--device phone" first, then what every player takes.
    std::vector<char*> arguments(argv, argv + argc);
    bool phone = false;
    if (arguments.size() >= 3 && std::string_view(arguments[1]) == "--device") {
        if (std::string_view(arguments[2]) != "phone") {
            std::cerr << kProgram << ": --device knows only phone\n";
            return 2;
        }
        phone = true;
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    const bool listLeftOut =
        arguments.size() == 2 && std::string_view(arguments[1]) == "--left-out";
    const bool ownScreen = !directives.arguments.empty() || (arguments.size() > 1 && !listLeftOut);
    std::vector<std::string> leftOut = directives.realWindowDiffers;
    if (phone && !ownScreen &&
        std::find(leftOut.begin(), leftOut.end(), "placed") == leftOut.end()) {
        leftOut.emplace_back("placed");
    }
    if (listLeftOut) {
        // The page shows what the real window shows, and differs where it does.
        for (const std::string& key : leftOut) {
            std::cout << key << '\n';
        }
        return 0;
    }
    const auto screen = scenario::readArguments(kProgram, static_cast<int>(arguments.size()),
                                                arguments.data(), directives, std::cerr);
    if (!screen) {
        return 2;
    }
    if (screen->width < kSmallestScreen || screen->height < kSmallestScreen) {
        const std::string size = twips(screen->width) + " × " + twips(screen->height);
        const std::string where = arguments.size() > 1
                                      ? std::string("--screen")
                                      : "line " + std::to_string(argumentsLine(story));
        std::cerr << kProgram << ": " << where << ": a screen of " << size
                  << " twips is too small to show the window: the smallest is 3000 × 3000\n";
        return 2;
    }
    int width = toPixels(screen->width);
    int height = toPixels(screen->height);
    if (phone && !ownScreen) {
        width = kPhoneWidth;
        height = kPhoneHeight;
    }
    web_player::Driver driver(
        {WAGE_TAX_NODE, WAGE_TAX_DRIVER, WAGE_TAX_SITE, WAGE_TAX_CHROMIUM, width, height, phone});
    if (!driver.ready()) {
        std::cerr << kProgram << ": the page did not come up: " << driver.error() << '\n';
        return 2;
    }
    web_player::BrowserUser user(driver);
    scenario::PlayOptions options;
    options.leftOut = leftOut;
    const int status = playLines(story, user, options);
    if (!driver.ready()) {
        std::cerr << kProgram << ": the browser failed: " << driver.error() << '\n';
        return 2;
    }
    return status;
}
