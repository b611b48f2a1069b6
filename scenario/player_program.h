#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "scenario/parser.h"
#include "window/window_platform.h"

// What every player program does around the play: its command line and its story.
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

}  // namespace scenario
