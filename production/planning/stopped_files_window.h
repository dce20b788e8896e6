// "停用的工艺文件" (TfrmDelProFile): the stopped process files, shown one
// at a time; "重新使用" puts the shown file back into use, Del deletes it.
#pragma once

#include "profile_store.h"
#include "window_context.h"

#include <QWidget>

class QLabel;
class QTableWidget;

namespace mes::grid {
class GridPanel;
}

namespace mes::production {

class TfrmDelProFile : public QWidget {
    Q_OBJECT
public:
    TfrmDelProFile(WindowContext ctx, QWidget* parent = nullptr);

    grid::GridPanel* files() const { return files_; }
    QTableWidget* materials() const { return materials_; }
    grid::GridPanel* steps() const { return steps_; }
    QLabel* head() const { return head_; }
    qint64 shownFile() const { return shown_.id; }

    void reload();
    void showFile(qint64 id);
    void reuse();
    void deleteShown();

private:
    WindowContext ctx_;
    ProcessFileHead shown_;
    grid::GridPanel* files_;
    QLabel* head_;
    QTableWidget* materials_;
    grid::GridPanel* steps_;
};

}  // namespace mes::production
