// The nine lists of the generic list window (TfrmDBTab), each one row of
// data: caption, statement, date column, widths, footers, tools, detail
// list and display maps. The window reads a list's row and knows nothing of the
// types; the statements run here, on both engines.
#pragma once

#include "database.h"
#include "result_set.h"
#include "task_store.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace mes::dbtab {

using schedule::DateRange;
using schedule::makeRange;

// What a footer shows under a column position.
struct FooterSpec {
    int column = -1;
    bool sum = false;  // false: row count
    QString pattern;   // '#' stands for the value
};

// A column whose stored value is shown as a word (工序分类, 审核, limits).
struct DisplaySpec {
    int column = -1;
    std::function<QString(const QVariant&)> show;
};

// How one grid (main or detail) shows its result.
struct GridSpec {
    QList<int> widths;
    QList<int> hidden{0};
    QList<FooterSpec> footers;
    QList<DisplaySpec> displays;
};

enum class EditWith { None, Dialog, StepEditor };

struct ListSpec {
    int type = 0;
    QString caption;
    QString sql;           // the list statement; :from and :to when dated
    QString dateColumn;    // empty: no date panel
    GridSpec grid;
    bool multiSelect = false;
    bool hint = true;      // "双击一行编辑"
    EditWith edit = EditWith::None;
    bool canDelete = false;
    bool exportButton = true;
    bool importButton = false;
    bool labelButton = false;
    QString logName;       // the column that names a row in the log
    QString detailSql;     // empty: no detail list; :key is the master key
    GridSpec detail;
};

// The module types in menu order.
QList<int> listTypes();
// The list description of TYPE; nullptr for a type the window does not serve.
const ListSpec* listSpec(int type);

// Runs the list LIST describes over RANGE (ignored when the list has no dates).
// Throws DbError.
db::ResultSet runList(db::Database& db, const ListSpec& list, const DateRange& range);
// Runs the detail list of LIST for master KEY (-1: no master row).
db::ResultSet runDetail(db::Database& db, const ListSpec& list, const QVariant& key);

// Station class words: 0 "生产装配" .. 4 "生产完成"; other values as they stand.
QStringList stationClasses();
QString stationClassText(const QVariant& v);

}  // namespace mes::dbtab
