// The program as it starts: without a display, or on a platform or display it cannot use, it says
// so in one line and ends; --help tells what it takes, as its manual page does; on Windows, the
// program file as Explorer shows it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "calculator_window.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace app_test {
namespace {

struct NoDisplayCase {
    const char* name;
    const char* display;  // nullptr: unset
};
void PrintTo(const NoDisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class CalculatorProgramWithout : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(CalculatorProgramWithout, ADisplaySaysSoInOneLineAndEndsWithStatus1) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows always has a desktop to open the window on";
#endif
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    if (GetParam().display != nullptr) {
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(GetParam().display));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CALCULATOR_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(
        errors.startsWith(QStringLiteral("wage-tax-calculator: no display to open the window on")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("xvfb-run"))) << errors.toStdString();
    EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Start, CalculatorProgramWithout,
    ::testing::Values(NoDisplayCase{"DisplayUnset", nullptr},
                      // No X server listens there: a display number far above any in use.
                      NoDisplayCase{"DisplayThatCannotBeOpened", ":64999"}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& test) {
        return std::string(test.param.name);
    });
// Starts the program with these arguments, with neither a display nor a platform nor a runtime
// directory in its environment but those given.
void start(QProcess& program, const QStringList& arguments,
           const std::vector<std::pair<const char*, const char*>>& variables = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) {
        environment.remove(QString::fromLatin1(name));
    }
    for (const auto& [name, value] : variables) {
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CALCULATOR_PROGRAM), arguments);
}

struct UnusableCase {
    const char* name;
    QStringList arguments;
    std::vector<std::pair<const char*, const char*>> variables;
    const char* named;             // the platform or display the line names
    const char* device = nullptr;  // where it exists, the platform may work: not tried
};
void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.name;
}

class CalculatorProgramOn : public ::testing::TestWithParam<UnusableCase> {};

// However the platform or the display is given, by Qt's options or its environment: one line
// that says so, status 1, nothing on the standard output, no runtime directory of its own left
// in the temporary folder; never Qt's abort.
TEST_P(CalculatorProgramOn, AnUnusablePlatformOrDisplaySaysSoInOneLineAndEndsWithStatus1) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has one platform, on its own desktop";
#endif
    const UnusableCase& c = GetParam();
    if (c.device != nullptr && QFile::exists(QString::fromLatin1(c.device))) {
        GTEST_SKIP() << c.device << " is there: the platform may well work";
    }
    const QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray temporaryPath = QFile::encodeName(temporary.path());
    std::vector<std::pair<const char*, const char*>> variables = c.variables;
    variables.emplace_back("TMPDIR", temporaryPath.constData());
    QProcess program;
    start(program, c.arguments, variables);
    const bool ended = program.waitForFinished(20000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    const std::string errors = program.readAllStandardError().toStdString();
    ASSERT_TRUE(ended) << "still running after 20 s; it printed: " << errors;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "it crashed; it printed: " << errors;
    EXPECT_EQ(program.exitCode(), 1) << errors;
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(errors.rfind("wage-tax-calculator: ", 0), 0U) << errors;
    EXPECT_NE(errors.find(c.named), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.back(), '\n') << errors;
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

// No X server listens at display numbers this far above those in use.
INSTANTIATE_TEST_SUITE_P(
    Start, CalculatorProgramOn,
    ::testing::Values(
        UnusableCase{"DisplayOptionWithNoServer", {"-display", ":64998"}, {}, ":64998"},
        UnusableCase{
            "DisplayOptionOnAnUnknownHost", {"-display", "nosuchhost:0"}, {}, "nosuchhost:0"},
        UnusableCase{"DisplayOptionWithTwoDashes", {"--display", ":64998"}, {}, ":64998"},
        UnusableCase{"DisplayOptionOverTheEnvironment",
                     {"-display", ":64998"},
                     {{"DISPLAY", ":64997"}, {"QT_QPA_PLATFORM", "xcb"}},
                     ":64998"},
        UnusableCase{
            "UnknownPlatformOption", {"-platform", "nosuchplatform"}, {}, "nosuchplatform"},
        UnusableCase{"UnknownPlatformOptionOverTheEnvironment",
                     {"-platform", "nosuchplatform"},
                     {{"QT_QPA_PLATFORM", "offscreen"}},
                     "nosuchplatform"},
        UnusableCase{
            "UnknownPlatformInTheEnvironment", {}, {{"QT_QPA_PLATFORM", "bogus"}}, "bogus"},
        UnusableCase{"PlatformNameWithControlCharacters",
                     {"-platform", "no\nsuch\x1b[31m"},
                     {},
                     "no?such?[31m"},
        UnusableCase{"WaylandWithoutACompositor", {}, {{"QT_QPA_PLATFORM", "wayland"}}, "wayland"},
        UnusableCase{
            "EachOfAListOfPlatforms", {}, {{"QT_QPA_PLATFORM", "bogus;wayland"}}, "bogus;wayland"},
        UnusableCase{
            "FramebufferWithoutADevice", {"-platform", "linuxfb"}, {}, "linuxfb", "/dev/fb0"},
        UnusableCase{"EglWithoutADevice", {"-platform", "eglfs"}, {}, "eglfs", "/dev/dri"},
        UnusableCase{"VulkanOnlyPlatform", {"-platform", "vkkhrdisplay"}, {}, "vkkhrdisplay"}),
    [](const ::testing::TestParamInfo<UnusableCase>& test) {
        return std::string(test.param.name);
    });

// Platforms that need no display start the window without one, by option as by environment.
TEST(CalculatorProgram, StartsOnAPlatformWithoutADisplay) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has one platform, on its own desktop";
#endif
    for (const QStringList& arguments :
         {QStringList{"-platform", "offscreen"}, QStringList{"--platform", "minimal"}}) {
        QProcess program;
        start(program, arguments);
        // Still running with its window after a while: it did not refuse to start.
        EXPECT_FALSE(program.waitForFinished(3000))
            << arguments.join(QLatin1Char(' ')).toStdString() << ": ended with status "
            << program.exitCode() << ": " << program.readAllStandardError().toStdString();
        program.kill();
        program.waitForFinished();
    }
}

TEST(CalculatorProgram, HelpTellsWhatItTakesAndEndsWithStatus0) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a Windows program has no console to print its usage on";
#endif
    QProcess program;
    start(program, {QStringLiteral("--help")});  // no display needed for that
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardError().toStdString(), "");
    const QString usage = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage: wage-tax-calculator")))
        << usage.toStdString();
    for (const char* word : {"-platform", "-display", "-style", "-reverse", "--help",
                             "QT_QPA_PLATFORM", "DISPLAY", "QT_SCALE_FACTOR"}) {
        EXPECT_TRUE(usage.contains(QString::fromLatin1(word))) << word << " missing from:\n"
                                                               << usage.toStdString();
    }
}

// The manual page lists the options and the variables that --help names, and no other.
TEST(CalculatorProgram, ManualPageNamesWhatHelpNames) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows has no manual pages";
#endif
    QProcess program;
    program.start(QStringLiteral(CALCULATOR_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(program.waitForFinished(10000));
    const QString usage = QString::fromUtf8(program.readAllStandardOutput());
    QFile page(QStringLiteral(MANUAL_PAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << MANUAL_PAGE;
    const QString manual = QString::fromUtf8(page.readAll());
    // In the page, each option or variable starts a tagged paragraph: ".BI \\-platform " name"",
    // ".B QT_QPA_PLATFORM"; in the usage, a line of its own.
    const auto named = [](const QString& text, const char* pattern) {
        QStringList names;
        const QRegularExpression name(QString::fromLatin1(pattern),
                                      QRegularExpression::MultilineOption);
        for (auto match = name.globalMatch(text); match.hasNext();) {
            names << match.next().captured(1).remove(QLatin1Char('\\'));
        }
        return names;
    };
    EXPECT_EQ(named(manual, R"(^\.BI? "?((?:\\-)+[a-z]+))"), named(usage, R"(^ +(--?[a-z]+))"))
        << usage.toStdString();
    EXPECT_EQ(named(manual, R"(^\.B ([A-Z][A-Z_]+)\b)"), named(usage, R"(^ +([A-Z][A-Z_]+)\b)"))
        << usage.toStdString();
}

#ifdef Q_OS_WIN
// The program as Explorer, the taskbar and the file's properties show it: its icon in 16, 24,
// 32, 48, 64 and 128 pixels, and version information that names it as its window does.
class ProgramFile : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(path.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << QString::fromStdWString(path).toStdString();
    }
    void TearDown() override {
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }
    // One string of the version information, in its Chinese (PRC) Unicode table.
    QString versionString(const wchar_t* name) {
        DWORD ignored = 0;
        std::vector<char> data(GetFileVersionInfoSizeW(path.c_str(), &ignored));
        if (data.empty() ||
            !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data())) {
            return QStringLiteral("(no version information)");
        }
        const std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data.data(), key.c_str(), &value, &length) || length == 0) {
            return QStringLiteral("(none)");
        }
        return QString::fromWCharArray(static_cast<const wchar_t*>(value));
    }

    const std::wstring path =
        QDir::toNativeSeparators(QStringLiteral(CALCULATOR_PROGRAM)).toStdWString();
    HMODULE module = nullptr;
};

TEST_F(ProgramFile, CarriesItsIconInEverySizeOnce) {
    // The icon group's directory: a header of three WORDs, then one 14-byte entry per image
    // that starts with its width and height in bytes.
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    const auto* bytes =
        static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(bytes, nullptr);
    const int count = bytes[4] | (bytes[5] << 8);
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        const unsigned char* entry = bytes + 6 + 14 * i;
        EXPECT_EQ(entry[0], entry[1]) << "image " << i << " is not square";
        sizes.push_back(entry[0]);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128}));
}

TEST_F(ProgramFile, NamesItselfAsItsWindowDoesAndCarriesItsVersion) {
    const QString caption =
        QString::fromUtf8(window::layout::kWindowCaption.data(),
                          static_cast<qsizetype>(window::layout::kWindowCaption.size()));
    EXPECT_EQ(versionString(L"FileDescription"), caption);
    EXPECT_EQ(versionString(L"ProductName"), caption);
    EXPECT_EQ(versionString(L"ProductVersion"), QStringLiteral(WAGE_TAX_VERSION));
    EXPECT_EQ(versionString(L"OriginalFilename"), QStringLiteral("wage-tax-calculator.exe"));
    EXPECT_TRUE(versionString(L"LegalCopyright").contains(QStringLiteral("MIT License")));
}
#endif

}  // namespace
}  // namespace app_test
