#pragma once

#include <QImage>
#include <QMenuBar>

// The window's menu bar, reached from the keyboard as desktop users expect it.
namespace app {

// F10 opens the first menu, on every platform and under every style; Down then moves onto
// its first item, Return chooses it. Alt alone highlights the first menu wherever the style
// offers that (the Windows and Fusion styles), and the menu highlighted so is drawn as
// highlighted under every style, also where the style itself would show nothing. Escape closes
// an open menu and, where the style highlights the bar, leaves the bar on a second press, the
// focus back where it was. The items carry no access keys and no shortcut keys.
class MenuBar final : public QMenuBar {
public:
    explicit MenuBar(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the style draws a menu highlighted from the keyboard (with no menu open) any
    // differently from one that is not; found once, on the first highlight.
    bool styleShowsKeyboardHighlight(QAction* action);
    enum class Shows { Unknown, Yes, No };
    Shows m_styleShows = Shows::Unknown;
};

}  // namespace app
