// Qt's own words in the window (the message boxes' button, the text boxes' context menu) in
// the user's language, with the calculator's own texts and its left-to-right layout unchanged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <memory>

#include "app/translations.h"

namespace {

// The texts a user meets in the toolkit's own words.
struct ToolkitWords {
    QString okButton;
    QStringList contextMenu;
};

// Builds a new message box and line edit on each call, because their texts are translated as they
// are created: call it after installing or removing a translator to read the words then in force.
// Nothing is shown on screen.
ToolkitWords toolkitWords() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("m"), QMessageBox::Ok);
    QLineEdit edit;
    // The caller owns this menu. Declared after the edit, it is destroyed before it, so the edit
    // never deletes it a second time as its child.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (const QAction* action : menu->actions()) {
        // A separator has no text, and an empty entry would fail the check that each item holds
        // Chinese.
        if (!action->isSeparator()) {
            items.append(action->text());
        }
    }
    return {box.button(QMessageBox::Ok)->text(), items};
}

// One Han character is enough, so an item that also carries a Latin mnemonic or shortcut still
// counts; an empty text gives false.
bool holdsHan(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar ch) { return ch.script() == QChar::Script_Han; });
}

// Each case starts and ends with no translation installed.
class ToolkitTranslation : public ::testing::Test {
protected:
    void SetUp() override { removeTranslations(); }
    void TearDown() override {
        removeTranslations();
        // Auto lets Qt derive the direction from the language again, so a direction fixed during
        // one test does not reach the next.
        QGuiApplication::setLayoutDirection(Qt::LayoutDirectionAuto);
    }
    // Finds only translators that are children of the application object. findChildren returns a
    // list of its own, so deleting them does not disturb the walk.
    static void removeTranslations() {
        // A translator removes itself from the application when it is deleted.
        qDeleteAll(qApp->findChildren<QTranslator*>());
    }
    // Counts by parentage, not by what Qt has installed: a translator with another parent would be
    // missed here and by the removal above.
    static qsizetype installed() { return qApp->findChildren<QTranslator*>().size(); }
};

struct LanguageCase {
    const char* name;
    const char* locale;
    const char* okButton;
};
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name << ": " << c.locale;
}

class ToolkitLanguage : public ToolkitTranslation,
                        public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(ToolkitLanguage, TheOkButtonSpeaksTheLocalesLanguage) {
    app::installToolkitTranslation(QLocale(QString::fromLatin1(GetParam().locale)));
    // toStdString gives UTF-8, the encoding in which the expected words are compared.
    EXPECT_EQ(toolkitWords().okButton.toStdString(), GetParam().okButton);
}

// The region decides the script: zh_SG expects the simplified 确定 like zh_CN, while zh_HK expects
// the traditional 確定 like zh_TW.
INSTANTIATE_TEST_SUITE_P(Locales, ToolkitLanguage,
                         ::testing::Values(LanguageCase{"simplified_chinese", "zh_CN", "确定"},
                                           LanguageCase{"chinese_of_singapore", "zh_SG", "确定"},
                                           LanguageCase{"traditional_chinese", "zh_TW", "確定"},
                                           LanguageCase{"chinese_of_hong_kong", "zh_HK", "確定"},
                                           LanguageCase{"korean", "ko_KR", "확인"},
                                           LanguageCase{"english", "en_US", "OK"},
                                           LanguageCase{"c_locale", "C", "OK"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& test) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique.
                             return std::string(test.param.name);
                         });

TEST_F(ToolkitTranslation, TheContextMenuOfATextBoxIsChineseForAChineseUser) {
    // Read before anything is installed, as the baseline for the number of items.
    const ToolkitWords english = toolkitWords();
    ASSERT_FALSE(english.contextMenu.isEmpty());
    for (const QString& item : english.contextMenu) {
        EXPECT_FALSE(holdsHan(item)) << item.toStdString();
    }
    app::installToolkitTranslation(QLocale(QStringLiteral("zh_CN")));
    const ToolkitWords chinese = toolkitWords();
    ASSERT_EQ(chinese.contextMenu.size(), english.contextMenu.size());
    for (const QString& item : chinese.contextMenu) {
        EXPECT_TRUE(holdsHan(item)) << item.toStdString();
    }
}

TEST_F(ToolkitTranslation, EnglishAndTheCLocaleReadNothing) {
    // Nothing is removed between rounds, so the count covers every locale tried so far.
    for (const char* locale : {"C", "en_US", "en_GB"}) {
        app::installToolkitTranslation(QLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(installed(), 0) << locale;
    }
}

TEST_F(ToolkitTranslation, ALanguageQtHasNoWordsForReadsNothing) {
    app::installToolkitTranslation(QLocale(QStringLiteral("sw_KE")));  // Swahili
    EXPECT_EQ(installed(), 0);
    EXPECT_EQ(toolkitWords().okButton, QStringLiteral("OK"));
}

TEST_F(ToolkitTranslation, ARightToLeftLanguageLeavesTheWindowLeftToRight) {
    app::installToolkitTranslation(QLocale(QStringLiteral("ar_EG")));
    // Stops here if nothing was installed, since an untranslated window is left-to-right anyway
    // and the direction checks would prove nothing.
    ASSERT_EQ(installed(), 1) << "Qt's Arabic translation is missing";
    EXPECT_NE(toolkitWords().okButton, QStringLiteral("OK"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    // A new widget without a parent takes its direction from the application.
    QWidget window;
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
}

TEST_F(ToolkitTranslation, InstalledOnceForTheSystemsLanguage) {
    // Run by CTest under LANG=zh_CN.UTF-8 and LANG=C.UTF-8 (see CMakeLists.txt), which names
    // the language it expects, as the program reads the user's language at start.
    const QString expected = qEnvironmentVariable("WAGE_TAX_EXPECTED_LANGUAGE");
    if (expected.isEmpty()) {
        GTEST_SKIP() << "run by CTest with the system's language set";
    }
    const QLocale system = QLocale::system();
    // Any value other than zh_CN is treated as expecting English.
    const bool chinese = expected == QStringLiteral("zh_CN");
    if (chinese) {
        // Confirms that the environment really set the system's language before the result is
        // judged by it.
        ASSERT_EQ(system.language(), QLocale::Chinese) << system.name().toStdString();
    } else {
        ASSERT_TRUE(system.language() == QLocale::English || system.language() == QLocale::C)
            << system.name().toStdString();
    }
    app::installToolkitTranslation(system);
    EXPECT_EQ(installed(), chinese ? 1 : 0);
    EXPECT_EQ(toolkitWords().okButton.toStdString(), chinese ? "确定" : "OK");
}

}  // namespace
