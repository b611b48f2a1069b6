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

// The editable deduction-standard list: it reports key releases in its text field, and
// the list's activation as a list choice. Its list keeps the presets only; what the user
// types is never added to it.
class DeductionBox final : public QComboBox {
public:
    explicit DeductionBox(QWidget* parent);
    void onKeyReleased(KeyReleased callback) { m_keyReleased = std::move(callback); }
    void onListChoice(std::function<void()> callback) { m_listChoice = std::move(callback); }

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    KeyReleased m_keyReleased;
    std::function<void()> m_listChoice;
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
