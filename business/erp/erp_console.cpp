/*
 * Runs one typed SELECT against the ERP database and shows a bounded number of rows. runStatement
 * takes the text through a right check, isSingleSelect and a connect made on demand, then fills
 * the grid, so a refusal at one stage leaves the later ones untouched. The TOracleDB object lives
 * as long as the window and keeps its connection between statements unless the session could not
 * be released.
 */
#include "erp_console.h"

#include "dialogs.h"
#include "grid_panel.h"
#include "oracle_db.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mes::erp {
namespace {
const QString kCaption = kSystemCaption;
}

bool isSingleSelect(const QString& sql) {
    // Closing semicolons are dropped first, so "SELECT 1 ;;" counts as one statement; one left
    // after that refuses the text, even inside a quoted string.
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';'))) s = s.chopped(1).trimmed();
    if (s.isEmpty() || s.contains(QLatin1Char(';'))) return false;
    static const QRegularExpression head(QStringLiteral("^(select|with)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Whole words are matched anywhere in the text, in strings and names too: a column named lock
    // is refused, while update_time passes because the underscore is a word character.
    static const QRegularExpression writes(
        QStringLiteral("\\b(insert|update|delete|merge|drop|alter|create|truncate|grant|revoke|call|exec|execute|"
                       "begin|commit|rollback|lock|for\\s+update)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return head.match(s).hasMatch() && !writes.match(s).hasMatch();
}

TfrmOrcaletest::TfrmOrcaletest(WindowContext context, QString configFile, SqlTrace* trace, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      configFile_(std::move(configFile)),
      erp_(std::make_unique<TOracleDB>(trace)),
      sql_(new QPlainTextEdit(this)),
      grid_(new grid::GridPanel(this)),
      run_(new QToolButton(this)),
      note_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmOrcaletest"));
    setWindowTitle(QStringLiteral("frmOrcaletest"));
    auto* bar = new QToolBar(this);
    run_->setText(QStringLiteral("新增(Alt+A)"));
    run_->setToolTip(QStringLiteral("执行 SELECT 语句"));
    run_->setShortcut(QKeySequence(QStringLiteral("Alt+A")));
    bar->addWidget(run_);
    connect(run_, &QToolButton::clicked, this, &TfrmOrcaletest::runStatement);
    const bool allowed = context_.right(kErpConsoleRight);
    run_->setEnabled(allowed);
    sql_->setObjectName(QStringLiteral("edtSQl"));
    sql_->setPlaceholderText(QStringLiteral("SELECT ... FROM ..."));
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(sql_);
    split->addWidget(grid_);
    split->setStretchFactor(1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split);
    note_->setObjectName(QStringLiteral("lblRowBound"));
    note_->hide();
    layout->addWidget(note_);
    grid_->view()->setStyleSheet(QStringLiteral("QTableView { background: rgb(255, 255, 236); }"));
}

// Defined here, where TOracleDB is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
TfrmOrcaletest::~TfrmOrcaletest() = default;

void TfrmOrcaletest::runStatement() {
    // The shortcut and the button check the right alike.
    if (!context_.right(kErpConsoleRight)) {
        Dialogs::warning(this, kCaption, QStringLiteral("您没有被授权使用该功能！"));
        return;
    }
    const QString sql = sql_->toPlainText().trimmed();
    if (!isSingleSelect(sql)) {
        Dialogs::warning(this, kCaption, QStringLiteral("只能执行一条 SELECT 查询语句！"));
        return;
    }
    // Connects at the first statement, and again after a run that had to disconnect.
    if (!erp_->isConnected() && !erp_->ConnectFromConfig(configFile_)) {
        Dialogs::warning(this, kCaption,
                         QStringLiteral("不能连接浪潮Oracle数据库，请与管理员联系！\n") + erp_->lastError());
        return;
    }
    db::ResultSet rows;
    bool more = false;
    const bool ran = erp_->RunBoundedQuery(sql, kErpConsoleRows, &rows, &more);
    // Kept before releaseSession uses the same object, so the message shown below is the
    // statement's own.
    const QString error = erp_->lastError();
    // A statement may take a session lock that its rollback keeps
    // (pg_advisory_lock): it goes with the statement, not the window.
    const bool released = erp_->releaseSession();
    if (!released) erp_->Disconnect();  // closing the session frees all it holds
    note_->setText(more ? QStringLiteral("结果超过 %1 行，只显示前 %1 行。").arg(kErpConsoleRows) : QString());
    note_->setVisible(more);
    if (!ran) {
        // Empties the grid so that rows of an earlier statement do not pass for this one's.
        grid_->setResult(db::ResultSet());
        Dialogs::warning(this, kCaption, QStringLiteral("查询失败：\n") + error);
        return;
    }
    grid_->setResult(rows);
    for (int c = 0; c < rows.columnCount(); ++c) grid_->spec(c).width = c == 11 ? 60 : 100;
    // A one-column result has no column 1 to carry the row count.
    if (rows.columnCount() > 1) grid_->spec(1).footer = grid::Footer::count(QStringLiteral("记录为: #"));
    grid_->applySpecs();
}

}  // namespace mes::erp
