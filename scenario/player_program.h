#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/parser.h"
#include "window/window_platform.h"

// What every player program does around the play: its command line, its story, its usage and
// its exit status. Each player's main names itself and the window it plays on, and gives
// `runPlayer` what it does with a story once that is read.
namespace scenario {

using window::ScreenTwips;

// The smallest screen a story can ask for, in twips each way: 200 pixels.
inline constexpr float kSmallestScreen = 3000.0f;

// The screen that "--screen WIDTH HEIGHT" asks for, 1920 × 1080 pixels without it: from the
// command line, or where that gives none, from the story's "# args:" line. Nothing, after a
// message on `errors`, when the arguments are wrong or the screen is smaller than
// kSmallestScreen either way (an error of the story's line 1 where the story asked for it).
std::optional<ScreenTwips> readArguments(std::string_view program, int argc, char** argv,
                                         const Directives& story, std::ostream& errors);

// Reads the whole of `input`, the story to play.
std::string readStory(std::istream& input);

// A story read, with what the command line and its directives ask for.
struct Story {
    std::string text;
    Directives directives;
    ScreenTwips screen;
    PlayOptions options;  // for `play`: the keys this player leaves out
};

struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& errors;
};

// What a player does with a story: plays it, or what an option of its own asks for. It
// returns the exit status.
using StoryRun = std::function<int(const Story& story, const Streams& streams)>;

struct PlayerProgram {
    std::string_view name;    // "calculator-script"
    std::string_view window;  // what it plays on, for its usage: "the headless window"
    // A real window cannot show some of what the headless one does: the player leaves out
    // the keys that the story's lines "# real window differs in KEY,...: REASON" name.
    bool leavesOutDifferences = false;
    // Options of its own, each given alone: instead of the play, `run` with the story, whose
    // screen comes from its "# args:" line.
    struct Option {
        std::string_view name;
        std::string_view help;
        StoryRun run;
    };
    std::vector<Option> options;
};

// A player's main. With "--help" anywhere on the command line: a short usage, which points to
// scenario/LANGUAGE.md, and status 0, without reading a story. Otherwise it reads the story
// from `streams.in`; "--left-out" prints the keys the player leaves out, one a line, and plays
// nothing; wrong arguments end it with a message and status 2; and else `play` runs with the
// story, and its status is the program's: 0, 1 for an expect that did not hold, 2 for a
// malformed line or a window that failed.
int runPlayer(const PlayerProgram& program, int argc, char** argv, const Streams& streams,
              const StoryRun& play);
// The same on the standard streams, which on Windows it sets to binary first: stories and
// their output are UTF-8 text with "\n" line ends on every system (in text mode Windows would
// write "\r\n" and stop reading at a pasted Ctrl+Z).
int runPlayer(const PlayerProgram& program, int argc, char** argv, const StoryRun& play);

}  // namespace scenario
