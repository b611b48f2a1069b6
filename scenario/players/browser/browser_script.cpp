// browser-script [--screen WIDTH HEIGHT | --left-out | --help] < STORY
//
// Plays a story of the scenario language (scenario/LANGUAGE.md) on the calculator's page in
// headless Chromium, with input through the browser's own input path (the DevTools protocol's
// key, text and mouse events), and prints what the page's elements show: the same output,
// errors and exit statuses as the other players. The page shows what the real window shows,
// and leaves out the keys where the story says that a real window differs.
//
// The page's viewport is the screen asked for, in whole CSS pixels of 15 twips; a size between
// two pixels is rounded to the nearer one. The site is the one the build was configured with.

#include <algorithm>
#include <cmath>
#include <ostream>

#include "scenario/parser.h"
#include "scenario/player_program.h"
#include "scenario/players/browser/browser_user.h"

namespace {

int toPixels(float twips) {
    return std::max(1, static_cast<int>(std::lround(twips / 15)));
}

}  // namespace

int main(int argc, char** argv) {
    const scenario::PlayerProgram program{
        "browser-script", "the calculator's page in headless Chromium", true, {}};
    return scenario::runPlayer(
        program, argc, argv, [&](const scenario::Story& story, const scenario::Streams& streams) {
            web_player::Driver driver({WAGE_TAX_NODE, WAGE_TAX_DRIVER, WAGE_TAX_SITE,
                                       WAGE_TAX_CHROMIUM, toPixels(story.screen.width),
                                       toPixels(story.screen.height)});
            if (!driver.ready()) {
                streams.errors << program.name << ": the page did not come up: " << driver.error()
                               << '\n';
                return 2;
            }
            web_player::BrowserUser user(driver);
            const int status = scenario::play(program.name, story.text, streams.out, streams.errors,
                                              user, story.options);
            if (!driver.ready()) {
                streams.errors << program.name << ": the browser failed: " << driver.error()
                               << '\n';
                return 2;
            }
            return status;
        });
}
