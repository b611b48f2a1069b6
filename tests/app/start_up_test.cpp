// The program as it starts: without a display it says so and ends; on Windows, the program file
// as Explorer shows it.
#include <gtest/gtest.h>

#include <QProcess>
#include <string>
#include <vector>

#include "calculator_window.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <QDir>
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
