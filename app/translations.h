#pragma once

#include <QLocale>

// The toolkit's own words (the message boxes' button, the text boxes' context menu) in the
// user's language. The calculator's own texts are Chinese and are not translated.
namespace app {

// Loads Qt's translation for the first of the locale's languages that has one, and installs
// it in the application; the window keeps its left-to-right layout whatever the language. For
// English, the language Qt's words are written in, or for the C locale, nothing is read at
// all. The translations come from Qt's translations folder (on Debian from the package
// qt6-translations-l10n); on Windows from the folder "translations" beside the program. Call
// once, after the application exists and before the first widget is shown.
void installToolkitTranslation(const QLocale& locale);

}  // namespace app
