// The calculator window on real widgets, shared by the window tests: a window made and shown
// as the program makes it, its widgets found by their names, and what a user does to it.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGlyphRun>
#include <QLineEdit>
#include <QMainWindow>
#include <QRawFont>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/fonts.h"
#include "app/qt_window_platform.h"
#include "window/calculator_form.h"
#include "window/form_layout.h"

// Failures show texts as the user reads them.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace app_test {

struct MissingWidget {};

inline QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline const QString kCaption = fromUtf8(window::layout::kWindowCaption);

// The deduction standard's list, as the window's layout gives it.
inline QStringList deductionPresets() {
    QStringList presets;
    for (const std::string_view preset : window::layout::kDeductionPresets) {
        presets << fromUtf8(preset);
    }
    return presets;
}

// The text a control starts with, its caption or a box's first text, from the layout.
inline QString initialText(window::Control control) {
    for (const window::layout::ControlLayout& entry : window::layout::kControls) {
        if (entry.control == control) {
            return fromUtf8(entry.text);
        }
    }
    return {};
}

// The contrast ratio of two colours (1 to 21), by their relative luminance in sRGB.
inline double luminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}
inline double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The faces that Qt draws the Chinese characters of `text` in, with `font`.
inline QStringList facesOfChinese(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).script() != QChar::Script_Han) {
            continue;
        }
        for (const QGlyphRun& run : layout.glyphRuns(i, 1)) {
            faces.append(run.rawFont().familyName());
        }
    }
    faces.removeDuplicates();
    return faces;
}

// A plain face for Chinese: not one of the brush faces installed for 隶书, but a sans-serif
// Chinese face or one of the Song faces installed for 宋体.
inline ::testing::AssertionResult isPlainChineseFace(const QStringList& faces) {
    if (faces.isEmpty()) {
        return ::testing::AssertionFailure() << "no Chinese glyphs drawn";
    }
    const QStringList brush = QFont::substitutes(QStringLiteral("隶书"));
    QStringList plain{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("Droid Sans Fallback")};
    plain += QFont::substitutes(QStringLiteral("宋体"));
    for (const QString& face : faces) {
        if (brush.contains(face, Qt::CaseInsensitive) ||
            !plain.contains(face, Qt::CaseInsensitive)) {
            return ::testing::AssertionFailure() << "drawn in " << face.toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

// Puts the application's style back, and the plain face of the menus' and message boxes'
// Chinese with it: on Windows a new style gives every widget class the system's font again.
inline void restoreStyle(const QString& style) {
    QApplication::setStyle(style);
    app::usePlainFaceForDesktopChinese();
}

// The styles Debian ships for Qt 6, each a test of its own, named without its dash.
inline const std::vector<const char*> kStyles{"Fusion", "Windows", "WindowsVista", "Adwaita",
                                              "Adwaita-Dark"};
inline std::string styleName(const ::testing::TestParamInfo<const char*>& style) {
    std::string name = style.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The window as the program shows it, under the style that is the test's parameter; skipped
// where that style is not installed. The application's style is put back afterwards.
class StyledWindow : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_styleBefore = QApplication::style()->name();
        if (!QStyleFactory::keys().contains(QString::fromLatin1(GetParam()), Qt::CaseInsensitive)) {
            GTEST_SKIP() << "the style " << GetParam() << " is not installed";
        }
        QApplication::setStyle(QString::fromLatin1(GetParam()));
        m_platform = std::make_unique<app::QtWindowPlatform>();
        m_form = std::make_unique<window::CalculatorForm>(*m_platform);
        m_form->FormLoad();
        m_platform->deliverEventsTo(*m_form);
        m_platform->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
    void TearDown() override {
        m_form.reset();
        m_platform.reset();
        restoreStyle(m_styleBefore);
    }
    QMainWindow& window() { return m_platform->mainWindow(); }

    QString m_styleBefore;
    std::unique_ptr<app::QtWindowPlatform> m_platform;
    std::unique_ptr<window::CalculatorForm> m_form;
};

class CalculatorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        form.FormLoad();
        platform.deliverEventsTo(form);
        platform.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    QMainWindow& window() { return platform.mainWindow(); }
    // A missing widget fails the test that looks for it, and only that test: the lookup
    // never hands a null to its caller.
    template <typename Widget = QWidget>
    Widget* find(const char* name) {
        auto* found = window().findChild<Widget*>(QString::fromLatin1(name));
        if (found == nullptr) {
            ADD_FAILURE() << "no " << name << " in the window";
            throw MissingWidget{};
        }
        return found;
    }
    QLineEdit* box(const char* name) { return find<QLineEdit>(name); }
    QComboBox* deduction() { return find<QComboBox>("Combo1"); }
    QString text(const char* name) { return box(name)->text(); }

    // Selects the whole deduction text and types over it, key by key.
    void typeDeduction(const QString& text) {
        QComboBox* combo = deduction();
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, text);
    }
    // Clicks the entry in the deduction's open list; one the list does not hold fails the test
    // that asks for it.
    void chooseFromList(const QString& item) {
        QComboBox* combo = deduction();
        const int row = combo->findText(item);
        if (row < 0) {
            ADD_FAILURE() << "the deduction's list has no " << item.toStdString() << ", only "
                          << deductionPresets().join(QStringLiteral(", ")).toStdString();
            throw MissingWidget{};
        }
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        const QModelIndex index = view->model()->index(row, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QTRY_VERIFY(!view->isVisible());
    }
    void typeWage(const QString& wage) {
        QTest::mouseClick(box("Text1"), Qt::LeftButton);
        box("Text1")->selectAll();
        QTest::keyClicks(box("Text1"), wage);
    }

    app::QtWindowPlatform platform;
    window::CalculatorForm form{platform};
};

// Where nothing is typed, inside the box and clear of its border.
inline QColor backgroundOf(QWidget* box) {
    const QImage image = box->grab().toImage();
    return image.pixelColor(QPoint(6, box->height() / 2) * image.devicePixelRatio());
}

}  // namespace app_test
