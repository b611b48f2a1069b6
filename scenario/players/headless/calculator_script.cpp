// calculator-script [--screen WIDTH HEIGHT | --left-out | --help] < STORY
//
// Plays a story of the scenario language (scenario/LANGUAGE.md) on the calculator window with
// no toolkit, as a user at the real window would, and prints what its `print` lines ask for.
// The headless window shows every key of the state: `--left-out` prints nothing.

#include "scenario/headless_platform.h"
#include "scenario/headless_user.h"
#include "scenario/parser.h"
#include "scenario/player_program.h"
#include "window/calculator_form.h"

int main(int argc, char** argv) {
    const scenario::PlayerProgram program{"calculator-script", "the headless window", false, {}};
    return scenario::runPlayer(program, argc, argv,
                               [&](const scenario::Story& story, const scenario::Streams& streams) {
                                   scenario::HeadlessPlatform platform(story.screen);
                                   window::CalculatorForm form(platform);
                                   scenario::HeadlessUser user(platform, form);
                                   form.FormLoad();
                                   return scenario::play(program.name, story.text, streams.out,
                                                         streams.errors, user, story.options);
                               });
}
