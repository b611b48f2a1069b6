// key-release-bench JSON_FILE [RELEASES] [PASTES]
//
// The calculator window on real widgets, on Qt's offscreen platform: how long a key release
// in Text1 takes from the event's delivery to the box until both result boxes hold their
// new texts and have been repainted. The keys alternate between a digit and Backspace, so
// every release changes both results. The figures, in microseconds:
//
//   release   the key release alone (its key press delivered and repainted beforehand)
//   paste     Ctrl+V of a million characters over the whole text, then the release of V
//   bare      the same paste into a bare QLineEdit: the floor that Qt itself sets
//
// and where the time of the first two goes: for a paste, the key press (Qt's insertion of the
// text and its layout); the release's delivery with the form's handler (the results are in
// their boxes when it returns), of that the form's handler alone, and the repaint that
// follows. Each as median, 90th percentile, minimum and maximum, written to JSON_FILE and
// shown on the console.
//
// RELEASES (default 2000) and PASTES (default 7) say how many of each are measured. Not a
// test: it exits 0 unless the window did not show what it should.

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "app/fonts.h"
#include "app/qt_window_platform.h"
#include "app/twips.h"
#include "app/utf8.h"
#include "bench/long_texts.h"
#include "rules/amount.h"
#include "rules/directions.h"
#include "window/calculator_form.h"
#include "window/form_layout.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes each paint of the watched widgets.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(std::vector<QWidget*> widgets) : m_widgets(std::move(widgets)) {
        for (QWidget* widget : m_widgets) {
            widget->installEventFilter(this);
        }
        m_painted.assign(m_widgets.size(), false);
    }
    void reset() { std::fill(m_painted.begin(), m_painted.end(), false); }
    bool allPainted() const {
        return std::all_of(m_painted.begin(), m_painted.end(), [](bool p) { return p; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            for (std::size_t i = 0; i < m_widgets.size(); ++i) {
                if (m_widgets[i] == watched) {
                    m_painted[i] = true;
                }
            }
        }
        return false;
    }

private:
    std::vector<QWidget*> m_widgets;
    std::vector<bool> m_painted;
};

struct Figures {
    const char* name;
    std::vector<double> microseconds;
};

// The figures as one JSON object: {"release": {"median": ..., "p90": ..., ...}, ...}, and the
// same on the console.
void write(const char* path, std::vector<Figures> all) {
    std::FILE* json = std::fopen(path, "w");
    if (json == nullptr) {
        std::fprintf(stderr, "key-release-bench: cannot write %s\n", path);
        std::exit(1);
    }
    std::fprintf(json, "{\n");
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::vector<double>& v = all[i].microseconds;
        std::sort(v.begin(), v.end());
        const auto at = [&](double q) { return v[static_cast<std::size_t>(q * (v.size() - 1))]; };
        const double median =
            v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        std::fprintf(json,
                     "  \"%s\": {\"unit\": \"us\", \"count\": %zu, \"median\": %.3f, "
                     "\"p90\": %.3f, \"min\": %.3f, \"max\": %.3f}%s\n",
                     all[i].name, v.size(), median, at(0.9), v.front(), v.back(),
                     i + 1 < all.size() ? "," : "");
        std::printf("%-16s %5zu  median %9.1f us  p90 %9.1f us  min %9.1f us  max %9.1f us\n",
                    all[i].name, v.size(), median, at(0.9), v.front(), v.back());
    }
    std::fprintf(json, "}\n");
    if (std::fclose(json) != 0) {
        std::fprintf(stderr, "key-release-bench: cannot write %s\n", path);
        std::exit(1);
    }
}

class Bench {
public:
    Bench() {
        m_form.FormLoad();
        m_platform.deliverEventsTo(m_form);
        m_platform.show();
        if (!QTest::qWaitForWindowExposed(&m_platform.mainWindow())) {
            fail("the window was not exposed");
        }
        m_text1 = box("Text1");
        m_text2 = box("Text2");
        m_text3 = box("Text3");
        m_watch = std::make_unique<PaintWatch>(std::vector<QWidget*>{m_text2, m_text3});
        m_text1->setFocus();
        QTest::keyClicks(m_text1, QStringLiteral("15000"));
        settle();
    }

    // Where the time of a release or a paste goes.
    struct Parts {
        Figures press;
        Figures handled;
        Figures form;  // of `handled`: the form's handler alone, called directly
        Figures repainted;
    };

    // One digit or one Backspace: its press, then its release, each delivered to Text1.
    void keystroke(int i, Figures& release, Parts& parts) {
        const bool digit = i % 2 == 0;
        const Qt::Key key = digit ? Qt::Key_0 : Qt::Key_Backspace;
        QTest::sendKeyEvent(QTest::Press, m_text1, key, digit ? QStringLiteral("0") : QString(),
                            Qt::NoModifier);
        settle();  // the press's own repaint of Text1, outside the release's figure
        release.microseconds.push_back(micro(timedRelease(key, Qt::NoModifier, parts)));
    }

    // Ctrl+A, then Ctrl+V of `text` over it.
    void paste(const QString& text, Figures& paste, Parts& parts) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(m_text1, Qt::Key_A, Qt::ControlModifier);
        settle();
        const Clock::time_point pressed = Clock::now();
        QTest::sendKeyEvent(QTest::Press, m_text1, Qt::Key_V, QString(), Qt::ControlModifier);
        const Clock::duration pressTime = Clock::now() - pressed;
        const Clock::duration released = timedRelease(Qt::Key_V, Qt::ControlModifier, parts);
        paste.microseconds.push_back(micro(pressTime + released));
        parts.press.microseconds.push_back(micro(pressTime));
        if (m_text1->text().size() != text.size()) {
            fail("the paste did not land in Text1");
        }
        // Back to a short text, untimed, so that every paste replaces the same kind of text.
        m_text1->setText(QStringLiteral("15000"));
        settle();
    }

private:
    static double micro(Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    }

    [[noreturn]] static void fail(const char* what) {
        std::fprintf(stderr, "key-release-bench: %s\n", what);
        std::exit(1);
    }

    QLineEdit* box(const char* name) {
        auto* found = m_platform.mainWindow().findChild<QLineEdit*>(QString::fromLatin1(name));
        if (found == nullptr) {
            fail("a box is missing");
        }
        return found;
    }

    // Processes what is pending, repaints included.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
    }

    // Delivers the key's release to Text1 and processes events until both result boxes
    // show the results of Text1's text and have been painted since; checks the texts.
    Clock::duration timedRelease(Qt::Key key, Qt::KeyboardModifiers modifiers, Parts& parts) {
        m_watch->reset();
        const Clock::time_point start = Clock::now();
        QTest::sendKeyEvent(QTest::Release, m_text1, key, QString(), modifiers);
        const Clock::time_point handled = Clock::now();
        while (!m_watch->allPainted()) {
            QApplication::processEvents();
            if (Clock::now() - start > std::chrono::seconds(10)) {
                fail("the result boxes were not repainted");
            }
        }
        const Clock::time_point repainted = Clock::now();
        parts.handled.microseconds.push_back(micro(handled - start));
        parts.repainted.microseconds.push_back(micro(repainted - handled));
        const rules::ResultTexts expected =
            rules::fromTaxableWage(rules::ReadAmount(app::toUtf8(m_text1->text())),
                                   m_form.values().m, 0, rules::SmallTax::AsAmount)
                .shown;
        if (app::toUtf8(m_text2->text()) != expected.first ||
            app::toUtf8(m_text3->text()) != expected.second) {
            fail("the result boxes do not show the results of Text1");
        }
        // Once more, called directly and timed alone: the form's share of `handled`; the
        // rest is QLineEdit's own handling of the release.
        const Clock::time_point direct = Clock::now();
        m_form.Text1KeyUp();
        parts.form.microseconds.push_back(micro(Clock::now() - direct));
        settle();
        return repainted - start;
    }

    app::QtWindowPlatform m_platform;
    window::CalculatorForm m_form{m_platform};
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLineEdit* m_text3 = nullptr;
    std::unique_ptr<PaintWatch> m_watch;
};

// Qt's own floor for the paste: the same text pasted over the whole text of a bare
// QLineEdit, alone in its window, in Text1's font, size and alignment and with no length
// limit, from the press of V until the box has repainted. No form, no result boxes.
Figures barePastes(const QString& text, int pastes) {
    Figures figures{"bare", {}};
    QLineEdit bare;
    bare.setMaxLength(std::numeric_limits<int>::max());
    bare.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto& text1 = *std::find_if(
        window::layout::kControls.begin(), window::layout::kControls.end(),
        [](const auto& control) { return control.control == window::Control::Text1; });
    bare.setFont(app::fontFor(text1.font));
    bare.resize(app::toPixels(text1).size());
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) {
        std::fprintf(stderr, "key-release-bench: the bare line edit was not exposed\n");
        std::exit(1);
    }
    PaintWatch watch({&bare});
    for (int i = 0; i < pastes; ++i) {
        bare.setText(QStringLiteral("15000"));
        QApplication::clipboard()->setText(text);
        QTest::keyClick(&bare, Qt::Key_A, Qt::ControlModifier);
        QApplication::processEvents();
        watch.reset();
        const Clock::time_point start = Clock::now();
        QTest::sendKeyEvent(QTest::Press, &bare, Qt::Key_V, QString(), Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Release, &bare, Qt::Key_V, QString(), Qt::ControlModifier);
        while (!watch.allPainted()) {
            QApplication::processEvents();
        }
        figures.microseconds.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return figures;
}

int count(int argc, char** argv, int index, int otherwise) {
    return argc > index ? std::max(1, std::atoi(argv[index])) : otherwise;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: key-release-bench JSON_FILE [RELEASES] [PASTES]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    app::installFontSubstitutes();
    const int releases = count(argc, argv, 2, 2000);
    const int pastes = count(argc, argv, 3, 7);

    Bench bench;
    Figures release{"release", {}};
    Bench::Parts releaseParts{{"release_press", {}},
                              {"release_handled", {}},
                              {"release_form", {}},
                              {"release_repaint", {}}};
    for (int i = 0; i < 20; ++i) {  // warm-up: glyph caches, first layouts
        Figures ignored{"", {}};
        Bench::Parts ignoredParts{};
        bench.keystroke(i, ignored, ignoredParts);
    }
    for (int i = 0; i < releases; ++i) {
        bench.keystroke(i, release, releaseParts);
    }
    const std::string million = bench::longText(bench::TextShape::Decimals, 1'000'000);
    const QString millionText = QString::fromLatin1(million.data(), million.size());
    Figures paste{"paste", {}};
    Bench::Parts pasteParts{
        {"paste_press", {}}, {"paste_handled", {}}, {"paste_form", {}}, {"paste_repaint", {}}};
    for (int i = 0; i < pastes; ++i) {
        bench.paste(millionText, paste, pasteParts);
    }
    write(argv[1], {release, releaseParts.handled, releaseParts.form, releaseParts.repainted, paste,
                    pasteParts.press, pasteParts.handled, pasteParts.form, pasteParts.repainted,
                    barePastes(millionText, pastes)});
    return 0;
}
