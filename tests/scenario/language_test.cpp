// The scenario language's own pieces that the stories lean on: the escapes for invisible
// characters, and the JSON of a state, which other tools read.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/parser.h"
#include "scenario/state_json.h"
#include "scenario/user.h"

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

// What a story says about itself, read by the parser so that a story piped by hand plays as
// it does under the test runner.
struct DirectivesCase {
    const char* name;
    const char* story;
    std::vector<std::string> arguments;
    std::vector<std::string> differs;
};
void PrintTo(const DirectivesCase& c, std::ostream* os) {
    *os << c.name;
}

class Directives : public ::testing::TestWithParam<DirectivesCase> {};

TEST_P(Directives, AreReadFromTheStory) {
    const auto directives = scenario::readDirectives(GetParam().story);
    EXPECT_EQ(directives.arguments, GetParam().arguments);
    EXPECT_EQ(directives.realWindowDiffers, GetParam().differs);
}

INSTANTIATE_TEST_SUITE_P(
    Stories, Directives,
    ::testing::Values(
        DirectivesCase{"arguments_on_the_first_line",
                       "# args: --screen  9000 5001\r\nprint\n",
                       {"--screen", "9000", "5001"},
                       {}},
        DirectivesCase{"arguments_only_on_the_first_line", "print\n# args: --screen 1 2\n", {}, {}},
        DirectivesCase{"keys_that_differ",
                       "# args: --screen 1 2\n# real window differs in placed,focus: why\n"
                       "# real window differs in values.m: and why\n",
                       {"--screen", "1", "2"},
                       {"placed", "focus", "values.m"}},
        DirectivesCase{"no_reason_or_odd_keys_no_directive",
                       "# real window differs in placed\n# real window differs in a b: x\n"
                       "# real window differs in ]\": x\n",
                       {},
                       {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Play, ExpandsRepeatsAndStopsAtAMalformedLine) {
    // A user that shows only what was typed into Text1's state, enough to see the repeats.
    class Recorder final : public scenario::User {
    public:
        void press(const scenario::KeyStroke& key) override { m_text += key.text; }
        void release(const scenario::KeyStroke&) override {}
        void commit(std::string_view) override {}
        void click(const scenario::Spot&) override {}
        void tripleClick(const scenario::Spot&) override {}
        void rightClick(const scenario::Spot&) override {}
        void wheel(const scenario::Spot&, scenario::Way) override {}
        void drop(const scenario::Spot&, std::string_view) override {}
        void setClipboard(std::string_view) override {}
        void closeFrame(scenario::Frame) override {}
        scenario::WindowState state() override {
            scenario::WindowState state;
            state.boxes[0].enabled = true;
            state.boxes[0].text = m_text;
            return state;
        }

    private:
        std::string m_text;
    } user;
    std::ostringstream output;
    std::ostringstream errors;
    const int status =
        scenario::play("p",
                       "type Text1 @repeat 3 ab@c@repeat 0 x@@repeat 2 @\nexpect Text1 abababc\n"
                       "type Text1 @repeat 99999999999 9@\nprint\n",
                       output, errors, user);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors.str(), "p: line 3: a repeat makes the line too long\n");
    EXPECT_EQ(output.str(), "");
}

}  // namespace
