// The two column choosers. TfrmColSelect: the visible columns of a report
// window, for all users, in tabvisible (positions in the window's caption
// list, position 0 never offered). TfrmSelColumn: the visible fields of a
// user's grid, in the settings value "SetCol_<user>_<grid>".
#pragma once

#include "database.h"
#include "picker_store.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>

class QListWidget;

namespace mes {

// Which of OFFERED items a stored Colflag checks (item k has position
// k + 1); all of them when nothing is stored. Positions out of range and
// pieces that are no number are passed over.
QVector<bool> colflagChecks(const QString& colflag, int offered);
// The Colflag of the checked items.
QString colflagOf(const QVector<bool>& checked);

// Which of FIELDS a stored field list checks; all when nothing is stored.
QVector<bool> fieldChecks(const QString& stored, const QStringList& fields);
// The settings value name of GRID for user USERID.
QString selColumnValueName(const QString& userId, int grid);

class TfrmColSelect : public QDialog {
public:
    explicit TfrmColSelect(db::Database& db, QWidget* parent = nullptr);
    // Offers CAPTIONS from the second on, checked as stored for WINFLAG.
    void LoadColumns(int winFlag, const QStringList& captions);
    // 确定: stores the checked positions and closes with OK; with nothing
    // checked it says so and stays open.
    void accept() override;
    QListWidget* ClboxColVis = nullptr;

private:
    db::Database& db_;
    int winFlag_ = 0;
};

class TfrmSelColumn : public QDialog {
public:
    explicit TfrmSelColumn(QWidget* parent = nullptr);
    // Offers every caption, checked as stored for this user's GRID.
    void LoadColumns(int grid, const QStringList& captions, const QStringList& fields);
    // 确定: stores the checked field names (nothing checked stores an empty
    // text: all columns next time) and closes with OK.
    void accept() override;
    QListWidget* ClboxColVis = nullptr;

private:
    QStringList fields_;
    QString valueName_;
};

}  // namespace mes
