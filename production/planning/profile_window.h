// "产品工艺文件定义" (TfrmProFile): a process file's head, its material
// lines and the product's route steps; the files in use below (unaudited
// ones red). Audit and un-audit need right 307, checked again when acted.
#pragma once

#include "pickers/product_box.h"
#include "profile_store.h"
#include "window_context.h"

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace mes::grid {
class GridPanel;
}

namespace mes::production {

class TfrmProFile : public QWidget {
    Q_OBJECT
public:
    TfrmProFile(WindowContext ctx, QWidget* parent = nullptr);

    QLineEdit* profileNo() const { return profileNo_; }
    QDateEdit* curDate() const { return curDate_; }
    ProductBox* product() const { return product_; }
    QLineEdit* productName() const { return productName_; }
    QLineEdit* remark() const { return remark_; }
    QLineEdit* editionNo() const { return editionNo_; }
    QDateEdit* auditDate() const { return auditDate_; }
    QCheckBox* auditFlag() const { return auditFlag_; }
    QTableWidget* materials() const { return materials_; }
    grid::GridPanel* steps() const { return steps_; }
    grid::GridPanel* files() const { return files_; }
    QAction* saveAction() const { return save_; }
    QAction* auditAction() const { return audit_; }
    qint64 fileId() const { return head_.id; }
    const ProcessFileDraft& draft() const { return draft_; }

    void newFile();
    void openFile(qint64 id);
    void reloadFiles();
    void addLine();
    void editLine();
    void removeLine();
    bool save();
    void deleteFile();
    void audit();
    void unaudit();
    void stop();

private:
    void showLines(int focus = -1);
    void showSteps();
    void setEditable(bool on);
    // Runs CHANGE on the open file as read; a file changed elsewhere since
    // is refused in words. False when CHANGE did not run through.
    bool actAsShown(const QString& failed, const std::function<void()>& change);
    // A change found no file: another PC deleted it.
    void fileGone();
    QString today() const;
    QDate dateOrToday(const QString& text) const;
    WindowContext ctx_;
    ProcessFileHead head_;
    ProcessFileDraft draft_;
    QLineEdit *profileNo_, *productName_, *remark_, *editionNo_;
    QDateEdit *curDate_, *auditDate_;
    ProductBox* product_;
    QCheckBox* auditFlag_;
    QTableWidget* materials_;
    grid::GridPanel* steps_;
    grid::GridPanel* files_;
    QAction *delete_, *save_, *stop_, *audit_, *unaudit_;
    QToolButton* auditButton_;
};

}  // namespace mes::production
