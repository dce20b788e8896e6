// The system functions of the main window (backup, restore, password) and
// its tool-bar customisation.
#include "action.h"
#include "backup.h"
#include "dialogs.h"
#include "dm_public.h"
#include "main_window.h"
#include "restore_hold.h"
#include "settings_values.h"
#include "wait_cursor.h"
#include "window_catalogue.h"

#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace mes {
namespace {

const QString kCaption = kSystemCaption;
const QString kCaptionDone = QStringLiteral("系统提示！");
constexpr char kBarsKey[] = "Bars";
constexpr char kPlacedValue[] = "Placed";


}  // namespace

// Picks the function by the command's tag; a tag other than 1, 2 or 3 does nothing. For tag 3 the
// factory is used unchecked, because available() has already required it.
void TfrmMain::systemFunction(const Command& c) {
    // Hidden commands have no menu item, but trigger can still reach them by index or function
    // number, so they are refused here.
    if (c.placement == Placement::Hidden) {
        hasNoPower();
        return;
    }
    switch (c.tag) {
    case 1: backup(); return;
    case 2: restore(); return;
    case 3: windowFactory(c.window)->runModal(*this, c.arg); return;
    default: return;
    }
}

void TfrmMain::backup() {
    const QString folder = QDir(dm_.home()).filePath(QStringLiteral("HistoryDB"));
    // Creates the folder on the first backup and changes nothing when it exists.
    QDir().mkpath(folder);
    FileRequest r;
    r.save = true;
    r.title = QStringLiteral("数据库备份！");
    r.folder = folder;
    r.defaultSuffix = QStringLiteral("BAK");
    // The proposed name holds only the PC's date, so a second backup on the same day is offered
    // the same name.
    r.fileName = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".BAK");
    const QString file = Dialogs::chooseFile(this, r);
    if (file.isEmpty()) return;
    BackupOutcome result;
    {
        // The inner block ends the wait cursor before the result message appears; restore does the
        // same.
        WaitCursor wait;
        result = backupDatabase(dm_.acnDB()->settings(), file);
    }
    if (result.ok)
        Dialogs::information(this, kCaptionDone, QStringLiteral("数据备份成功！"));
    else
        Dialogs::warning(this, kCaption, QStringLiteral("数据库备份失败！请与软件供应商联系！\n") + result.error);
}

void TfrmMain::restore() {
    FileRequest r;
    r.title = QStringLiteral("数据库恢复！");
    r.folder = QDir(dm_.home()).filePath(QStringLiteral("HistoryDB"));
    r.defaultSuffix = QStringLiteral("BAK");
    const QString file = Dialogs::chooseFile(this, r);
    if (file.isEmpty()) return;
    // A copy, taken while the connection is open, because the check and the restore need the
    // settings and the restore runs after Disconnect.
    const db::ConnectionSettings settings = dm_.acnDB()->settings();
    // Nothing is closed or taken offline before the file is known to be a
    // backup of this system and the user has confirmed.
    if (const BackupOutcome check = checkBackupFile(settings, file); !check.ok) {
        Dialogs::warning(this, kCaption,
                         QStringLiteral("所选文件不是本系统的数据库备份，数据库没有改变。\n") + check.error);
        return;
    }
    // Who is connected, as the server knows it; SQLite knows no readers.
    bool known = false;
    QStringList others;
    // A failed query ends the restore here, with the database still untouched. If the query
    // succeeds but known stays false, the list says nothing about other computers, and the
    // question below uses the general wording.
    if (!runAction(this, QString(), [&] { others = db::otherSessions(*dm_.acnDB(), &known); })) return;
    QString who;
    if (!known)
        who = QStringLiteral("恢复期间其他电脑的保存将被拒绝，恢复结束后可以再保存。");
    else if (others.isEmpty())
        who = QStringLiteral("现在没有其他电脑连接着数据库。");
    else
        who = QStringLiteral(
                  "连接着数据库的电脑：%1。恢复期间它们的保存将被拒绝，恢复结束时它们的连接将被断开并重新连接。")
                  .arg(others.join(QStringLiteral("、")));
    // Both values go into one arg() call, which replaces %1 and %2 in a single pass. With two
    // chained calls, a file name containing "%2" would itself be filled in.
    if (!Dialogs::question(this, kCaption,
                           QStringLiteral("恢复将以备份文件 %1 替换数据库的全部数据。%2确定要恢复吗?")
                               .arg(QFileInfo(file).fileName(), who)))
        return;
    BackupOutcome result;
    {
        WaitCursor wait;
        // The program gives up its own connection first, so that it does not hold the database
        // while it is being replaced.
        dm_.Disconnect();
        result = restoreDatabase(settings, file);
        try {
            // Runs after success and failure alike: after a failed restore the program goes on and
            // needs its connection again.
            dm_.acnDB()->reopen();
        } catch (const std::exception&) {
            // The program ends after a restore; a failed one is reported below.
        }
    }
    if (result.ok) {
        Dialogs::information(this, kCaptionDone, QStringLiteral("恭喜！数据库成功恢复！"));
        // Only a successful restore ends the program, after the user has seen the message and
        // without the usual close question.
        endProgram();
    } else {
        Dialogs::warning(this, kCaptionDone, QStringLiteral("数据库恢复失败！请与软件供应商联系！\n") + result.error);
    }
}

// ---- tool-bar customisation ---------------------------------------------------------------

bool TfrmMain::placeCommand(int index, bool placed) {
    if (index < 0 || index >= table_.size() || table_.at(index).placement == Placement::Hidden) return false;
    // Already in the wanted state: reports success without touching the bar or writing the
    // setting.
    if (placed == placed_.contains(index)) return true;
    if (placed) {
        const Command& c = table_.at(index);
        QAction* a = makeAction(index, customBar_);
        // A shortcut works only while its command stands on a displayed bar.
        if (!c.shortcut.isEmpty()) a->setShortcut(QKeySequence(c.shortcut));
        customBar_->addAction(a);
        placedActions_.insert(index, a);
        placed_.insert(index);
    } else {
        // take() removes the entry and returns the action; deleting a QAction also takes it off
        // the bar.
        delete placedActions_.take(index);
        placed_.remove(index);
    }
    customBar_->setVisible(!placed_.isEmpty());
    // Each change is saved at once, also while loadPlacedCommands is running.
    savePlacedCommands();
    return true;
}

void TfrmMain::loadPlacedCommands() {
    // The whole list is read before the loop, because each placeCommand below overwrites the
    // stored value with the commands placed so far.
    const QStringList captions = readSettingText(QString::fromLatin1(kBarsKey), QString::fromLatin1(kPlacedValue))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& caption : captions) {
        for (int i = 0; i < table_.size(); ++i) {
            // Commands are matched by caption, so a stored placing survives a change of the
            // table's order but not a changed caption. A caption that fits no command, or only one
            // with a fixed button, is skipped.
            if (table_.at(i).caption == caption && !table_.at(i).toolBar &&
                table_.at(i).placement != Placement::Hidden) {
                placeCommand(i, true);
                break;
            }
        }
    }
}

void TfrmMain::savePlacedCommands() const {
    QStringList captions;
    // Saved in table order, not in the order of placing: if 7 is placed before 3, the bar shows 7,
    // 3 now and 3, 7 after the next start.
    for (int i = 0; i < table_.size(); ++i)
        if (placed_.contains(i)) captions << table_.at(i).caption;
    writeSettingText(QString::fromLatin1(kBarsKey), QString::fromLatin1(kPlacedValue), captions.join(QLatin1Char('\n')));
}

QMenu* TfrmMain::createPopupMenu() {
    QMenu* menu = QMainWindow::createPopupMenu();
    // Qt returns null when the window has no tool bars or dock widgets to list, so a menu is made
    // for the custom entry.
    if (!menu) menu = new QMenu(this);
    menu->addSeparator();
    menu->addAction(QStringLiteral("自定义..."), this, [this] { customiseBars(); });
    return menu;
}

void TfrmMain::customiseBars() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("自定义"));
    auto* list = new QListWidget(&dialog);
    for (int i = 0; i < table_.size(); ++i) {
        const Command& c = table_.at(i);
        if (c.toolBar || c.placement == Placement::Hidden) continue;
        QString label = c.caption;
        // The path tells equal captions apart, with the mnemonic marks removed: "A(&X)", "B" and
        // caption C give "A(X) / B / C".
        if (!c.menuPath.isEmpty()) label = c.menuPath.join(QLatin1String(" / ")).remove(QLatin1Char('&')) +
                                           QLatin1String(" / ") + c.caption;
        auto* item = new QListWidgetItem(label, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(placed_.contains(i) ? Qt::Checked : Qt::Unchecked);
        // The row is not the index, since skipped commands leave gaps: if command 0 has a fixed
        // button, row 0 can hold command 1.
        item->setData(Qt::UserRole, i);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(420, 520);
    // Ticks live only in the list until here, so cancelling changes nothing.
    if (Dialogs::run(dialog) != QDialog::Accepted) return;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        // Called for each row; rows whose tick did not change return early in placeCommand and
        // cause no write.
        placeCommand(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    }
}

}  // namespace mes
