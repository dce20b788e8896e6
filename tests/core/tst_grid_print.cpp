// A printed list as the print preview lays it out: dates and numbers stay on
// one line however narrow their column, while text still wraps.
#include "grid_panel.h"
#include "grid_print.h"
#include "result_set.h"

#include <QAbstractTextDocumentLayout>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace mes;
using namespace mes::grid;

namespace {

// Lines the laid-out document gives the first block holding TEXT.
int linesOf(QTextDocument& doc, const QString& text) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (QString(b.text()).replace(QChar::Nbsp, u' ') == text) return b.layout()->lineCount();
    return -1;
}

TEST(GridPrint, DatesAndNumbersAreNotWrapped) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grid_print"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Many columns on a Letter page: each is narrow.
        QString sql = QStringLiteral("SELECT '2026-12-17' AS 下达时间, '2026/12/1 7:30' AS 完成时间, "
                                     "'1,234,567.50' AS 金额, '很长的产品名称需要换行显示在打印的表里' AS 名称");
        for (int i = 0; i < 12; ++i) sql += QStringLiteral(", '备注' AS c%1").arg(i);
        ASSERT_TRUE(q.exec(sql));
        GridPanel g;
        g.setResult(db::ResultSet::fromQuery(q));
        QTextDocument doc;
        doc.setHtml(gridHtml(g, QStringLiteral("生产排产")));
        doc.setTextWidth(600);  // about a Letter page's text width in points
        doc.documentLayout()->documentSize();
        EXPECT_EQ(linesOf(doc, QStringLiteral("2026-12-17")), 1);
        EXPECT_EQ(linesOf(doc, QStringLiteral("2026/12/1 7:30")), 1);
        EXPECT_EQ(linesOf(doc, QStringLiteral("1,234,567.50")), 1);
        EXPECT_GT(linesOf(doc, QStringLiteral("很长的产品名称需要换行显示在打印的表里")), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("grid_print"));
}

}  // namespace
