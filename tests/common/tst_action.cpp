// The one error path of window actions: what the user sees and what the
// trace keeps for a database error, any other exception and an unknown throw.
#include "action.h"
#include "db_error.h"
#include "dialog_capture.h"
#include "gbk.h"
#include "sql_trace.h"

#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using mes::ActionError;
using mes::Dialogs;
using mes::runAction;
using mes::db::DbError;

// PostgreSQL's texts as the driver hands them over.
const char* const kMissingTable =
    "ERROR:  relation \"tabx\" does not exist\nLINE 1: SELECT * FROM tabx b\n"
    "                      ^\n(42P01)";
// A text with a CONTEXT part after the reason. The user is meant to see just the sentence between
// "FATAL:" and the first line break.
const char* const kEnded =
    "FATAL:  terminating connection due to administrator command\n"
    "CONTEXT:  SQL statement \"SELECT pg_terminate_backend(pg_backend_pid())\"\n"
    "PL/pgSQL function end_session() line 1 at PERFORM\n(57P01)";

// Gives each test its own directory, a trace writing to Bak.Txt in it, and a capture that records
// the boxes. setActionTrace takes a bare pointer; the fixture keeps the ownership.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp before a trace is made, and gtest then skips the test
        // body.
        ASSERT_TRUE(dir.isValid());
        trace = std::make_unique<mes::SqlTrace>(dir.filePath("Bak.Txt"));
        mes::setActionTrace(trace.get());
    }
    // Withdraws the pointer before the members are destroyed; otherwise a later runAction could
    // reach a deleted trace.
    void TearDown() override { mes::setActionTrace(nullptr); }
    // The trace file is read as GBK. A file that cannot be opened gives empty text, so a test sees
    // no difference between no file and an empty one.
    QString traced() const {
        QFile f(dir.filePath("Bak.Txt"));
        return f.open(QIODevice::ReadOnly) ? mes::fromGbk(f.readAll()) : QString();
    }

    // Declared before the trace, hence destroyed after it: the directory is removed when the trace
    // object is already gone.
    QTemporaryDir dir;
    std::unique_ptr<mes::SqlTrace> trace;
    mes::test::DialogCapture dialogs;
};

TEST_F(ActionTest, ABodyThatRunsThroughShowsAndTracesNothing) {
    int ran = 0;
    // The counter proves that the body ran exactly once, which the result alone would not show.
    EXPECT_TRUE(runAction(nullptr, QStringLiteral("保存失败"), [&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(traced().isEmpty());
}

// Each kind of throw: the line the user reads after the system's message, and
// what the trace keeps besides (native code and statement of a database error).
TEST_F(ActionTest, EveryKindOfThrowIsShownAfterTheMessageAndTraced) {
    struct Row {
        const char* name;
        std::function<void()> body;
        QString shown;
        QString traced;
    };
    const std::vector<Row> rows = {
        {"database error",
         [] {
             // The trace puts the native code in brackets and the statement after a bar; the next
             // row has neither and its line ends with the text.
             throw DbError(DbError::Kind::Constraint, "UNIQUE constraint failed", "INSERT INTO t VALUES (1)", "23505");
         },
         "UNIQUE constraint failed", "F: 保存失败: UNIQUE constraint failed [23505] | INSERT INTO t VALUES (1)"},
        {"database error without code or statement", [] { throw DbError(DbError::Kind::Connection, "server gone"); },
         "server gone", "F: 保存失败: server gone"},
        // Issue 49: the user reads the server's reason in one line; its
        // position, context and the statement go to the trace.
        {"server's error with position and context",
         [] {
             throw DbError::fromSql(
                 QSqlError("QPSQL: Unable to prepare statement", kMissingTable, QSqlError::StatementError, "42P01"),
                 "SELECT * FROM tabx b", true);
         },
         "relation \"tabx\" does not exist",
         "F: 保存失败: QPSQL: Unable to prepare statement: ERROR:  relation \"tabx\" does not exist\nLINE 1:"},
        {"session ended by the server",
         [] {
             // With this code the reason moves into full-width brackets behind a sentence about
             // the lost connection, unlike the missing table above, where the reason stands alone.
             throw DbError::fromSql(
                 QSqlError("QPSQL: Unable to create query", kEnded, QSqlError::StatementError, "57P01"),
                 "INSERT INTO t VALUES (1)", true);
         },
         "与数据库服务器的连接中断（terminating connection due to administrator command）",
         "F: 保存失败: QPSQL: Unable to create query: FATAL:  terminating connection due to administrator "
         "command\nCONTEXT:  SQL statement \"SELECT pg_terminate_backend(pg_backend_pid())\""},
        {"system's sentence over the server's failure",
         [] {
             // The given sentence takes the place of the one about the lost connection and the
             // server's reason stays in brackets. In the trace the sentence comes first and the
             // cause's text follows it.
             throw DbError::because(DbError::Kind::Connection, "这次保存没有完成",
                                    DbError::fromSql(QSqlError("QPSQL: Unable to create query", kEnded,
                                                               QSqlError::StatementError, "57P01"),
                                                     "COMMIT", true));
         },
         "这次保存没有完成（terminating connection due to administrator command）",
         "F: 保存失败: 这次保存没有完成: QPSQL: Unable to create query: FATAL:"},
        {"other exception", [] { throw std::runtime_error("disk full"); }, "disk full", "F: 保存失败: disk full"},
        {"unknown throw", [] { throw 42; }, "未知错误", "F: 保存失败: 未知错误"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one fixture, so boxes and trace of the row before must go, or the size
        // and the start of the text below would be wrong. The trace has to create the removed file
        // again at its next write.
        dialogs.clear();
        QFile::remove(dir.filePath("Bak.Txt"));
        EXPECT_FALSE(runAction(nullptr, QStringLiteral("保存失败"), r.body));
        // Fatal, because the next lines index the first message.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].kind, Dialogs::Kind::Critical);
        EXPECT_EQ(dialogs.shown[0], QStringLiteral("系统提示|保存失败\n") + r.shown);
        // Compares the beginning only, which lets the rows with long server texts stop partway.
        EXPECT_TRUE(traced().startsWith(r.traced)) << traced().toStdString();
    }
}

TEST_F(ActionTest, CaptionKindAndEmptyMessageComeFromTheCaller) {
    // With an empty message the text is the exception's alone, without a blank line before it:
    // "提示|bad date".
    EXPECT_FALSE(runAction(nullptr, ActionError{QString(), QStringLiteral("提示"), Dialogs::Kind::Warning},
                           [] { throw std::runtime_error("bad date"); }));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, Dialogs::Kind::Warning);
    EXPECT_EQ(dialogs.shown[0], QStringLiteral("提示|bad date"));
}

TEST_F(ActionTest, WithoutATraceTheErrorIsStillShown) {
    // SetUp has installed a trace, so it is taken away first. The empty file at the end shows that
    // the old trace is no longer used.
    mes::setActionTrace(nullptr);
    EXPECT_FALSE(runAction(nullptr, QStringLiteral("删除失败"), [] { throw std::runtime_error("locked"); }));
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("系统提示|删除失败\nlocked")});
    EXPECT_TRUE(traced().isEmpty());
}

}  // namespace
