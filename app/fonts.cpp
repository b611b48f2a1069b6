#include "app/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

#include "app/utf8.h"

namespace app {

#ifdef Q_OS_WIN
namespace {

// Chinese Windows has the faces themselves, and Qt always asks for a face by its own name
// before any substitute. Next come their English names, under which a Windows in another
// language may list the same faces; the faces of Linux desktops only after those.
void insertWindowsNames() {
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("SimSun"), QStringLiteral("NSimSun")});
    QFont::insertSubstitution(QStringLiteral("隶书"), QStringLiteral("LiSu"));
}

}  // namespace
#endif

void installFontSubstitutes() {
#ifdef Q_OS_WIN
    insertWindowsNames();
#endif
    // A Song (Ming) face for 宋体, a brush face for 隶书, and the metric twin of Times New Roman;
    // the first one installed wins.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                                QStringLiteral("Noto Serif CJK SC"), QStringLiteral("SimSun")});
    QFont::insertSubstitutions(QStringLiteral("隶书"),
                               {QStringLiteral("AR PL UKai CN"), QStringLiteral("LXGW WenKai"),
                                QStringLiteral("AR PL UKai TW"), QStringLiteral("LiSu")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")});
}

QString plainChineseFace() {
    // First the faces installed for 宋体, which the window's controls already draw with, so
    // that the menus and the message boxes load no second Chinese face (a few megabytes of it
    // would stay mapped in memory for the four characters of the menu bar); then sans-serif
    // faces with the Chinese of the mainland, most common first.
    QStringList candidates = QFont::substitutes(QStringLiteral("宋体"));
    candidates += {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                   QStringLiteral("Droid Sans Fallback")};
    const QStringList installed = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString& face : candidates) {
        if (installed.contains(face, Qt::CaseInsensitive)) {
            return face;
        }
    }
    return {};
}

void usePlainFaceForDesktopChinese() {
    const QString plain = plainChineseFace();
    if (plain.isEmpty()) {
        return;
    }
    // The application's font, and the fonts a desktop theme may give menus and message
    // boxes of their own: each keeps its faces and gains the plain one after them, so that
    // Latin text is unchanged and Chinese comes from the plain face.
    for (const char* className : {static_cast<const char*>(nullptr), "QMenuBar", "QMenu",
                                  "QMessageBox", "QMessageBoxLabel"}) {
        QFont font = QApplication::font(className);
        QStringList faces = font.families();
        if (!faces.contains(plain)) {
            faces.append(plain);
        }
        font.setFamilies(faces);
        QApplication::setFont(font, className);
    }
}

QFont fontFor(const window::layout::Font& font) {
    // Normal weight, upright, no underline or strike-out. The character set follows from the
    // face: Qt picks glyphs by writing system, not by a charset number.
    QFont qfont(toQString(font.face));
    qfont.setPointSizeF(font.points);
    qfont.setWeight(QFont::Normal);
    qfont.setStyle(QFont::StyleNormal);
    return qfont;
}

}  // namespace app
