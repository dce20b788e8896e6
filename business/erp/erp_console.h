// The ERP test window "frmOrcaletest": one SELECT typed by the user, run on
// the read-only ERP connection, its rows in the grid. Only an account with
// the right of function 603 (更新全部基础资料, the ERP import of all base
// data) may run statements; anything but one SELECT is refused. The grid
// shows at most kErpConsoleRows rows and says when there were more; after
// each statement the session is left as it was (no lock held on).
#pragma once

#include "window_context.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace mes {
class SqlTrace;
}
namespace mes::grid {
class GridPanel;
}

namespace mes::erp {

class TOracleDB;

// The function number whose right lets an account use the ERP console.
inline const QString kErpConsoleRight = QStringLiteral("603");

// The most rows the console shows of one result.
constexpr int kErpConsoleRows = 1000;

// True when SQL is one SELECT (or WITH … SELECT) statement: no second
// statement after a semicolon, no statement that writes.
bool isSingleSelect(const QString& sql);

class TfrmOrcaletest : public QWidget {
public:
    // CONFIGFILE holds the ERP settings; TRACE (may be null) the trace.
    TfrmOrcaletest(WindowContext context, QString configFile, SqlTrace* trace, QWidget* parent = nullptr);
    ~TfrmOrcaletest() override;

    QPlainTextEdit* statementBox() const { return sql_; }
    grid::GridPanel* grid() const { return grid_; }
    QToolButton* runButton() const { return run_; }
    // Below the grid: says when a result had more rows than shown.
    QLabel* noteLabel() const { return note_; }

    // Runs the statement of the box (the tool button "新增(Alt+A)").
    void runStatement();

private:
    WindowContext context_;
    QString configFile_;
    std::unique_ptr<TOracleDB> erp_;
    QPlainTextEdit* sql_;
    grid::GridPanel* grid_;
    QToolButton* run_;
    QLabel* note_;
};

}  // namespace mes::erp
