// browser-script [--device phone] [--screen WIDTH HEIGHT | --left-out | --help] < STORY
//
// Plays a story of the scenario language (scenario/LANGUAGE.md) on the calculator's page in
// headless Chromium, with input through the browser's own input path (the DevTools protocol's
// key, text, mouse and touch events), and prints what the page's elements show: the same
// output, errors and exit statuses as the other players. The page shows what the real window
// shows, and leaves out the keys where the story says that a real window differs.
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
#include <cmath>
#include <iostream>
#include <ostream>
#include <vector>

#include "scenario/parser.h"
#include "scenario/player_program.h"
#include "scenario/players/browser/browser_user.h"

namespace {

constexpr std::string_view kName = "browser-script";

// The smallest screen on which a story can use the window at all, in twips.
constexpr float kSmallestScreen = 3000;

// The phone's viewport, in CSS pixels.
constexpr int kPhoneWidth = 390;
constexpr int kPhoneHeight = 844;

int toPixels(float twips) {
    return std::max(1, static_cast<int>(std::lround(twips / 15)));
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

// On a phone, a story without a screen of its own leaves out where Load put the window.
std::vector<std::string> leftOutOn(bool phone, bool ownScreen, std::vector<std::string> keys) {
    if (phone && !ownScreen && std::find(keys.begin(), keys.end(), "placed") == keys.end()) {
        keys.emplace_back("placed");
    }
    return keys;
}

// Plays the story a line at a time, so that an action that reached nothing stops it at its
// own line: each line is played as the story's line of that number, after as many empty
// lines, so that its errors carry that number.
int playLines(std::string_view story, web_player::BrowserUser& user,
              const scenario::PlayOptions& options, const scenario::Streams& streams) {
    int status = 0;
    std::string lines;
    for (int number = 1; !story.empty(); ++number) {
        const std::size_t end = story.find('\n');
        const std::string_view line = story.substr(0, end);
        story.remove_prefix(end == std::string_view::npos ? story.size() : end + 1);
        lines.assign(static_cast<std::size_t>(number - 1), '\n');
        lines += line;
        const int played = scenario::play(kName, lines, streams.out, streams.errors, user, options);
        if (played == 2) {
            return 2;
        }
        status = std::max(status, played);
        if (const auto& missed = user.missed()) {
            streams.out.flush();
            streams.errors << kName << ": line " << number << ": " << *missed << '\n';
            return 2;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // "--device phone" first, then what every player takes.
    std::vector<char*> arguments(argv, argv + argc);
    bool phone = false;
    if (arguments.size() >= 3 && std::string_view(arguments[1]) == "--device") {
        if (std::string_view(arguments[2]) != "phone") {
            std::cerr << kName << ": --device knows only phone\n";
            return 2;
        }
        phone = true;
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    const bool screenGiven = arguments.size() > 1 && std::string_view(arguments[1]) == "--screen";
    const bool listLeftOut =
        arguments.size() == 2 && std::string_view(arguments[1]) == "--left-out";
    if (phone && listLeftOut) {
        // The keys a real window leaves out, and on a phone perhaps where Load put it.
        const std::string story = scenario::readStory(std::cin);
        const scenario::Directives directives = scenario::readDirectives(story);
        for (const std::string& key :
             leftOutOn(phone, !directives.arguments.empty(), directives.realWindowDiffers)) {
            std::cout << key << '\n';
        }
        return 0;
    }
    const scenario::PlayerProgram program{
        kName, "the calculator's page in headless Chromium (--device phone: on a phone)", true, {}};
    return scenario::runPlayer(
        program, static_cast<int>(arguments.size()), arguments.data(),
        [&](const scenario::Story& story, const scenario::Streams& streams) {
            if (story.screen.width < kSmallestScreen || story.screen.height < kSmallestScreen) {
                const std::string where = screenGiven
                                              ? std::string("--screen")
                                              : "line " + std::to_string(argumentsLine(story.text));
                streams.errors << kName << ": " << where
                               << ": the screen must be at least 3000 × 3000 twips (200 × 200 "
                                  "pixels)\n";
                return 2;
            }
            const bool ownScreen = screenGiven || !story.directives.arguments.empty();
            const bool phoneScreen = phone && !ownScreen;
            web_player::Driver driver(
                {WAGE_TAX_NODE, WAGE_TAX_DRIVER, WAGE_TAX_SITE, WAGE_TAX_CHROMIUM,
                 phoneScreen ? kPhoneWidth : toPixels(story.screen.width),
                 phoneScreen ? kPhoneHeight : toPixels(story.screen.height), phone});
            if (!driver.ready()) {
                streams.errors << kName << ": the page did not come up: " << driver.error() << '\n';
                return 2;
            }
            web_player::BrowserUser user(driver);
            scenario::PlayOptions options = story.options;
            options.leftOut = leftOutOn(phone, ownScreen, options.leftOut);
            const int status = playLines(story.text, user, options, streams);
            if (!driver.ready()) {
                streams.errors << kName << ": the browser failed: " << driver.error() << '\n';
                return 2;
            }
            return status;
        });
}
