#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>
#include <functional>

// The few widgets whose behaviour the calculator needs beyond Qt's own.
namespace app {

// A callback for a key release that is the user's: auto-repeat releases while a key is held
// down are not, so holding a digit counts as one release when it is let go.
using KeyReleased = std::function<void()>;

// A text box: single line, right-aligned, no length limit; it reports key releases after
// the key has changed the text, and draws a plain border when flat.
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

// The editable deduction-standard list: it reports key releases in its text field, and a
// list choice only when the user chooses an entry: from the open list, with the arrow keys
// that move to another entry, or with the wheel while it has the focus. Qt's combo box
// also reports a choice when editing ends (focus out, Return) with a text that matches an
// entry other than the current one; that is no choice, and is not reported. The wheel over
// the box without the focus does nothing and takes no focus. Its list keeps the presets
// only; what the user types is never added to it.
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
};

// The client area: the logo drawn at its own size at the top-left corner, behind the
// controls. Nothing in it is laid out; the controls keep their places when it is resized.
class ClientArea final : public QWidget {
public:
    ClientArea(QWidget* parent, QPixmap logo);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_logo;
};

}  // namespace app
