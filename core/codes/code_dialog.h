// TfrmCode, the code dictionary: one category of TabGramCode as a tree,
// edited through the tree's pop-up menu and written back whole when the
// dialog closes after a change. TfrmModiCode edits one code.
#pragma once

#include "code_store.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace mes {

class TfrmModiCode : public QDialog {
public:
    explicit TfrmModiCode(QWidget* parent = nullptr);
    QLineEdit* codeEdit = nullptr;
    QPlainTextEdit* remarkEdit = nullptr;
};

class TfrmCode : public QDialog {
public:
    explicit TfrmCode(db::Database& db, QWidget* parent = nullptr);

    // Shows category INDEX; the dictionary then counts as unchanged.
    void LoadCategory(int index);

    // The pop-up menu's operations on the selected node. newCode adds after
    // the last code when the root is selected, else before the selected
    // code; modifyCode and deleteCode act only on a code. Each marks the
    // dictionary changed and returns false when it could not act.
    bool newCode(const QString& code, const QString& remark);
    bool modifyCode(const QString& code, const QString& remark);
    bool deleteCode();
    // Appends the category's code texts to PATH; returns the file written.
    // Throws FileError.
    QString exportCodes(const QString& path) const;
    // Replaces the category's codes by the lines of PATH. Throws FileError.
    void importCodes(const QString& path);

    QVector<GramCode> codes() const;
    int category() const { return category_; }
    bool changed() const { return changed_; }
    // Writes the category when it changed. False, with the reason shown,
    // when the database refused it: the stored category is then unchanged.
    bool saveIfChanged();

    QTreeWidget* tvCode = nullptr;
    QLabel* statusText = nullptr;
    QMenu* popup = nullptr;
    QAction* actNew = nullptr;
    QAction* actModify = nullptr;
    QAction* actDelete = nullptr;

    void done(int result) override;

protected:
    // Enter on a code opens its change dialog, as a double click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* root() const;
    QTreeWidgetItem* selectedCode() const;
    QTreeWidgetItem* makeCodeItem(const QString& code, const QString& remark);
    void showRemark(QTreeWidgetItem* item);
    void updateMenu();
    void menuNew();
    void menuModify();
    void menuExport();
    void menuImport();

    db::Database& db_;
    int category_ = -1;
    bool loaded_ = false;
    bool changed_ = false;
};

}  // namespace mes
