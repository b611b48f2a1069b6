#include "scenario/player_program.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <system_error>
#include <vector>

#include "rules/number_text.h"
#include "scenario/headless_platform.h"

namespace scenario {
namespace {

std::optional<float> readTwips(std::string_view text) {
    float value = 0;
    const auto [end, error] = rules::fromChars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string readStory(std::istream& input) {
    std::string story;
    char buffer[1 << 16];
    while (input.read(buffer, sizeof buffer) || input.gcount() > 0) {
        story.append(buffer, static_cast<std::size_t>(input.gcount()));
    }
    return story;
}

std::optional<ScreenTwips> readArguments(std::string_view program, int argc, char** argv,
                                         const Directives& story, std::ostream& errors) {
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

}  // namespace scenario
