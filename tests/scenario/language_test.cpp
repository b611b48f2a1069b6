// The scenario language's own pieces that the stories lean on: the escapes for invisible
// characters, and the JSON of a state, which other tools read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scenario/language.h"

namespace {

using scenario::expandEscapes;

struct EscapeCase {
    const char* name;
    const char* line;
    std::optional<std::string> expanded;  // nothing: the line is malformed
};
void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name << ": " << c.line;
}

std::string caseName(const ::testing::TestParamInfo<EscapeCase>& c) {
    return c.param.name;
}

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, StandForTheCharacterOrAreRefused) {
    std::string line = GetParam().line;
    const bool expanded = expandEscapes(line);
    ASSERT_EQ(expanded, GetParam().expanded.has_value());
    if (expanded) {
        EXPECT_EQ(line, *GetParam().expanded);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Escapes,
    ::testing::Values(EscapeCase{"control", "set Text1 @U+1@@U+1B@36000",
                                 "set Text1 \x01\x1b"
                                 "36000"},
                      EscapeCase{"direction_mark", "@U+200f@5@U+200E@", "\u200f5\u200e"},
                      EscapeCase{"beyond_the_basic_plane", "@U+1F600@", "\U0001F600"},
                      EscapeCase{"highest", "@U+10FFFF@", "\U0010FFFF"},
                      EscapeCase{"not_an_escape_kept", "a@b @U+@ @U+12G@ @U+1234567@ @U+41",
                                 "a@b @U+@ @U+12G@ @U+1234567@ @U+41"},
                      EscapeCase{"next_to_a_repeat", "@repeat 3 9@@U+41@", "@repeat 3 9@A"},
                      EscapeCase{"surrogate", "@U+D800@", std::nullopt},
                      EscapeCase{"beyond_unicode", "@U+110000@", std::nullopt}),
    caseName);

TEST(StateAsJson, WritesInvisibleAndBrokenCharactersSoTheyCanBeRead) {
    scenario::WindowState state;
    state.boxes[0].text =
        "\x01\x7f\u200f\xff"
        "36000\"\\";
    state.boxes[0].background = window::Background::InputGreen;
    state.boxes[0].enabled = true;
    state.focus = window::Control::Combo1;
    const std::string json = scenario::toJson(state);
    EXPECT_EQ(json.substr(0, json.find(',')), R"({"Text1":"\u0001\u007f\u200f)"
                                              "\xEF\xBF\xBD"
                                              R"(36000\"\\")");
    EXPECT_EQ(scenario::fieldAsJson(state, "green"), R"("Text1")");
    EXPECT_EQ(scenario::fieldAsJson(state, "focus"), R"("Combo1")");
    EXPECT_EQ(scenario::fieldAsJson(state, "values.gain"), "0");
    EXPECT_EQ(scenario::fieldAsJson(state, "nothing"), std::nullopt);
    EXPECT_EQ(json.find("values.gain"), std::string::npos);
}

}  // namespace
