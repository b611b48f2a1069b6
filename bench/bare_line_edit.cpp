// bare-line-edit STORY LENGTH
//
// The floor that Qt itself sets for a huge text in a text box: a bare QLineEdit, alone in its
// window, in Text1's font, size and alignment and with no length limit, given the input of one
// of bench/huge_texts.sh's stories the way the real window's player gives it, each input
// followed by its repaint:
//
//   set         a click at the end of the box, a triple click, the text on the clipboard, Ctrl+V
//   paste       a click at the end, the text on the clipboard, Ctrl+V
//   set+keys    set, then a click at the end, 1, 2 and 3 typed and two Backspaces
//   paste+keys  paste, then the same
//   set+print   set, then the box's text read out as UTF-8
//   type        a click at the end, then the text typed a key at a time
//   print       nothing: the box shown, and the program ended
//
// The text is "420000." and zeros up to LENGTH characters. No form, no other control: the run's
// time and memory, measured from outside, are Qt's own. Exits 1 where the box does not end
// with the text in it.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/fonts.h"
#include "app/twips.h"
#include "app/utf8.h"
#include "window/form_layout.h"

namespace {

// The box repainted, and whatever else the input left for the event loop done.
void settle(QLineEdit& box) {
    QApplication::processEvents();
    box.repaint();
}

// A click just inside the right edge near the bottom, where the text ends, as the player
// clicks at the end of a text.
void clickAtTheEnd(QLineEdit& box) {
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier,
                      QPoint(box.width() - 3, box.height() - 3));
    settle(box);
    if (box.cursorPosition() != box.text().size()) {
        // Qt finds the place of a click in single precision: in a text millions of pixels
        // wide it lands short of the end, and the cursor is put there as the player puts it.
        box.end(false);
        settle(box);
    }
}

// Three clicks near the top of the box, away from where a click at the end lands, so that
// the click at the end that follows starts a series of its own, as the player's do.
void tripleClick(QLineEdit& box) {
    const QPoint top(box.width() - 3, 2);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, top);
    settle(box);
    QTest::mouseDClick(&box, Qt::LeftButton, Qt::NoModifier, top);
    settle(box);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, top);
    settle(box);
}

void key(QLineEdit& box, Qt::Key key, const QString& text,
         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::Press, &box, key, text, modifiers);
    settle(box);
    QTest::sendKeyEvent(QTest::Release, &box, key, text, modifiers);
    settle(box);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    app::installFontSubstitutes();
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare-line-edit STORY LENGTH\n");
        return 2;
    }
    const std::string story = argv[1];
    const int length = std::max(7, std::atoi(argv[2]));
    const QString text = QStringLiteral("420000.") + QString(length - 7, QLatin1Char('0'));

    QLineEdit box;
    box.setMaxLength(std::numeric_limits<int>::max());
    box.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto& text1 = *std::find_if(
        window::layout::kControls.begin(), window::layout::kControls.end(),
        [](const auto& control) { return control.control == window::Control::Text1; });
    box.setFont(app::fontFor(text1.font));
    box.resize(app::toPixels(text1).size());
    box.setText(QStringLiteral("0"));
    box.show();
    if (!QTest::qWaitForWindowExposed(&box)) {
        std::fprintf(stderr, "bare-line-edit: the box was not exposed\n");
        return 1;
    }

    if (story == "print") {
        return 0;
    }
    QString expected = text;
    if (story == "type") {
        clickAtTheEnd(box);
        expected = QStringLiteral("0") + text;
        for (const QChar character : text) {
            const Qt::Key code = character == QLatin1Char('.')
                                     ? Qt::Key_Period
                                     : static_cast<Qt::Key>(Qt::Key_0 + character.digitValue());
            key(box, code, QString(character));
        }
    } else {
        clickAtTheEnd(box);
        if (story.rfind("set", 0) == 0) {
            tripleClick(box);
        }
        if (story.rfind("paste", 0) == 0) {
            expected = QStringLiteral("0") + text;
        }
        QApplication::clipboard()->setText(text);
        key(box, Qt::Key_V, QString(), Qt::ControlModifier);
        if (story.size() > 5 && story.compare(story.size() - 5, 5, "+keys") == 0) {
            clickAtTheEnd(box);
            for (const char digit : std::string("123")) {
                key(box, static_cast<Qt::Key>(Qt::Key_0 + (digit - '0')), QString(QChar(digit)));
            }
            key(box, Qt::Key_Backspace, QString());
            key(box, Qt::Key_Backspace, QString());
            expected += QStringLiteral("1");
        }
        if (story == "set+print") {
            std::fprintf(stdout, "%zu\n", app::toUtf8(box.text()).size());
        }
    }
    if (box.text() != expected) {
        std::fprintf(stderr, "bare-line-edit: the box holds %lld characters, not %lld\n",
                     static_cast<long long>(box.text().size()),
                     static_cast<long long>(expected.size()));
        return 1;
    }
    return 0;
}
