#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

// The few widgets whose behaviour the calculator needs beyond Qt's own.
namespace app {

// A callback for a key release that is the user's: auto-repeat releases while a key is held
// down are not, so holding a digit counts as one release when it is let go.
using KeyReleased = std::function<void()>;

// A text box: single line, right-aligned, no length limit; it reports key releases after
// the key has changed the text. It draws its own border: 3-D as the classic sunken box, a
// two-pixel bevel dark above and left and light below and right; flat as one plain line.
class AmountBox final : public QLineEdit {
public:
    explicit AmountBox(QWidget* parent);
    void onKeyReleased(KeyReleased callback) { m_keyReleased = std::move(callback); }
    void setFlat(bool flat);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    KeyReleased m_keyReleased;
    bool m_flat = false;
};

// The editable deduction-standard list: it reports key releases in its text field. Its
// list keeps the presets only; what the user types is never added to it.
class DeductionBox final : public QComboBox {
public:
    explicit DeductionBox(QWidget* parent);
    void onKeyReleased(KeyReleased callback) { m_keyReleased = std::move(callback); }

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    KeyReleased m_keyReleased;
};

// The width of the 3-D border, and of the margin inside either border.
inline constexpr int kBevelWidth = 2;

// The client area: the logo drawn at its own size at the top-left corner, behind the
// controls. Nothing in it is laid out; the controls keep their places when it is resized.
class ClientArea final : public QWidget {
public:
    // The logo's bitmaps at 1×, 2× and 3× of its device-independent size are the files
    // `logo`.png, `logo`@2x.png and `logo`@3x.png; each is read when first drawn.
    ClientArea(QWidget* parent, QString logo);
    // The bitmap drawn at a device-pixel ratio: the smallest one at least as fine as the
    // screen, so that the logo is never scaled up.
    const QPixmap& logoFor(qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_logoName;
    std::array<QPixmap, 3> m_logo;
};

}  // namespace app
