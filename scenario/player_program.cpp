/*
 * Turns a player's command line and the story on standard input into a single call: the play, or
 * one of the player's own options. The order in runPlayer matters: help is answered before the
 * story is read, the directives are taken from the text, and the screen is settled last because
 * the story's first line may supply it. A Story value carries all of this to the callback, whose
 * result becomes the exit status.
 */
#include "scenario/player_program.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <istream>
#include <ostream>
#include <sstream>
#include <system_error>
#include <vector>

#include "rules/number_text.h"
#include "scenario/headless_platform.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace scenario {
namespace {

// The whole text must be one finite number: for "3000x" the parse ends before the x, so end falls
// short of the text's end and the result is nothing.
std::optional<float> readTwips(std::string_view text) {
    float value = 0;
    const auto [end, error] = rules::fromChars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Starts at 1 to pass over the program's name. runPlayer asks this first, so a help flag beside
// wrong arguments still gives the usage and status 0.
bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            return true;
        }
    }
    return false;
}

void printUsage(const PlayerProgram& program, std::ostream& out) {
    const std::string_view name = program.name;
    out << "usage: " << name << " [--screen WIDTH HEIGHT] < STORY\n";
    out << "       " << name << " --left-out < STORY\n";
    for (const auto& option : program.options) {
        out << "       " << name << ' ' << option.name << " < STORY\n";
    }
    out << "       " << name << " --help\n"
        << "Plays a story of the scenario language, read from standard input, and writes the\n"
        << "window's state to standard output where a print line asks. It plays on\n"
        << program.window << ".\n";
    const auto row = [&out](std::string_view option, std::string_view help) {
        constexpr std::size_t kWidth = 23;
        // Capping the size at 22 keeps the subtraction from wrapping round and leaves at least one
        // space: "--left-out" has 10 characters and gets 13 spaces, while a longer name than 22
        // gets one and pushes its help to the right.
        out << "  " << option << std::string(kWidth - std::min(option.size(), kWidth - 1), ' ')
            << help << '\n';
    };
    row("--screen WIDTH HEIGHT", "the screen in twips: 28800 16200 without it, or the story's");
    row("", "first line \"# args: ...\"");
    row("--left-out", "the keys this player leaves out of the state, one a line");
    for (const auto& option : program.options) {
        row(option.name, option.help);
    }
    out << "Exit status 0 when every expect held, 1 when one did not, 2 for a malformed line\n"
        << "or wrong arguments. The language: scenario/LANGUAGE.md in the calculator's sources.\n";
}

}  // namespace

std::string readStory(std::istream& input) {
    std::string story;
    char buffer[1 << 16];
    // A last, short block makes read fail though its bytes are in the buffer, so gcount decides
    // whether to go on. For 70000 bytes the second read fails with 4464 bytes, which are still
    // appended, and the third yields 0 and ends the loop.
    while (input.read(buffer, sizeof buffer) || input.gcount() > 0) {
        story.append(buffer, static_cast<std::size_t>(input.gcount()));
    }
    return story;
}

std::optional<ScreenTwips> readArguments(std::string_view program, int argc, char** argv,
                                         const Directives& story, std::ostream& errors) {
    // The views point into argv or the story's directives, which both outlive the call. With argc
    // 0 or 1 the range is empty, and the story's line is consulted.
    std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const bool fromStory = arguments.empty();
    if (fromStory) {
        arguments.assign(story.arguments.begin(), story.arguments.end());
    }
    if (arguments.empty()) {
        return HeadlessPlatform::kDefaultScreen;
    }
    if (arguments.size() == 3 && arguments[0] == "--screen") {
        const auto width = readTwips(arguments[1]);
        const auto height = readTwips(arguments[2]);
        // Tests the size only when both numbers were read, so "--screen abc 100" gets the message
        // about two numbers below.
        if (width && height && (*width < kSmallestScreen || *height < kSmallestScreen)) {
            // No desktop is smaller: on one that small the window could not be moved to
            // show each of its controls in turn, which a story's clicks rely on.
            errors << program << (fromStory ? ": line 1: " : ": --screen: ")
                   << "the screen must be at least 3000 × 3000 twips (200 × 200 pixels)\n";
            return std::nullopt;
        }
        if (width && height) {
            return ScreenTwips{*width, *height};
        }
        errors << program << ": --screen wants two numbers of twips\n";
        return std::nullopt;
    }
    errors << "usage: " << program << " [--screen WIDTH HEIGHT] < scenario\n";
    return std::nullopt;
}

int runPlayer(const PlayerProgram& program, int argc, char** argv, const Streams& streams,
              const StoryRun& play) {
    if (asksForHelp(argc, argv)) {
        printUsage(program, streams.out);
        return 0;
    }
    Story story{readStory(streams.in), {}, HeadlessPlatform::kDefaultScreen, {}};
    story.directives = readDirectives(story.text);
    if (program.leavesOutDifferences) {
        story.options.leftOut = story.directives.realWindowDiffers;
    }
    // Comes before readArguments, which would refuse this flag. A player that leaves no
    // differences out prints nothing here.
    if (argc == 2 && std::string_view(argv[1]) == "--left-out") {
        for (const std::string& key : story.options.leftOut) {
            streams.out << key << '\n';
        }
        return 0;
    }
    const PlayerProgram::Option* option = nullptr;
    for (const auto& own : program.options) {
        if (argc == 2 && std::string_view(argv[1]) == own.name) {
            option = &own;
        }
    }
    // An option that asks about the story (the screen to start an X server with) is answered
    // for a story whose screen is wrong too, with the default screen, on which the story's own
    // run then reports the error.
    std::ostringstream unheard;
    // Passing 1 for argc hides the option from readArguments, which would otherwise take it for a
    // wrong argument.
    const auto screen = readArguments(program.name, option ? 1 : argc, argv, story.directives,
                                      option ? unheard : streams.errors);
    if (!screen && !option) {
        return 2;
    }
    story.screen = screen.value_or(HeadlessPlatform::kDefaultScreen);
    return option ? option->run(story, streams) : play(story, streams);
}

int runPlayer(const PlayerProgram& program, int argc, char** argv, const StoryRun& play) {
#ifdef _WIN32
    // The C streams are switched because the C++ standard streams work through them by default.
    for (FILE* stream : {stdin, stdout, stderr}) {
        _setmode(_fileno(stream), _O_BINARY);
    }
#endif
    return runPlayer(program, argc, argv, Streams{std::cin, std::cout, std::cerr}, play);
}

}  // namespace scenario
