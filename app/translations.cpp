#include "app/translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace app {

namespace {

// Where Qt's translations are: beside the program on Windows, where Qt is linked in and
// the installer puts them; elsewhere where Qt itself was installed.
QString translationsFolder() {
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

// The endings of Qt's translation files that may hold the language of `name` (a BCP 47 name
// such as "zh-CN" or "pt-BR"), best first: the whole name, then shorter ones. Qt ships
// Chinese by script, as zh_CN for the simplified characters and zh_TW for the traditional,
// so every Chinese locale is led to one of the two.
QStringList fileEndingsFor(const QString& name) {
    const QLocale language(name);
    if (language.language() == QLocale::Chinese) {
        return {language.script() == QLocale::TraditionalChineseScript ? QStringLiteral("zh_TW")
                                                                       : QStringLiteral("zh_CN")};
    }
    QStringList endings;
    QString ending = name;
    ending.replace(QLatin1Char('-'), QLatin1Char('_'));
    while (!ending.isEmpty()) {
        endings.append(ending);
        const qsizetype cut = ending.lastIndexOf(QLatin1Char('_'));
        ending.truncate(cut < 0 ? 0 : cut);
    }
    return endings;
}

// Whether Qt's words need no translation for `name`: they are written in English.
bool speaksQtsOwnLanguage(const QString& name) {
    const QLocale::Language language = QLocale(name).language();
    return language == QLocale::English || language == QLocale::C;
}

}  // namespace

void installToolkitTranslation(const QLocale& locale) {
    QString file;
    const QDir folder(translationsFolder());
    for (const QString& name : locale.uiLanguages()) {
        if (speaksQtsOwnLanguage(name)) {
            return;  // the user's first language that Qt could speak is English
        }
        for (const QString& ending : fileEndingsFor(name)) {
            const QString candidate =
                folder.filePath(QStringLiteral("qtbase_") + ending + QStringLiteral(".qm"));
            if (QFileInfo::exists(candidate)) {
                file = candidate;
                break;
            }
        }
        if (!file.isEmpty()) {
            break;
        }
    }
    if (file.isEmpty()) {
        return;
    }
    // The file is mapped into memory, not read: only the pages of the words used are loaded.
    auto* translator = new QTranslator(qApp);
    if (!translator->load(file)) {
        delete translator;
        return;
    }
    // A right-to-left language's translation would turn the whole window around; the window's
    // places and its Chinese texts are left to right whatever language Qt speaks.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::installTranslator(translator);
}

}  // namespace app
