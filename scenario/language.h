#pragma once

// The scenario language: a story of what a user does at the calculator window, one command
// a line, and what the window then shows (scenario/LANGUAGE.md). The same story is played on
// every window; this is the part the players share, one home per concern:
#include "scenario/commands.h"        // the commands, each written once over the user's actions
#include "scenario/parser.h"          // the story's lines, escapes, repeats and directives
#include "scenario/player_program.h"  // a player program's command line and story
#include "scenario/state_json.h"      // the window's state, as print and expect write it
#include "scenario/text.h"            // the text's characters
#include "scenario/user.h"            // the user's primitive actions, which each player plays
