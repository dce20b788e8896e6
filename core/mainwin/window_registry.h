// The working windows of the main window: which are open (one per class, or
// per class and kind), the window list in the order they were opened, and
// the arrangements of the window menu.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace mes {

// A working window whose dynamic property of this name is false closes
// without asking its own close question.
inline constexpr char kAskOnCloseProperty[] = "mesAskOnClose";
// A working window whose dynamic property of this name is true opens at its
// own size; every other one opens maximised in the MDI area.
inline constexpr char kOpenNormalProperty[] = "mesOpenNormal";

class WindowRegistry : public QObject {
public:
    struct Entry {
        QString caption;  // as it was when the window was registered
        QPointer<QMdiSubWindow> window;
        QString windowClass;
        int kind = 0;
    };

    explicit WindowRegistry(QMdiArea* area, QObject* parent = nullptr);

    // The open window of CLASS (and KIND when BYKIND), or nullptr.
    QMdiSubWindow* find(const QString& windowClass, int kind, bool byKind) const;
    // The active working window when it is of CLASS, else nullptr.
    QMdiSubWindow* active(const QString& windowClass) const;

    // Puts WIDGET into the MDI area as a working window of CLASS and KIND,
    // shows it and adds it to the window list. The window leaves the list
    // when it is closed and freed.
    QMdiSubWindow* open(QWidget* widget, const QString& windowClass, int kind);

    // Adds an entry for WINDOW with its caption as it is now.
    void RegisterChild(QMdiSubWindow* window, const QString& windowClass = {}, int kind = 0);
    // Removes WINDOW's entry, when it has one.
    void UnregisterChild(QMdiSubWindow* window);
    const QList<Entry>& entries() const { return entries_; }

    void bringToFront(QMdiSubWindow* window);
    // Arrangements by the window menu's tag: 0 horizontal tiling (one row per
    // window), 1 vertical tiling (one column per window), 2 cascade, 3 close
    // all. Afterwards each open window comes to the front in list order.
    void arrange(int tag);
    // Closes every working window without its close question.
    void CloseAllChildren();

private:
    void tile(bool rows);
    QMdiArea* area_;
    QList<Entry> entries_;
};

}  // namespace mes
