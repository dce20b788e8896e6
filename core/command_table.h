// The commands of the main window as one ordered table: caption, function
// number, tag, where the command shows and what it does. The menu, the tool
// bar, the function-number box and the rights are all built from it, and its
// order is the order in which the function-number box looks a number up.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace mes {

// Where a command stands.
enum class Placement {
    Shown,      // in its menu or on the tool bar
    Hidden,     // nowhere; reachable only through the function-number box
    NotPlaced,  // displayable, but only the tool-bar customisation places it
};

// What a command does.
enum class CommandAction {
    None,            // does nothing
    Window,          // opens (or brings back) the working window `window`
    Modal,           // runs the modal dialog `window` with `arg`
    SchedulingList,  // a Window whose task table is rebuilt first when missing
    SystemFunction,  // by tag: 1 backup, 2 restore, 3 password change
    RebuildTaskTable,
    UserManagement,  // modal, then rights reloaded and working windows closed
    StationSetup,    // modal; accepted ends the program
    NoticeBoard,     // shows the notice board the main window keeps
    ErpImport,       // ERP import of kind `arg` (0 goods, 1 partners, 3 both)
    Arrange,         // window arrangement by tag
    CloseMain,       // closes the main window
};

// How an opened working window is looked up when it is open already.
enum class OpenStyle {
    Single,      // one per class; brought to the front
    KindReload,  // one per class and kind; reloaded with the kind and brought to the front
    KindFront,   // one per class and kind; only brought to the front
};

struct Command {
    QStringList menuPath;  // menu and submenus; empty for tool-bar and unplaced commands
    bool toolBar = false;  // a large button of the tool bar
    QString caption;
    QString funcNo;        // the function number ("" for commands open to all)
    int tag = 0;
    Placement placement = Placement::Shown;
    CommandAction action = CommandAction::None;
    QString window;        // class name of the window it opens
    OpenStyle style = OpenStyle::Single;
    int arg = 0;           // the window's kind, the dialog's mode or the import's kind
    QString shortcut;      // live only while the command stands on a displayed bar
    // The number whose right the command needs: its own, or for a numberless
    // tool-bar command the number of the menu item whose window it opens.
    QString rightNo;
};

class CommandTable {
public:
    // The main window's commands: the tool bar first, then the menus in
    // menu order, then the commands that stand in no displayed bar.
    static const CommandTable& standard();

    explicit CommandTable(std::vector<Command> commands) : commands_(std::move(commands)) {}

    int size() const { return static_cast<int>(commands_.size()); }
    const Command& at(int index) const { return commands_.at(static_cast<size_t>(index)); }
    const std::vector<Command>& commands() const { return commands_; }

    // The first command, in table order, whose function number is NUMBER;
    // -1 when none holds it.
    int findByNumber(const QString& number) const;
    // The first command with CAPTION; -1 when none.
    int findByCaption(const QString& caption) const;
    // The top-level menus in order.
    QStringList menus() const;

private:
    std::vector<Command> commands_;
};

// The working window that the report handler opens for TAG; the class is
// empty when the tag opens nothing.
struct ReportWindow {
    QString window;
    OpenStyle style = OpenStyle::Single;
    int kind = 0;
};
ReportWindow reportWindowForTag(int tag);

}  // namespace mes
