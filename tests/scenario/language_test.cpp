// The scenario language's own pieces that the stories lean on: the escapes for invisible
// characters, the JSON of a state, which other tools read, and the players' command line.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/parser.h"
#include "scenario/player_program.h"
#include "scenario/state_json.h"
#include "scenario/user.h"
#include "window/window_platform.h"

namespace {

using scenario::expandEscapes;

// The name becomes the last part of the generated test's name through caseName, so it must be
// unique within the suite and hold only letters, digits and underscores, or GoogleTest refuses to
// run.
struct EscapeCase {
    const char* name;
    const char* line;
    // An empty optional and an optional holding an unchanged line are different expectations: the
    // first wants expandEscapes to return false, the second wants it to return true and leave the
    // text alone, as for "@U+12G@".
    std::optional<std::string> expanded;  // nothing: the line is malformed
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it a
// failing case would be shown as raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name << ": " << c.line;
}

std::string caseName(const ::testing::TestParamInfo<EscapeCase>& c) {
    return c.param.name;
}

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, StandForTheCharacterOrAreRefused) {
    // A copy, since expandEscapes rewrites the string it is given and the parameter is const.
    std::string line = GetParam().line;
    const bool expanded = expandEscapes(line);
    // ASSERT rather than EXPECT: it leaves the test when the two disagree, so the optional below
    // is not dereferenced while empty.
    ASSERT_EQ(expanded, GetParam().expanded.has_value());
    if (expanded) {
        EXPECT_EQ(line, *GetParam().expanded);
    }
}

// The edges on both sides: 10FFFF is the highest code point taken and 110000 is refused, as is the
// surrogate D800. A sequence with no digits, a non-hex digit, seven digits or no closing @ is
// ordinary text and stays. In "@repeat 3 9@@U+41@" the first @ of the pair closes the repeat,
// which is left as written, and the second opens the escape, giving "@repeat 3 9@A". The expected
// control characters are split from "36000" because a \x escape would swallow the digits after it.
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
    // One character of each kind: two control characters, an invisible direction mark, the byte
    // FF, which is never valid UTF-8, and the quote and backslash that JSON must escape. The
    // literal is split so that \xff does not take in the digits.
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
    // The key "green" is answered with the name of the box whose background is InputGreen, here
    // Text1, and not with a colour.
    EXPECT_EQ(scenario::fieldAsJson(state, "green"), R"("Text1")");
    EXPECT_EQ(scenario::fieldAsJson(state, "focus"), R"("Combo1")");
    EXPECT_EQ(scenario::fieldAsJson(state, "values.gain"), "0");
    // An unknown key gives an empty optional, so a caller can tell it from a field whose value is
    // 0 or an empty text.
    EXPECT_EQ(scenario::fieldAsJson(state, "nothing"), std::nullopt);
    // The working values can be asked for by key, as above, but stay out of the whole state's
    // JSON.
    EXPECT_EQ(json.find("values.gain"), std::string::npos);
}

// What a story says about itself, read by the parser so that a story piped by hand plays as
// it does under the test runner.
struct DirectivesCase {
    const char* name;
    const char* story;
    // Expected in the order written, already split into words.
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

// Two spaces between arguments make no empty argument, and the carriage return of a Windows line
// end does not stick to "5001". Keys from several lines are gathered into one list in story order:
// "placed,focus" and then "values.m" give three entries. A line without a colon and reason, or
// with a space, bracket or quote in its keys, adds nothing and is not reported as an error here.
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
        // Typed text arrives in key presses, so gathering it here and ignoring the releases counts
        // a character once.
        void press(const scenario::KeyStroke& key) override { m_text += key.text; }
        void release(const scenario::KeyStroke&) override {}
        void commit(std::string_view) override {}
        void click(const scenario::Spot&) override {}
        void tripleClick(const scenario::Spot&) override {}
        void rightClick(const scenario::Spot&) override {}
        void middleClick(const scenario::Spot&) override {}
        void wheel(const scenario::Spot&, scenario::Way) override {}
        void drop(const scenario::Spot&, std::string_view) override {}
        void setClipboard(std::string_view) override {}
        void closeFrame(scenario::Frame) override {}
        // Built afresh from m_text at each call, so that an expect line in the story compares
        // against what has been typed so far.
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
    // "ab" three times is "ababab", then comes "c"; "x" zero times and an empty text twice add
    // nothing, which leaves "abababc". The third line's count does not fit in 32 bits and has to
    // be refused before anything of that length is built.
    const int status =
        scenario::play("p",
                       "type Text1 @repeat 3 ab@c@repeat 0 x@@repeat 2 @\nexpect Text1 abababc\n"
                       "type Text1 @repeat 99999999999 9@\nprint\n",
                       output, errors, user);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors.str(), "p: line 3: a repeat makes the line too long\n");
    EXPECT_EQ(output.str(), "");
}

// A user that writes down each primitive action it is given, to see what a command asks of
// every player.
class ActionLog final : public scenario::User {
public:
    void press(const scenario::KeyStroke& key) override { note("press", key); }
    void release(const scenario::KeyStroke& key) override { note("release", key); }
    void commit(std::string_view text) override { m_log += "commit " + std::string(text) + ";"; }
    void click(const scenario::Spot& spot) override { note("click", spot); }
    void tripleClick(const scenario::Spot& spot) override { note("tripleClick", spot); }
    void rightClick(const scenario::Spot& spot) override { note("rightClick", spot); }
    void middleClick(const scenario::Spot& spot) override { note("middleClick", spot); }
    // Recorder does without tap and longPress, so User has versions of its own for them.
    // Overriding them here lets the log show a touch as a touch.
    void tap(const scenario::Spot& spot) override { note("tap", spot); }
    void longPress(const scenario::Spot& spot) override { note("longPress", spot); }
    void wheel(const scenario::Spot& spot, scenario::Way) override { note("wheel", spot); }
    void drop(const scenario::Spot& spot, std::string_view) override { note("drop", spot); }
    void setClipboard(std::string_view text) override {
        m_log += "clipboard " + std::string(text) + ";";
    }
    void closeFrame(scenario::Frame) override { m_log += "close;"; }
    // The state never follows the logged actions: a command sees Text1 enabled and empty however
    // much was done before it.
    scenario::WindowState state() override {
        scenario::WindowState state;
        state.boxes[0].enabled = true;
        return state;
    }
    const std::string& log() const { return m_log; }

private:
    // Writes key number, slash, modifiers and then the text with no separator. For "ctrl+z" the
    // press of Ctrl already carries its own modifier, "press 15/2;", while its release no longer
    // does, "release 15/0;", and z in between reads "press 0/2z;".
    void note(const char* action, const scenario::KeyStroke& key) {
        m_log += std::string(action) + " " + std::to_string(static_cast<int>(key.key)) + "/" +
                 std::to_string(key.modifiers) + key.text + ";";
    }
    // Writes kind, control and index. The index tells menu entries apart: Undo in a context menu
    // is "7/Text1/0", Paste is "7/Combo1/4".
    void note(const char* action, const scenario::Spot& spot) {
        m_log += std::string(action) + " " + std::to_string(static_cast<int>(spot.kind)) + "/" +
                 std::string(window::controlName(spot.control)) + "/" + std::to_string(spot.index) +
                 ";";
    }
    std::string m_log;
};

struct CommandCase {
    const char* name;
    const char* line;
    const char* actions;  // what the user is asked to do, for a line that reads
    // Empty, not null, for a line that reads: the test looks at its first character to choose
    // which half to check.
    const char* error;    // or why the line is malformed
};
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name << ": " << c.line;
}

class Commands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Commands, AskTheUserForTheirPrimitiveActions) {
    ActionLog user;
    std::ostringstream output;
    std::ostringstream errors;
    const int status = scenario::play("p", GetParam().line, output, errors, user);
    if (GetParam().error[0] == '\0') {
        EXPECT_EQ(status, 0) << errors.str();
        EXPECT_EQ(user.log(), GetParam().actions);
    } else {
        // The log is not compared here, so the actions field of a malformed case has no effect.
        EXPECT_EQ(status, 2);
        EXPECT_EQ(errors.str(), std::string("p: line 1: ") + GetParam().error + "\n");
    }
}

// Keys by number: Ctrl 15, F10 16, Alt 17, Escape 2; modifiers Shift 1, Ctrl 2. Spots by
// number: EndOfText 0, Button 2, ContextItem 7.
INSTANTIATE_TEST_SUITE_P(
    Lines, Commands,
    ::testing::Values(
        CommandCase{"f10", "press F10", "press 16/0;release 16/0;", ""},
        CommandCase{"alt", "down Alt", "press 17/0;", ""},
        CommandCase{"undo", "press ctrl+z", "press 15/2;press 0/2z;release 0/2z;release 15/0;", ""},
        CommandCase{"redo", "press ctrl+shift+z",
                    "press 15/2;press 0/3z;release 0/3z;release 15/0;", ""},
        CommandCase{"no_ctrl_y", "press ctrl+y", "", "no key named \"ctrl+y\""},
        CommandCase{"menu_undo", "menu Text1 Undo", "rightClick 0/Text1/0;click 7/Text1/0;", ""},
        CommandCase{"long_press_paste", "longpress Combo1 Paste 5",
                    "clipboard 5;longPress 0/Combo1/0;tap 7/Combo1/4;", ""},
        CommandCase{"long_press_text", "longpress Text1 Copy 5", "",
                    "longpress: only Paste takes a text"},
        CommandCase{"long_press_entry", "longpress Text1 Undoo", "",
                    "longpress: no entry named \"Undoo\""},
        CommandCase{"tap_box", "tap Text1", "tap 0/Text1/0;", ""},
        CommandCase{"tap_button", "tap Command3", "tap 2/Command3/0;", ""},
        CommandCase{"tap_label", "tap Label2", "", "nothing to tap named \"Label2\""},
        CommandCase{"middle_click", "middleclick Text1", "middleClick 0/Text1/0;", ""},
        CommandCase{"middle_click_text", "middleclick Text1 5", "",
                    "middleclick takes only a box"}),
    [](const auto& test) { return std::string(test.param.name); });

// A player's command line and story, as every player's main reads them: the play and an
// option of the player's own here only write what they were given.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* story;
    // Handed to the PlayerProgram. When true, the keys that the story says differ in the real
    // window reach the play as leftOut; when false, that list stays empty for the same story.
    bool leavesOutDifferences;
    int status;
    const char* output;  // a usage for --help is checked for its lines, not written out here
    const char* errors;
};
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersOrPlaysTheStory) {
    const CommandLineCase& test = GetParam();
    std::vector<std::string> words{"p"};
    words.insert(words.end(), test.arguments.begin(), test.arguments.end());
    // These pointers lead into the strings of words, which must not grow or change until runPlayer
    // has returned.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // Ends the array as main's argv does; the count passed on comes from words and leaves this
    // entry out.
    argv.push_back(nullptr);
    // Makes a callback that writes its label, the screen, the left-out keys and the story text,
    // then returns the given status. The inner lambda captures by value because it outlives this
    // call; the labels are literals, so the view stays valid.
    const auto write = [](std::string_view what, int status) {
        return [what, status](const scenario::Story& story, const scenario::Streams& streams) {
            streams.out << what << ' ' << story.screen.width << 'x' << story.screen.height;
            for (const std::string& key : story.options.leftOut) {
                streams.out << ' ' << key;
            }
            streams.out << " [" << story.text << "]\n";
            return status;
        };
    };
    const scenario::PlayerProgram program{
        "p", "a window", test.leavesOutDifferences, {{"--own", "its own", write("own", 0)}}};
    std::istringstream input(test.story);
    std::ostringstream output;
    std::ostringstream errors;
    const int status = scenario::runPlayer(program, static_cast<int>(words.size()), argv.data(),
                                           {input, output, errors}, write("play", 1));
    EXPECT_EQ(status, test.status);
    EXPECT_EQ(errors.str(), test.errors);
    // The name decides the check: a case whose name starts with "help" has its output searched for
    // usage lines, and its output field is ignored.
    if (std::string_view(test.name).substr(0, 4) == "help") {
        // The usage names every option and the language's reference; the story is not read,
        // so that it does not wait for one on a terminal.
        for (const char* line :
             {"usage: p [--screen WIDTH HEIGHT] < STORY\n", "p --left-out < STORY\n",
              "p --own < STORY\n", "--own ", "a window", "scenario/LANGUAGE.md"}) {
            EXPECT_NE(output.str().find(line), std::string::npos) << line;
        }
        // Any reading would have moved the position from 0, or made tellg return -1 once the end
        // was hit.
        EXPECT_EQ(input.tellg(), 0);
    } else {
        EXPECT_EQ(output.str(), test.output);
    }
}

constexpr const char* kDiffers = "# real window differs in placed,focus: why\nprint\n";

// A screen on the command line wins over the story's: 9000x6000.5 is played although the story
// asks for 1 by 2. With neither, it is 28800x16200 twips, which is 1920x1080 pixels at the 15
// twips per pixel that the error text implies. A story's width of 1 is refused with its line
// number. Help wins over the rest, so "--screen 1 2 -h" reports no error about the small screen.
INSTANTIATE_TEST_SUITE_P(
    Players, CommandLine,
    ::testing::Values(
        CommandLineCase{"plays_on_the_default_screen",
                        {},
                        "print\n",
                        true,
                        1,
                        "play 28800x16200 [print\n]\n",
                        ""},
        CommandLineCase{"screen_from_the_command_line",
                        {"--screen", "9000", "6000.5"},
                        "# args: --screen 1 2\n",
                        false,
                        1,
                        "play 9000x6000.5 [# args: --screen 1 2\n]\n",
                        ""},
        CommandLineCase{"screen_from_the_story",
                        {},
                        "# args: --screen 3001 3002\n",
                        false,
                        1,
                        "play 3001x3002 [# args: --screen 3001 3002\n]\n",
                        ""},
        CommandLineCase{
            "story_screen_too_small",
            {},
            "# args: --screen 1 3002\n",
            false,
            2,
            "",
            "p: line 1: the screen must be at least 3000 \u00d7 3000 twips (200 \u00d7 200 "
            "pixels)\n"},
        CommandLineCase{"real_window_leaves_out",
                        {},
                        kDiffers,
                        true,
                        1,
                        "play 28800x16200 placed focus [# real window differs in placed,focus: "
                        "why\nprint\n]\n",
                        ""},
        CommandLineCase{"headless_window_shows_every_key",
                        {},
                        kDiffers,
                        false,
                        1,
                        "play 28800x16200 [# real window differs in placed,focus: why\nprint\n]\n",
                        ""},
        CommandLineCase{"left_out_named", {"--left-out"}, kDiffers, true, 0, "placed\nfocus\n", ""},
        CommandLineCase{
            "left_out_none_on_the_headless_window", {"--left-out"}, kDiffers, false, 0, "", ""},
        CommandLineCase{"own_option_with_the_story_screen",
                        {"--own"},
                        "# args: --screen 3003 4004\n",
                        true,
                        0,
                        "own 3003x4004 [# args: --screen 3003 4004\n]\n",
                        ""},
        // An option that asks about the story answers for a story whose arguments are wrong
        // too, with the default screen: the story's own run then reports them.
        CommandLineCase{"own_option_answers_despite_wrong_story_arguments",
                        {"--own"},
                        "# args: --own\n",
                        true,
                        0,
                        "own 28800x16200 [# args: --own\n]\n",
                        ""},
        CommandLineCase{"own_option_answers_despite_too_small_a_story_screen",
                        {"--own"},
                        "# args: --screen 3 4\n",
                        true,
                        0,
                        "own 28800x16200 [# args: --screen 3 4\n]\n",
                        ""},
        CommandLineCase{"screen_not_a_number",
                        {"--screen", "9000", "wide"},
                        "print\n",
                        true,
                        2,
                        "",
                        "p: --screen wants two numbers of twips\n"},
        CommandLineCase{"unknown_argument",
                        {"--frobnicate"},
                        "print\n",
                        true,
                        2,
                        "",
                        "usage: p [--screen WIDTH HEIGHT] < scenario\n"},
        CommandLineCase{"help", {"--help"}, "print\n", true, 0, "", ""},
        CommandLineCase{"help_among_other_arguments",
                        {"--screen", "1", "2", "-h"},
                        "print\n",
                        false,
                        0,
                        "",
                        ""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
