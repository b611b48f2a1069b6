#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

// The few widgets whose behaviour the calculator needs beyond Qt's own.
namespace app {

// A callback for a key release that is the user's: auto-repeat releases while a key is held
// down are not, so holding a digit counts as one release when it is let go.
using KeyReleased = std::function<void()>;

// A text box: single line, right-aligned, no length limit; it reports key releases after
// the key has changed the text, and a change of its text by the user that no key release
// follows (a paste or a drop by the mouse, the context menu, an input method's commit) as
// one key release, at once. It draws its own border: 3-D as the classic sunken box, a
// two-pixel bevel dark above and left and light below and right; flat as one plain line.
class AmountBox final : public QLineEdit {
public:
    explicit AmountBox(QWidget* parent);
    void onKeyReleased(KeyReleased callback) { m_keyReleased = std::move(callback); }
    void setFlat(bool flat);
    bool isFlat() const { return m_flat; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    KeyReleased m_keyReleased;
    bool m_flat = false;
    bool m_inKeyPress = false;  // a change made by a key press: its release reports it
};

// The editable deduction-standard list: it reports key releases in its text field, and a
// list choice only when the user chooses an entry: from the open list, with the arrow keys
// that move to another entry, or with the wheel while it has the focus. Qt's combo box
// also reports a choice when editing ends (focus out, Return) with a text that matches an
// entry other than the current one; that is no choice, and is not reported. The wheel over
// the box without the focus does nothing and takes no focus. Its list keeps the presets
// only; what the user types is never added to it, and its field has no length limit. A
// change of the field's text by the user that no key release follows is reported as one
// key release, as in a text box.
class DeductionBox final : public QComboBox {
public:
    explicit DeductionBox(QWidget* parent);
    void onKeyReleased(KeyReleased callback) { m_keyReleased = std::move(callback); }
    void onListChoice(std::function<void()> callback) { m_listChoice = std::move(callback); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    KeyReleased m_keyReleased;
    std::function<void()> m_listChoice;
    bool m_finishingEdit = false;  // inside Qt's end of editing, where no choice is made
    bool m_inKeyPress = false;     // a change made by a key press: its release reports it
};

// Lets a key release through to a window only where the window had the key's press: a key
// that goes down in a message box and closes it comes up in the window behind, whose
// control would take the release for one of its own. Installed on the window's QWindow, it
// sees the keys as the window system delivers them.
class KeyReleaseGuard final : public QObject {
public:
    explicit KeyReleaseGuard(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<int> m_down;  // the keys pressed in the window and not yet released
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
