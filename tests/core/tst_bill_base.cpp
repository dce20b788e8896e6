// The bill base: line states, the changed test, bill numbers, lines written
// by state in one transaction, and the window's shared behaviour (save
// question, moves, lock, rights) on a small bill window of the test's own.
#include "bill_header.h"
#include "bill_lines.h"
#include "bill_snapshot.h"
#include "bill_store.h"
#include "bill_window.h"
#include "dialog_capture.h"
#include "sql.h"
#include "test_db.h"
#include "transaction.h"
#include "action.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

#include <map>

using namespace mes;
using namespace mes::bills;

namespace {

// BillLines reads and sets state and id; product and quantity are the payload. An id of 0 means
// the line has no database key yet.
struct Line {
    LineState state = LineState::New;
    qint64 id = 0;
    QString product;
    double quantity = 0;
};

// Leaves state at New, whatever id is given. Lines meant to stand for stored rows therefore have
// to go through setLoaded, after which dirty() is expected to be false.
Line line(const QString& p, double q, qint64 id = 0) {
    Line l;
    l.product = p;
    l.quantity = q;
    l.id = id;
    return l;
}

// Row arguments count visible lines, while all() also holds the deleted ones. Once A is removed
// the grid shows B and C as rows 0 and 1, so D is added as row 2 although it is the fourth entry
// of all().
TEST(BillLines, StatesFollowAddChangeAndRemove) {
    BillLines<Line> lines;
    lines.setLoaded({line("A", 1, 10), line("B", 2, 11), line("C", 3, 12)});
    EXPECT_FALSE(lines.dirty());

    // The replacement line carries id 0, so the key 11 checked below can only come from the line
    // it replaces.
    EXPECT_TRUE(lines.update(1, line("B", 5)));
    EXPECT_EQ(lines.at(1).state, LineState::Changed);
    EXPECT_EQ(lines.at(1).id, 11) << "a change keeps the row's key";

    EXPECT_TRUE(lines.remove(0));  // a stored line is only marked
    EXPECT_EQ(lines.visibleCount(), 2);
    EXPECT_EQ(lines.all().size(), 3);
    EXPECT_EQ(lines.all()[0].state, LineState::Deleted);
    EXPECT_EQ(lines.at(0).product, "B") << "grid rows skip deleted lines";

    // The id 99 is passed on purpose: add must drop it, or a later save would take the line for a
    // stored row.
    const int row = lines.add(line("D", 1, 99));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(lines.at(2).state, LineState::New);
    EXPECT_EQ(lines.at(2).id, 0) << "a new line has no key yet";
    EXPECT_TRUE(lines.update(2, line("D", 4)));
    EXPECT_EQ(lines.at(2).state, LineState::New) << "a new line stays new when changed";
    EXPECT_TRUE(lines.remove(2));
    EXPECT_EQ(lines.all().size(), 3) << "a new line removed leaves no trace";

    // Two lines are visible here, so 5 lies past the end and -1 before the start. Both calls must
    // return false and leave the list alone; it is still dirty from the change to B and the
    // removal of A.
    EXPECT_FALSE(lines.update(5, line("X", 1)));
    EXPECT_FALSE(lines.remove(-1));
    EXPECT_TRUE(lines.dirty());
}

// The last argument of billChanged says whether the bill is new. For a new bill a different header
// alone does not count as a change, but a different cell does; for a stored bill header, cells and
// row count all matter.
TEST(BillSnapshot, NewBillComparesLinesOnly) {
    const BillSnapshot a{{"RK-1", "2024-01-05"}, {{"P1", "1"}}};
    BillSnapshot headerChanged = a;
    headerChanged.header[0] = "RK-2";
    BillSnapshot cellChanged = a;
    cellChanged.rows[0][1] = "2";
    BillSnapshot rowAdded = a;
    rowAdded.rows.append(QStringList{"P2", "1"});

    EXPECT_FALSE(billChanged(a, a, false));
    EXPECT_TRUE(billChanged(a, headerChanged, false));
    EXPECT_FALSE(billChanged(a, headerChanged, true));
    EXPECT_TRUE(billChanged(a, cellChanged, true));
    EXPECT_TRUE(billChanged(a, rowAdded, false));
}

// The counter is padded with zeros to the width, so 42 at width 3 gives 042, and cut to its last
// digits when longer. Counters 2346 and 12346 thus give the same number under one prefix and date.
TEST(BillNumbers, Formats) {
    struct Row {
        const char* prefix;
        const char* date;
        qint64 counter;
        int width;
        const char* expected;
    } rows[] = {
        {"RK-", "20240105", 1, 4, "RK-20240105-0001"},
        {"RK-", "20240105", 12345 + 1, 4, "RK-20240105-2346"},  // a longer counter keeps its last digits
        {"CK-", "20240105", 9999, 4, "CK-20240105-9999"},
        {"CG-", "24-01", 42, 3, "CG-24-01-042"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(formatBillNo(r.prefix, r.date, r.counter, r.width), QString::fromUtf8(r.expected)) << r.expected;
}

// ---- the store helpers on both engines ----------------------------------------------------

class BillStoreTest : public ::testing::TestWithParam<std::string> {
protected:
    // Built anew for each test on the engine named by the parameter. The tests rely on bill tables
    // that start empty.
    test::TestDatabase t{GetParam()};
    db::Database& db() { return t.db(); }
    qint64 count(const QString& sql) { return db::scalar(db(), sql).toLongLong(); }

    // A receipt header with LINES as a bill of the base: number NO, or the
    // counter's next number when NO is empty. Returns the number saved.
    static QString saveBill(db::Database& d, QString no, BillLines<Line>& lines) {
        // Everything from the lock to the last line runs in one transaction, so an exception from
        // any step also takes back the header and a counter taken on the way. The lock comes
        // before the counter and the duplicate check; taken later, two stations could both count
        // zero for the same number and both insert it.
        return db::inTransaction(d, [&] {
            lockBillNumbers(d, 2);
            // Only an empty number draws on the counter; a number given by the caller leaves it as
            // it was.
            if (no.isEmpty()) no = formatBillNo("CG-", "24-01", takeCounter(d, 2), 3);
            if (db::scalar(d, "SELECT COUNT(*) FROM tabComeIn WHERE ComeInNo = :no", {{":no", no}}).toInt() > 0)
                throw Refusal("已有相同采购单号, 请重新输入采购单号。");
            const qint64 id = insertReturningId(
                d, "INSERT INTO tabComeIn (ComeInNo) VALUES (:no) RETURNING ComeInID", {{":no", no}});
            // The three callbacks are told apart by position: insert, update, delete. The last two
            // have the same signature, so swapping them would still compile. The key returned by
            // the insert ends up in the line's id, which the caller can read after the save.
            writeLines<Line>(lines, {
                [&](const Line& l) {
                    return insertReturningId(d,
                        "INSERT INTO tabComeInSub (ComeInID, BarCode, CNumber) VALUES (:h, :p, :q) RETURNING ID",
                        {{":h", id}, {":p", l.product}, {":q", l.quantity}});
                },
                [&](const Line& l) {
                    // An id that matches no row is expected to end in a Refusal here, which is how
                    // a line deleted by another station is noticed.
                    execOne(d, "UPDATE tabComeInSub SET BarCode = :p, CNumber = :q WHERE ID = :id",
                            {{":p", l.product}, {":q", l.quantity}, {":id", l.id}});
                },
                [&](const Line& l) { execOne(d, "DELETE FROM tabComeInSub WHERE ID = :id", {{":id", l.id}}); },
            });
            return no;
        });
    }
};

TEST_P(BillStoreTest, LinesWrittenByStateKeepTheirKeys) {
    BillLines<Line> lines;
    lines.add(line("A", 1));
    lines.add(line("B", 2));
    lines.add(line("C", 3));
    saveBill(db(), "CG-1", lines);
    // The line was added with id 0, so a positive id shows that the save wrote the new key back
    // into the list.
    const qint64 keyOfB = lines.all()[1].id;
    ASSERT_GT(keyOfB, 0);

    // Read back, then change B, remove A, add D.
    const db::ResultSet rs = db::query(db(), "SELECT ID, BarCode, CNumber FROM tabComeInSub ORDER BY ID");
    QList<Line> read;
    for (int i = 0; i < rs.size(); ++i)
        read << line(rs.text(i, "BarCode"), rs.value(i, "CNumber").toDouble(), rs.value(i, "ID").toLongLong());
    lines.setLoaded(read);
    // The order matters: B is row 1 only while A is still visible. After the removal it would be
    // row 0, and this update would hit C.
    lines.update(1, line("B", 7));
    lines.remove(0);
    lines.add(line("D", 4));
    db::inTransaction(db(), [&] {
        writeLines<Line>(lines, {
            [&](const Line& l) {
                // The literal 1 is the header's key: the bill saved above is the first and only
                // one in this database.
                return insertReturningId(db(), "INSERT INTO tabComeInSub (ComeInID, BarCode, CNumber) VALUES (1, :p, :q) RETURNING ID",
                                         {{":p", l.product}, {":q", l.quantity}});
            },
            [&](const Line& l) {
                execOne(db(), "UPDATE tabComeInSub SET CNumber = :q WHERE ID = :id", {{":q", l.quantity}, {":id", l.id}});
            },
            [&](const Line& l) { execOne(db(), "DELETE FROM tabComeInSub WHERE ID = :id", {{":id", l.id}}); },
        });
    });
    EXPECT_EQ(db::scalar(db(), "SELECT CNumber FROM tabComeInSub WHERE ID = :id", {{":id", keyOfB}}).toDouble(), 7.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeInSub WHERE BarCode = 'A'"), 0);
    // A is deleted, B updated in place, C untouched and D inserted: 3 - 1 + 1 = 3 rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeInSub"), 3);
}

TEST_P(BillStoreTest, OneFailedStatementRollsTheWholeBillBack) {
    BillLines<Line> lines;
    // No row has this key, so the update prepared on the next line finds nothing to change, while
    // the added line alone could have been saved.
    lines.setLoaded({line("GONE", 1, 424242)});  // a line whose row another PC deleted
    lines.update(0, line("GONE", 2));
    lines.add(line("NEW", 1));
    // Told as the refusal it is, not as a database failure.
    try {
        // The header is inserted before the lines are written, so the empty tables checked below
        // prove a rollback and not merely an early stop.
        saveBill(db(), "CG-9", lines);
        ADD_FAILURE() << "a change to a line another PC deleted was saved";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "该单据已被其他电脑修改或删除");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeIn"), 0) << "the header went with the failed line";
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeInSub"), 0);
    EXPECT_EQ(peekCounter(db(), 2), 0);

    // A taken number is refused and raises nothing either.
    BillLines<Line> ok;
    ok.add(line("A", 1));
    saveBill(db(), "CG-1", ok);
    BillLines<Line> again;
    again.add(line("A", 1));
    EXPECT_THROW(saveBill(db(), "CG-1", again), Refusal);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeIn"), 1);
}

// Each save passes an empty number, so 6 stations with 8 bills each compete for the same counter.
// Comparing the distinct numbers with 48 shows that none was given twice; the width of 3 digits is
// enough for 48 without cutting.
TEST_P(BillStoreTest, PcsSavingNewBillsAtOnceKeepEveryBillAndNumber) {
    constexpr int kPcs = 6, kBills = 8;
    const QStringList errors = test::onEveryPc(t, kPcs, [](int pc, db::Database& d) {
        for (int i = 0; i < kBills; ++i) {
            BillLines<Line> lines;
            lines.add(line(QString("PC%1-%2").arg(pc).arg(i), 1));
            saveBill(d, QString(), lines);
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeIn"), kPcs * kBills);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT ComeInNo) FROM tabComeIn"), kPcs * kBills);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabComeInSub"), kPcs * kBills);
    EXPECT_EQ(peekCounter(db(), 2), kPcs * kBills) << "the counter rose once per saved bill";
}

MES_INSTANTIATE_ENGINES(BillStoreTest);

// ---- the window base -----------------------------------------------------------------------

// Bills kept in memory by number; enough to drive the base's behaviour.
class ToyBillWindow : public BillWindow {
public:
    // The sorted keys serve as the order of bills for moveBill, and the highest key decides the
    // next number in saveBill.
    std::map<int, QString> stored;  // number -> text
    // 0 stands for a bill without a number; saved bills start at 1.
    int current = 0;
    QLineEdit* text = new QLineEdit(this);
    int saves = 0;
    // Makes saveBill throw a std::runtime_error, to be told apart from the Refusal thrown for an
    // empty bill.
    bool failSave = false;

    // The text field has to exist before newBillCommand, because startNewBill clears it and
    // currentSnapshot reads it.
    ToyBillWindow() {
        body()->addWidget(text);
        newBillCommand();
    }

protected:
    // The number is the header and the text the only row, so on a new bill just the text can count
    // as a change.
    BillSnapshot currentSnapshot() const override { return {{QString::number(current)}, {{text->text()}}}; }
    QString changedQuestion() const override { return "单据发生变化，是否保存？"; }
    void startNewBill() override {
        current = 0;
        text->clear();
    }
    bool saveBill() override {
        // Both throws come before any change, so a failed save leaves the number, the stored bills
        // and the save count as they were.
        if (text->text().isEmpty()) throw Refusal("单据无明细不需要保存!");
        if (failSave) throw std::runtime_error("disk full");
        // One above the highest number: with bills 1 and 2 stored the new one becomes 3. A bill
        // that already has a number keeps it and is overwritten.
        if (current == 0) current = stored.empty() ? 1 : stored.rbegin()->first + 1;
        stored[current] = text->text();
        ++saves;
        // Without these two calls the bill would still pass for new and changed, and the next
        // command would ask to save it again.
        setNewBill(false);
        takeSnapshot();
        return true;
    }
    bool moveBill(bool next) override {
        // Next looks for the first number above the current one. Prior finds the first number not
        // below it and steps back one: with bills 1 and 2 and current 3 that is the end, and one
        // back is 2.
        auto it = next ? stored.upper_bound(current) : stored.lower_bound(current);
        if (!next) {
            // Has to be tested before stepping back, since there is nothing before begin. It also
            // covers an empty map, where begin equals end.
            if (it == stored.begin()) return false;
            --it;
        }
        if (it == stored.end()) return false;
        current = it->first;
        text->setText(it->second);
        setNewBill(false);
        takeSnapshot();
        return true;
    }
    void refreshBill() override {}
    void deleteBill() override {}
};

// The painter of the header panels: twenty nested fills from the top-left
// corner, each lighter by (255 - red) / 20 with 8-bit wrap, a grey edge
// right and at the bottom; the panel paints light yellow 3 pixels inside.
TEST(BillHeader, GradientFillsAndThePanel) {
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        // The inner scope ends the painter before pixels are read from the image.
        QPainter p(&img);
        DrawGradientRect(p, QRect(0, 0, 200, 100), QColor(15, 100, 250));  // red 15: step 12
    }
    // The twentieth fill has been raised 19 times by 12, which is 228: 15 becomes 243, 100 becomes
    // 328 and wraps to 72, 250 becomes 478 and wraps to 222.
    const auto part = [](int start) { return (start + 19 * 12) & 0xFF; };
    EXPECT_EQ(img.pixelColor(195, 10), QColor(15, 100, 250)) << "only the first fill reaches the right part";
    EXPECT_EQ(img.pixelColor(2, 2), QColor(part(15), part(100), part(250))) << "the twentieth fill, blue wrapped";
    EXPECT_EQ(img.pixelColor(100, 99), QColor(128, 128, 128)) << "the grey bottom edge";
    EXPECT_EQ(img.pixelColor(199, 50), QColor(128, 128, 128)) << "the grey right edge";
    EXPECT_EQ(img.pixelColor(199, 1), QColor(15, 100, 250)) << "the right edge starts 3 pixels down";

    img.fill(Qt::black);
    {
        QPainter p(&img);
        // Red 255 gives a step of (255 - 255) / 20 = 0.
        DrawGradientRect(p, QRect(0, 0, 200, 100), Qt::white);
    }
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white)) << "full red: one colour twenty times";
    EXPECT_EQ(img.pixelColor(190, 90), QColor(Qt::white));

    BillHeaderPanel panel;
    panel.resize(300, 120);
    const QImage shot = panel.grab().toImage();
    // 300 x 120 less 3 pixels on each side. The rectangle ends at x 296 and y 116, so the grey
    // edges at 297 and 117 lie just outside it, while the white ones at 3 lie on its first column
    // and row.
    EXPECT_EQ(panel.paintedRect(), QRect(3, 3, 294, 114));
    EXPECT_EQ(shot.pixelColor(150, 60), QColor(255, 248, 226));
    EXPECT_EQ(shot.pixelColor(150, 3), QColor(Qt::white)) << "the lit top edge";
    EXPECT_EQ(shot.pixelColor(3, 60), QColor(Qt::white)) << "the lit left edge";
    EXPECT_EQ(shot.pixelColor(297, 60), QColor(128, 128, 128)) << "the grey right edge";
    EXPECT_EQ(shot.pixelColor(150, 117), QColor(128, 128, 128)) << "the grey bottom edge";
    EXPECT_NE(shot.pixelColor(1, 1), QColor(255, 248, 226)) << "the border outside the field is not painted";
}

TEST(BillWindowBase, SaveQuestionYesNoCancel) {
    test::DialogCapture dialogs;
    ToyBillWindow w;
    w.text->setText("one");
    EXPECT_TRUE(w.isChanged());

    // The answer is set beforehand because the question is asked and answered inside the command.
    dialogs.answer(Dialogs::Answer::Cancel);
    w.newBillCommand();
    EXPECT_EQ(w.text->text(), "one") << "Cancel keeps the bill";
    EXPECT_EQ(dialogs.texts.value(0), "单据发生变化，是否保存？");

    dialogs.answer(Dialogs::Answer::No);
    w.newBillCommand();
    EXPECT_TRUE(w.text->text().isEmpty());
    EXPECT_EQ(w.saves, 0);

    w.text->setText("two");
    dialogs.answer(Dialogs::Answer::Yes);
    w.newBillCommand();
    EXPECT_EQ(w.saves, 1);
    // Nothing was stored before, so the bill saved by Yes gets number 1; the window then goes on
    // to the new bill that was asked for.
    EXPECT_EQ(w.stored[1], "two");
    EXPECT_TRUE(w.isNewBill());

    // Yes with a save that fails stops what asked, with the failure shown.
    w.text->setText("three");
    w.failSave = true;
    dialogs.clear();
    dialogs.answer(Dialogs::Answer::Yes);
    // A close event starts out accepted, so finding it not accepted means the window turned it
    // down.
    QCloseEvent close;
    QCoreApplication::sendEvent(&w, &close);
    EXPECT_FALSE(close.isAccepted()) << "the window stays open when its save failed";
    EXPECT_TRUE(dialogs.anyContains("数据保存失败!"));
    EXPECT_TRUE(dialogs.anyContains("disk full"));
}

TEST(BillWindowBase, MovesDisableTheDirectionThatEnds) {
    test::DialogCapture dialogs;
    ToyBillWindow w;
    w.stored = {{1, "a"}, {2, "b"}};
    // The text is still empty and the header of a new bill is not compared, so setting the number
    // by hand does not make the bill changed and the first move asks nothing.
    w.current = 3;  // as a new bill beyond the last
    w.moveCommand(false);
    EXPECT_EQ(w.current, 2);
    w.moveCommand(false);
    EXPECT_EQ(w.current, 1);
    // There is no bill before 1: moveBill returns false, the current bill stays, and the Prior
    // action goes off.
    w.moveCommand(false);
    EXPECT_EQ(w.current, 1);
    EXPECT_FALSE(w.action(BillWindow::PriorBill)->isEnabled());
    EXPECT_TRUE(w.action(BillWindow::NextBill)->isEnabled());
    w.moveCommand(true);
    // The first move reaches bill 2 and turns Prior on again; this second one finds no further
    // bill and turns Next off.
    w.moveCommand(true);
    EXPECT_EQ(w.current, 2);
    EXPECT_TRUE(w.action(BillWindow::PriorBill)->isEnabled());
    EXPECT_FALSE(w.action(BillWindow::NextBill)->isEnabled());
    EXPECT_EQ(dialogs.questions, 0) << "an unchanged bill asks nothing: " << dialogs.shown.join(",").toStdString();
}

class LockedToy : public ToyBillWindow {
public:
    void lock() { setLocked(true); }
};

TEST(BillWindowBase, LockAndRightsHoldForEveryWayIn) {
    test::DialogCapture dialogs;
    LockedToy w;
    w.text->setText("x");
    w.lock();
    EXPECT_FALSE(w.action(BillWindow::SaveBill)->isEnabled());
    // Triggering a disabled action does nothing, so saveCommand is also called directly to show
    // that the lock holds without the button. The text is filled in, so an empty bill cannot be
    // the reason for the refusal.
    w.action(BillWindow::SaveBill)->trigger();
    EXPECT_FALSE(w.saveCommand());
    EXPECT_EQ(w.saves, 0) << "a locked bill is never saved over";

    ToyBillWindow r;
    QStringList asked;
    // The check grants 604 while the window asks for 6040: the number must arrive whole, as a
    // shortened one would be let through.
    r.setRightCheck([&](const QString& no) { asked << no; return no == "604"; }, "6040");
    r.text->setText("y");
    EXPECT_FALSE(r.saveCommand());
    EXPECT_EQ(asked, QStringList{"6040"});
    EXPECT_TRUE(dialogs.anyContains("您无此权限！"));
    r.setRightCheck([](const QString& no) { return no == "604"; }, "604");
    EXPECT_TRUE(r.saveCommand());

    // The bill was just saved, so no question comes up; the new bill's empty text is what makes
    // the next save refuse.
    r.newBillCommand();
    dialogs.clear();
    EXPECT_FALSE(r.saveCommand());
    EXPECT_EQ(dialogs.shown.value(0), "系统提示|单据无明细不需要保存!") << "a refusal is its own warning";
}

}  // namespace
