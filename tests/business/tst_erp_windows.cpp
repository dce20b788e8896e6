// The ERP link's windows on a real ERP copy: the progress caption, the ERP
// test window's right and statement checks, the bill picker's modes, and the
// menu's import of base data.
#include "dialog_capture.h"
#include "erp_bills.h"
#include "erp_console.h"
#include "erp_fixture.h"
#include "erp_windows.h"
#include "grid_panel.h"
#include "oracle_db.h"
#include "progress_window.h"
#include "crt_code_window.h"
#include "pickers/product_box.h"
#include "sale_prompt.h"
#include "schema.h"
#include "sql.h"
#include "test_db.h"
#include "window_context_builder.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QDateEdit>
#include <QLabel>
#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

using namespace mes;
using namespace mes::erp;

namespace {

// Builds the context that the ERP test window is opened with. The rights list is what the tests
// vary: the window compares it with kErpConsoleRight, once when it enables its button and again
// when a statement is run.
WindowContext contextWith(db::Database* db, QStringList rights) {
    return test::windowContext(*db, {}, QStringLiteral("Admin"), {}, test::rightsIn(std::move(rights)));
}

TEST(ErpProgress, CaptionCountsRowsAndTheWindowStaysOpen) {
    // The percentage is rounded, not cut off: 2 of 3 is 66.7 and shows as 67%. A total of 0 counts
    // as finished, which also avoids dividing by zero.
    EXPECT_EQ(progressCaption("更新商品资料", 1, 3), "更新商品资料进行到: 33%");
    EXPECT_EQ(progressCaption("更新商品资料", 2, 3), "更新商品资料进行到: 67%");
    EXPECT_EQ(progressCaption("更新商品资料", 0, 0), "更新商品资料进行到: 100%");
    TfrmProgress p;
    p.StartProgress(3, "更新往来单位资料");
    p.StepProgress(true);
    EXPECT_EQ(p.windowTitle(), "更新往来单位资料进行到: 33%");
    // Passing false finishes the run: the caption jumps to 100% although just one of the three
    // steps was counted.
    p.StepProgress(false);
    EXPECT_EQ(p.windowTitle(), "更新往来单位资料进行到: 100%");
    p.show();
    // close() returns false when the window refuses the close event, so a user cannot dismiss the
    // progress window while work is running.
    EXPECT_FALSE(p.close());
    EXPECT_TRUE(p.isVisible());
}

// The check ignores leading blanks and letter case, and accepts a WITH query and one closing
// semicolon. A second statement, a locking FOR UPDATE and empty text are all turned down.
TEST(ErpConsole, OnlyOneSelectCounts) {
    EXPECT_TRUE(isSingleSelect("select * from LSWLZD"));
    EXPECT_TRUE(isSingleSelect("  WITH a AS (SELECT 1 x) SELECT x FROM a ;"));
    EXPECT_FALSE(isSingleSelect("SELECT 1; DELETE FROM LSWLZD"));
    EXPECT_FALSE(isSingleSelect("DELETE FROM LSWLZD"));
    EXPECT_FALSE(isSingleSelect("SELECT * FROM LSWLZD FOR UPDATE"));
    EXPECT_FALSE(isSingleSelect(""));
}

TEST(ErpConsole, RunsASelectOnlyForTheRightfulAccount) {
    test::ErpFixture erpDb;
    const QString config = erpDb.writeConfig();
    // Collects the texts of message boxes, so the test can read them without a person closing each
    // one.
    test::DialogCapture dialogs;
    {
        TfrmOrcaletest w(contextWith(nullptr, {"601"}), config, nullptr);
        EXPECT_FALSE(w.runButton()->isEnabled());
        w.statementBox()->setPlainText("SELECT * FROM LSCKZD");
        // Calls the slot directly, past the disabled button, so the right has to be checked when
        // the statement runs and not by the button alone.
        w.runStatement();  // the shortcut path
        EXPECT_TRUE(dialogs.anyContains("您没有被授权使用该功能！"));
        EXPECT_EQ(w.grid()->model()->rowCount(), 0);
    }
    // anyContains searches everything captured so far, so the list is emptied before the next
    // window to keep an old message from satisfying a later check.
    dialogs.clear();
    TfrmOrcaletest w(contextWith(nullptr, {kErpConsoleRight}), config, nullptr);
    EXPECT_TRUE(w.runButton()->isEnabled());
    w.statementBox()->setPlainText("DELETE FROM LSCKZD");
    w.runStatement();
    EXPECT_TRUE(dialogs.anyContains("只能执行一条 SELECT 查询语句！"));
    w.statementBox()->setPlainText("SELECT LSCKZD_CKBH, LSCKZD_CKMC FROM LSCKZD ORDER BY LSCKZD_CKBH");
    w.runStatement();
    ASSERT_EQ(w.grid()->model()->rowCount(), 2);
    EXPECT_EQ(w.grid()->model()->value(1, 1).toString(), "成品库");
    EXPECT_EQ(w.grid()->footerText(1), "记录为: 2");
    dialogs.clear();
    // The grid still holds two rows from the query before. A failing statement must empty it, or
    // old rows would pass for the new result.
    w.statementBox()->setPlainText("SELECT * FROM NOSUCHTABLE");
    w.runStatement();
    EXPECT_TRUE(dialogs.anyContains("NOSUCHTABLE"));
    EXPECT_EQ(w.grid()->model()->rowCount(), 0);
}

// The test window on a PostgreSQL ERP reached with an account that could
// write: the statements it lets through neither write nor switch the
// session to writing. An account that may only read, as the site gives the
// link, cannot end another session either.
TEST(ErpConsole, StatementsOnAPostgresErpRunReadOnlyAndRolledBack) {
    test::TestDatabase erpDb("postgres", false);
    // A session of its own beside the window's, used to prepare the data and to see from outside
    // whether anything was written.
    db::Database& admin = erpDb.db();
    db::exec(admin, "CREATE TABLE goods (id INTEGER)");
    db::exec(admin, "INSERT INTO goods VALUES (1)");
    QTemporaryDir dir;
    const QString config = dir.filePath("Config.ini");
    // Rewrites the one config file for the given account, so it has to be called before the window
    // that should use that account is built. A failed ASSERT_TRUE in here leaves the lambda, not
    // the test.
    const auto writeConfig = [&](const QString& user, const QString& password) {
        const db::ConnectionSettings& s = erpDb.settings();
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The last three values go in through a single arg call, which does not search inserted
        // text for further place markers, so a percent sign in a password stays as it is.
        f.write(QStringLiteral("SvrDriver=QSQLITE,SvrDB=mes.db,OraDriver=QPSQL,OraSvrDB=%1:%2/%3,OraUser=%4,OraPass=%5\r\n")
                    .arg(s.host).arg(s.port).arg(s.database, user, password).toUtf8());
    };
    writeConfig(erpDb.settings().user, erpDb.settings().password);
    test::DialogCapture dialogs;
    // Returns true when the statement raised no message. It also expects that the single-SELECT
    // check did not object, so that each refusal below comes from the database session and not
    // from the text check.
    const auto run = [&](TfrmOrcaletest& w, const QString& sql) {
        dialogs.clear();
        w.statementBox()->setPlainText(sql);
        w.runStatement();
        EXPECT_FALSE(dialogs.anyContains("只能执行一条 SELECT 查询语句！")) << sql.toStdString();
        return dialogs.texts.isEmpty();
    };
    {
        TfrmOrcaletest w(contextWith(nullptr, {kErpConsoleRight}), config, nullptr);
        // The outcome is left open, since changing the session default may be accepted. What
        // counts is that the next statement still cannot write.
        run(w, "SELECT set_config('default_transaction_read_only','off',false)");
        // SELECT INTO creates a table though it begins like a query, so the text check lets it
        // through and the read-only transaction has to stop it.
        EXPECT_FALSE(run(w, "SELECT * INTO stolen FROM goods"));
        EXPECT_FALSE(run(w, "SELECT set_config('transaction_read_only','off',false)"));
        EXPECT_FALSE(run(w, "SELECT * INTO stolen FROM goods"));
        // Asked through the other session, which would see the table only if it had been
        // committed.
        EXPECT_EQ(db::scalar(admin, "SELECT COUNT(*) FROM pg_class WHERE relname = 'stolen'").toInt(), 0) << "a table was made";
        // goods has one row, so the result is one cell. It must still read "on" after the attempts
        // above to switch it off.
        ASSERT_TRUE(run(w, "SELECT current_setting('transaction_read_only') AS ro FROM goods"));
        EXPECT_EQ(w.grid()->model()->value(0, 0).toString(), "on");
    }
    // Roles belong to the whole PostgreSQL server, not to one database, so the process id keeps
    // test programs running side by side apart. The DROP below clears a role left by an earlier
    // process with the same id.
    const QString reader = QStringLiteral("erp_reader_%1").arg(QCoreApplication::applicationPid());
    db::exec(admin, QStringLiteral("DROP ROLE IF EXISTS %1").arg(reader));
    db::exec(admin, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'r'").arg(reader));
    db::exec(admin, QStringLiteral("GRANT SELECT ON goods TO %1").arg(reader));
    writeConfig(reader, "r");
    {
        TfrmOrcaletest w(contextWith(nullptr, {kErpConsoleRight}), config, nullptr);
        ASSERT_TRUE(run(w, "SELECT id FROM goods"));
        // The process number of the admin session itself. If the termination worked, the count
        // after it would fail, because it runs on that very connection.
        const qint64 victim = db::scalar(admin, "SELECT pg_backend_pid()").toLongLong();
        EXPECT_FALSE(run(w, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(victim)));
        EXPECT_EQ(db::scalar(admin, "SELECT COUNT(*) FROM goods").toInt(), 1) << "the other session lives";
    }
    // PostgreSQL will not drop a role that still holds privileges, so the grant goes first. The
    // role would also outlive the test database if it were not dropped here.
    db::exec(admin, QStringLiteral("REVOKE ALL ON goods FROM %1").arg(reader));
    db::exec(admin, QStringLiteral("DROP ROLE %1").arg(reader));
}

// Issue 46: a session lock taken by a statement outlived its rollback until
// the window closed, and a result of millions of rows was held whole. After
// each statement the session holds nothing; a result shows at most
// kErpConsoleRows rows and says so; one that fits says nothing. On a
// PostgreSQL ERP and on an SQLite one.
TEST(ErpConsole, AResultIsBoundedAndNoSessionLockOutlivesItsStatement) {
    test::TestDatabase pg("postgres", false);
    db::Database& admin = pg.db();
    test::ErpFixture sqliteErp;
    QTemporaryDir dir;
    const QString pgConfig = dir.filePath("Config.ini");
    {
        const db::ConnectionSettings& s = pg.settings();
        // Lives in this inner block so that the file is closed, and its content written out,
        // before a window reads it.
        QFile f(pgConfig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            QStringLiteral("SvrDriver=QSQLITE,SvrDB=mes.db,OraDriver=QPSQL,OraSvrDB=%1:%2/%3,OraUser=%4,OraPass=%5\r\n")
                .arg(s.host)
                .arg(s.port)
                .arg(s.database, s.user, s.password)
                .toUtf8());
    }
    // Both statements yield 200000 rows. Without its semicolon and line break the PostgreSQL one
    // ends in a line comment, which would swallow whatever is appended to it on the same line.
    const struct {
        const char* erp;
        QString config;
        QString many;  // a statement of far more rows than shown
    } erps[] = {
        {"postgres", pgConfig,
         "SELECT g, repeat('x', 50) AS pad FROM generate_series(1, 200000) g ORDER BY g -- rows\n;"},
        {"sqlite", sqliteErp.writeConfig(),
         "WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n WHERE g < 200000) SELECT g FROM n"},
    };
    test::DialogCapture dialogs;
    for (const auto& e : erps) {
        TfrmOrcaletest w(contextWith(nullptr, {kErpConsoleRight}), e.config, nullptr);
        w.statementBox()->setPlainText(e.many);
        w.runStatement();
        EXPECT_TRUE(dialogs.texts.isEmpty()) << e.erp << ": " << dialogs.texts.join('\n').toStdString();
        EXPECT_EQ(w.grid()->model()->rowCount(), kErpConsoleRows) << e.erp;
        // The values count up from 1, so the last row shown, at index kErpConsoleRows - 1, must
        // hold kErpConsoleRows.
        EXPECT_EQ(w.grid()->model()->value(kErpConsoleRows - 1, 0).toInt(), kErpConsoleRows)
            << e.erp << ": the first rows, in order";
        // isHidden is asked and not isVisible because the window is never shown here: isVisible
        // would be false whatever the label's own state.
        EXPECT_FALSE(w.noteLabel()->isHidden()) << e.erp;
        EXPECT_TRUE(w.noteLabel()->text().contains(QString::number(kErpConsoleRows)))
            << w.noteLabel()->text().toStdString();
        // Run in the same window, so the note from the large result must also disappear again.
        w.statementBox()->setPlainText(QStringLiteral("SELECT %1 AS n").arg(kErpConsoleRows));
        w.runStatement();
        EXPECT_EQ(w.grid()->model()->rowCount(), 1) << e.erp;
        EXPECT_TRUE(w.noteLabel()->isHidden()) << e.erp << ": a result that fits says nothing";
    }

    // A lock of the session, taken and then shown: the next statement of
    // another program gets it while the window stays open.
    TfrmOrcaletest w(contextWith(nullptr, {kErpConsoleRight}), pgConfig, nullptr);
    // Advisory locks taken this way belong to the session and survive a rollback, so the window
    // has to release them itself. The second statement covers a shared lock and two locks at once.
    for (const char* lock :
         {"SELECT pg_advisory_lock(4646)", "SELECT pg_advisory_lock_shared(4646), pg_advisory_lock(4647)"}) {
        dialogs.clear();
        w.statementBox()->setPlainText(lock);
        w.runStatement();
        EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();
        // Locks of this database only: tests running beside it hold their own.
        EXPECT_EQ(db::scalar(admin, "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND database = "
                                    "(SELECT oid FROM pg_database WHERE datname = current_database())")
                      .toInt(),
                  0)
            << lock;
        // Returns at once with false if another session holds the lock, and even a shared holder
        // would block this exclusive request.
        EXPECT_TRUE(db::scalar(admin, "SELECT pg_try_advisory_lock(4646)").toBool()) << lock;
        // The admin session has just taken 4646 itself. Kept, it would make the window's statement
        // in the next round wait for it.
        db::scalar(admin, "SELECT pg_advisory_unlock_all()");
    }
}

TEST(ErpPicker, ListsBillsOfTheDatesAndHandsBackThreeValues) {
    test::ErpFixture erpDb;
    TOracleDB erp;
    ASSERT_TRUE(erp.ConnectFromConfig(erpDb.writeConfig()));
    TfrmSalePrompt p(erp, QDate(2024, 12, 20));
    // The start date is moved to the first of the month of the date passed in, here from 20 to 1
    // December.
    EXPECT_EQ(p.fromBox()->date(), QDate(2024, 12, 1));
    p.QueryBills(kErpInBills);
    EXPECT_EQ(p.titleLabel()->text(), "       从下表中选择一张入库单进行销售：");
    ASSERT_EQ(p.grid()->model()->rowCount(), 2);  // 1 to 20 December
    EXPECT_EQ(p.grid()->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "单号");
    // The two rows are R0002 and R0003, so row 1 is the bill expected in values() below.
    p.grid()->setCurrentRow(1);
    p.choose();
    EXPECT_EQ(p.result(), QDialog::Accepted);
    EXPECT_EQ(p.values(), (QStringList{"R0003", "02", "1001"}));

    // The new dates take effect when QueryBills runs again, and its mode replaces the incoming
    // bills with outgoing ones.
    p.fromBox()->setDate(QDate(2025, 1, 1));
    p.toBox()->setDate(QDate(2025, 1, 31));
    p.QueryBills(kErpOutBills);
    ASSERT_EQ(p.grid()->model()->rowCount(), 1);
    EXPECT_EQ(p.grid()->model()->value(0, 0).toString(), "C0003");
}

TEST(ErpPicker, OtherModesListNothing) {
    test::ErpFixture erpDb;
    TOracleDB erp;
    ASSERT_TRUE(erp.ConnectFromConfig(erpDb.writeConfig()));
    TfrmSalePrompt other(erp, QDate(2024, 12, 20));
    other.QueryBills(19);
    EXPECT_EQ(other.grid()->model()->rowCount(), 0);
    other.show();
    other.choose();  // nothing happens; only 关闭 closes it
    EXPECT_TRUE(other.isVisible());

    TfrmSalePrompt clients(erp, QDate(2024, 12, 20));
    clients.LoadClients("2", 0);
    EXPECT_EQ(clients.titleLabel()->text(), "       从下表中选择一张销售定单进行销售：");
    clients.show();
    clients.choose();
    // A dialog's result starts as Rejected, so together with the empty values this shows that
    // choose() accepted nothing.
    EXPECT_EQ(clients.result(), QDialog::Rejected);
    EXPECT_TRUE(clients.values().isEmpty());
}

// Calls the menu's import with a config path, so each call makes its own ERP connection. The
// inherited parameter picks the engine of our database, and dialogs gathers the messages shown on
// the way.
class ErpMenu : public ::testing::TestWithParam<std::string> {
protected:
    test::TestDatabase t{GetParam()};
    test::ErpFixture erpDb;
    test::DialogCapture dialogs;
    qint64 count(const QString& sql) { return db::scalar(t.db(), sql).toLongLong(); }
};

TEST_P(ErpMenu, ImportsTheKindAskedForAndNamesRefusedRows) {
    const QString config = erpDb.writeConfig();
    EXPECT_TRUE(UpdateBaseData(nullptr, t.db(), nullptr, config, 2));  // connects, imports nothing
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProduct") + count("SELECT COUNT(*) FROM tabClient"), 0);
    EXPECT_TRUE(dialogs.texts.isEmpty());

    // Kind 3 imports goods and partners in one call.
    EXPECT_TRUE(UpdateBaseData(nullptr, t.db(), nullptr, config, 3));
    // No product was made here beforehand, so 1002 is inserted too: four rows, with 1008 refused.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabProduct"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabClient"), 4);  // X12 refused; 3001 is new here
    // The refusals of both imports are gathered into one message.
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts[0].contains("1008 来源不明")) << dialogs.texts[0].toStdString();
    EXPECT_TRUE(dialogs.texts[0].contains("X12 编号有误"));
}

TEST_P(ErpMenu, AFailedConnectionOrQueryIsNoSuccess) {
    test::DialogCapture local;
    EXPECT_FALSE(UpdateBaseData(nullptr, t.db(), nullptr, erpDb.folder() + "/none.ini", 0));
    EXPECT_TRUE(local.anyContains("不能连接浪潮Oracle数据库，请与管理员联系！"));
    // Only the partner table goes, and kind 1 asks for partners, so the connection succeeds and
    // the query is what fails.
    erpDb.exec("DROP TABLE ZWWLDW");
    EXPECT_FALSE(UpdateBaseData(nullptr, t.db(), nullptr, erpDb.writeConfig(), 1));
    EXPECT_TRUE(local.anyContains("更新往来单位资料失败！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabClient"), 0);
}

// The README's walk: goods and partners from the ERP, then 打印条码 makes
// the barcodes of the ERP's finished goods 1003 under the kind 成品 (the
// import filed them under a class 405 did not list, and 生成条码 did
// nothing without a word).
TEST_P(ErpMenu, ErpFinishedGoodsGetTheirBarcodesIn405) {
    ASSERT_TRUE(UpdateBaseData(nullptr, t.db(), nullptr, erpDb.writeConfig(), 3));
    // The import has reported its refused rows; clearing them leaves just what the barcode window
    // says for the failure text below.
    dialogs.clear();
    production::TfrmCrtCode w(t.db(), QDate(2024, 12, 1));
    w.show();
    w.chooseKind(3);  // 成品
    w.productBox()->setText("1003");
    // setText neither marks the box as modified nor emits textEdited, so both are done by hand to
    // imitate typing before leave() ends the entry.
    w.productBox()->setModified(true);
    emit w.productBox()->textEdited("1003");
    w.productBox()->leave();
    ASSERT_EQ(w.product().productNo, "1003") << "the ERP's finished goods are among the kind's products";
    w.clientBox()->setCurrentIndex(w.clientBox()->findText("华北电力"));
    w.countBox()->setValue(2);
    // The toolbar button is found by its caption, so renaming the action means that nothing is
    // triggered and the count of codes fails.
    for (QAction* a : w.findChild<QToolBar*>()->actions())
        if (a->text() == "生成条码") a->trigger();
    EXPECT_EQ(w.codes().size(), 2) << dialogs.shown.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode c INNER JOIN tabProduct p ON p.ID = c.DuctID "
                    "WHERE p.ProductNO = '1003' AND c.iflag = 1"),
              2);
}

// A database of the steps before ERP bills were kept: the finished goods an
// earlier import filed as 产成品 take the one class name, and the store
// bills saved then keep no ERP bill.
TEST_P(ErpMenu, AnOlderDatabaseNamesItsFinishedGoodsOneWay) {
    test::TestDatabase older(GetParam(), false);
    db::Database& old = older.db();
    std::vector<db::SchemaStep> before;
    // Copies the schema steps that come before the one with this name, which gives a database as
    // it stood ahead of that step.
    for (const db::SchemaStep& step : db::schemaSteps()) {
        if (step.what == "出入库单的ERP单据与成品类别") break;
        before.push_back(step);
    }
    // If the step were renamed, the loop would copy every step and the upgrade below would have
    // nothing to do, so the test stops here instead.
    ASSERT_LT(before.size(), db::schemaSteps().size());
    db::applySchema(old, before);
    db::exec(old, "INSERT INTO tabProduct (ID, ProductNO, ProductName, DuctClass) VALUES (1, '1003', '智能电表', '产成品')");
    db::exec(old, "INSERT INTO tabProduct (ID, ProductNO, ProductName, DuctClass) VALUES (2, '1002', '主板', '半成品')");
    db::exec(old, "INSERT INTO TovicStore (billNO, WinFlag, BarCode, wholeNO) VALUES ('CK-1201', 2, 'S1', 1)");
    // Without a list of steps this brings the database up to the program's version, running the
    // step under test over the rows just inserted.
    db::applySchema(old);
    EXPECT_EQ(db::databaseSchemaVersion(old), db::programSchemaVersion());
    EXPECT_EQ(db::scalar(old, "SELECT DuctClass FROM tabProduct WHERE ID = 1").toString(), "成品");
    // 半成品 ends in the same two characters as 成品, so the renaming must match the whole class name
    // and leave this row alone.
    EXPECT_EQ(db::scalar(old, "SELECT DuctClass FROM tabProduct WHERE ID = 2").toString(), "半成品");
    EXPECT_TRUE(db::scalar(old, "SELECT ErpSerial FROM TovicStore WHERE billNO = 'CK-1201'").isNull());
}

// Runs the menu tests once per engine; the plain TEST cases above do not depend on it.
MES_INSTANTIATE_ENGINES(ErpMenu);

}  // namespace
