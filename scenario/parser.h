#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/user.h"

// The scenario language's reading: a story of what a user does at the calculator window,
// one command a line (scenario/LANGUAGE.md), read and played through `Commands` on a `User`.
namespace scenario {

// Replaces each "@U+XXXX@" (1 to 6 hex digits) with that character in UTF-8, so that no
// invisible character needs to stand raw in a scenario file; false when one names no
// character (a surrogate, or beyond U+10FFFF).
bool expandEscapes(std::string& line);

// What a story says about itself in lines that the commands skip: the arguments of its first
// line "# args: ...", and the keys of print's JSON named by lines "# real window differs in
// KEY[,KEY...]: REASON", where the real window cannot show what the headless one does.
struct Directives {
    std::vector<std::string> arguments;
    std::vector<std::string> realWindowDiffers;
};
Directives readDirectives(std::string_view story);

struct PlayOptions {
    // Keys that print and expect leave out, and that run_scenario leaves out of the expected
    // output too: the real window's differences that the story names.
    std::vector<std::string> leftOut;
    // The longest line, in bytes once its repeats are written out; a longer one is malformed.
    std::size_t longestLine = std::size_t{1} << 26;
};

// Plays `story` on `user`, `print` lines to `output`. "@repeat COUNT TEXT@" in a line stands
// for TEXT written COUNT times. Returns 0, or 1 when an `expect` line did not hold, or 2 for a
// malformed line, with the line's number on `errors` and the rest of the story not played.
int play(std::string_view program, std::string_view story, std::ostream& output,
         std::ostream& errors, User& user, const PlayOptions& options = {});

}  // namespace scenario
