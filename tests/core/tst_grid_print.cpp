// A printed list as the print preview lays it out: dates and numbers stay on
// one line however narrow their column, while text still wraps. The list's
// and the report's previews run through the dialog seam.
#include "dialog_capture.h"
#include "grid_panel.h"
#include "grid_print.h"
#include "report_template.h"
#include "result_set.h"

#include <QAbstractTextDocumentLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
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

// Each preview is a modal dialog the capture drives: shown, it lays out the
// pages of what it previews.
TEST(GridPrint, PreviewsRunThroughTheDialogSeam) {
    test::DialogCapture capture;
    QStringList previews;
    capture.onDialogOf<QPrintPreviewDialog>([&](QPrintPreviewDialog& d) {
        d.show();
        const auto* pages = d.findChild<QPrintPreviewWidget*>();
        previews << QString::number(pages ? pages->pageCount() : -1);
        d.reject();
    });
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grid_preview"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Rows enough for a second page.
        ASSERT_TRUE(
            q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 120) SELECT i AS 序号, '电表' AS 名称 FROM n")));
        GridPanel g;
        g.setResult(db::ResultSet::fromQuery(q));
        previewGrid(nullptr, g, QStringLiteral("生产排产"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("grid_preview"));
    previewReport(nullptr, QStringLiteral("<h1>采 购 入 库 单</h1><p>PO-0001</p>"));
    ASSERT_EQ(previews.size(), 2);
    EXPECT_GT(previews[0].toInt(), 1) << "the list's rows fill more than a page";
    EXPECT_EQ(previews[1], "1");
}

}  // namespace
