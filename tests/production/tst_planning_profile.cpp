// Process files: the line states of the draft, the service on every engine
// (one-transaction save, audit lock, stop and reuse), and the window with
// its material dialog, audited under right 307.
#include "action.h"
#include "db_error.h"
#include "dialog_capture.h"
#include "dialogs.h"
#include "gbk.h"
#include "grid_panel.h"
#include "material_input_dialog.h"
#include "planning_fixture.h"
#include "profile_store.h"
#include "profile_window.h"
#include "sql.h"
#include "sql_trace.h"
#include "stopped_files_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <array>
#include <barrier>

using namespace mes;
using namespace mes::production;

namespace {

// The tests take a process file from the draft in memory through the service functions to the two
// windows that call them. Loading, saving and auditing work on a head that remembers the file as
// its holder last saw it, and later actions compare that with the database. An action on outdated
// data ends in a Refusal, which a window turns into a message. The fixture supplies the database,
// a product with four steps, and the captured dialog texts by which the window tests judge the
// outcome. The race test opens a connection per PC and keeps the two in step with a barrier.
MaterSub material(qint64 duct, int n) {
    MaterSub m;
    m.ductId = duct;
    m.number = n;
    return m;
}

// In states, 0 is a line as read, 1 a new one, 2 a changed one and 3 a removed one. The numbers in
// shown are positions in the full list, so they skip removed lines.
struct DraftCase {
    const char* name;
    std::function<void(ProcessFileDraft&)> act;
    QList<int> states;  // of every line in the list, in order
    QList<int> shown;
};

TEST(ProcessFileDraft, LineStates) {
    // Both loaded lines start as state 0, so an added line gets position 2, which add returns for
    // the nested calls. A new line can vanish from the list when removed, but a line that was read
    // has to stay there as 3.
    const DraftCase cases[] = {
        {"add appends a new line", [](ProcessFileDraft& d) { d.add(material(9, 1)); }, {0, 0, 1}, {0, 1, 2}},
        {"edit marks a read line changed", [](ProcessFileDraft& d) { d.edit(1, material(9, 3)); }, {0, 2}, {0, 1}},
        {"edit keeps a new line new", [](ProcessFileDraft& d) { d.edit(d.add(material(9, 1)), material(9, 2)); }, {0, 0, 1}, {0, 1, 2}},
        {"removing a new line drops it", [](ProcessFileDraft& d) { d.remove(d.add(material(9, 1))); }, {0, 0}, {0, 1}},
        {"removing a read line marks it", [](ProcessFileDraft& d) { d.remove(0); }, {3, 0}, {1}},
        {"a removed line is not edited", [](ProcessFileDraft& d) { d.remove(0); d.edit(0, material(9, 5)); }, {3, 0}, {1}},
    };
    for (const auto& c : cases) {
        ProcessFileDraft d;
        d.load({material(1, 1), material(2, 2)});
        c.act(d);
        QList<int> states;
        for (const MaterSub& l : d.lines()) states << int(l.state);
        EXPECT_EQ(states, c.states) << c.name;
        EXPECT_EQ(d.shown(), c.shown) << c.name;
    }
    // 序号 counts removed lines: the second line stays number 2.
    ProcessFileDraft d;
    d.load({material(1, 1), material(2, 2)});
    d.remove(0);
    // The first shown line sits at position 1 of the full list, and its serial is that position
    // plus one.
    EXPECT_EQ(ProcessFileDraft::serial(d.shown().first()), 2);
}

TEST(ProcessFileDraft, QuantityIsAWholeNumber) {
    // Here -1 as the expected value means that the text is refused. Zero is accepted, spaces
    // around the number are ignored, and a fraction, a sign or an empty field is not a quantity.
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"12", 12}, {" 7 ", 7}, {"2.5", -1}, {"-1", -1}, {"", -1}, {"abc", -1}};
    for (const auto& [text, expected] : cases) {
        int n = -1;
        const bool ok = parseQuantity(QString::fromUtf8(text), &n);
        EXPECT_EQ(ok ? n : -1, expected) << text;
    }
}

// Runs each test once per database engine; the parameter is the engine name that the planning
// fixture opens.
class ProcessFiles : public ::testing::TestWithParam<std::string> {
protected:
    // Gives the product four steps in order 1 to 4, each tied to a station of its own, with the
    // last marked as the end. The product already exists here, because the members below are
    // initialised before SetUp runs.
    void SetUp() override {
        int order = 1;
        for (const char* n : {"装配", "检验", "老化", "包装"}) {
            const qint64 st = f.addStation(QString::fromUtf8(n));
            db::exec(db(), QStringLiteral("INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, proworkID, isEnd, modelNO) "
                                          "VALUES (:p, :o, :w, :w2, :s, :e, 1)"),
                     {{QStringLiteral(":p"), product}, {QStringLiteral(":o"), order}, {QStringLiteral(":w"), QString::fromUtf8(n)},
                      {QStringLiteral(":w2"), QString::fromUtf8(n) + QStringLiteral("工序")}, {QStringLiteral(":s"), st},
                      {QStringLiteral(":e"), order == 4 ? 1 : 0}});
            ++order;
        }
    }
    db::Database& db() { return f.db(); }
    // The inserts in SetUp do not keep the new IDs, so tests find a step by its place in the
    // product's order.
    qint64 stepId(int order) {
        return db::scalar(db(), QStringLiteral("SELECT ID FROM tabWorkFlow WHERE DuctID = :p AND OrderID = :o"),
                          {{QStringLiteral(":p"), product}, {QStringLiteral(":o"), order}}).toLongLong();
    }
    // Members are initialised in the order they are declared: the products need f, and texts
    // refers into dialogs, so neither pair may be swapped.
    test::PlanningFixture f{GetParam()};
    qint64 product = f.addProduct(QStringLiteral("MT-300"), QStringLiteral("电机"));
    qint64 screw = f.addProduct(QStringLiteral("LS-01"), QStringLiteral("螺丝"), QStringLiteral("原材料"));
    qint64 wire = f.addProduct(QStringLiteral("DX-01"), QStringLiteral("导线"), QStringLiteral("原材料"));
    // Questions are answered with Yes and the texts recorded, so no test waits for a user.
    test::DialogCapture dialogs{Dialogs::Answer::Yes};
    QStringList& texts = dialogs.texts;
};

TEST_P(ProcessFiles, SaveAuditStopReuse) {
    ProcessFileHead h;
    h.profileNo = QStringLiteral("GY-1");
    h.productId = product;
    ProcessFileDraft d;
    MaterSub a = material(screw, 4);
    a.workId = stepId(1);
    a.isAuto = true;
    MaterSub b = material(wire, 2);
    b.workId = stepId(2);
    d.add(a);
    d.add(b);
    // The save also writes the new ID into h, which the calls below rely on.
    ASSERT_EQ(saveFile(db(), h, d), FileResult::Done);
    ProcessFileHead back;
    QList<MaterSub> lines;
    ASSERT_TRUE(loadFile(db(), h.id, back, lines));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].isAuto);
    // A line whose step is gone is not read, so the next save drops it.
    db::exec(db(), QStringLiteral("DELETE FROM tabWorkFlow WHERE ID = :id"), {{QStringLiteral(":id"), stepId(2)}});
    ASSERT_TRUE(loadFile(db(), h.id, back, lines));
    EXPECT_EQ(lines.size(), 1);
    // Audited: no save, stop or delete. Each change leaves BACK stamped
    // with what it wrote, so this PC goes on with it.
    EXPECT_EQ(auditFile(db(), back, QStringLiteral("2026-12-17")), FileResult::Done);
    // Once audited, the file is the one the stations get for this product.
    EXPECT_EQ(stationFileFor(db(), product), h.id);
    // Here the lock shows as a returned result, not as an exception, because back already knows
    // that the file is audited.
    EXPECT_EQ(saveFile(db(), back, d), FileResult::Audited);
    EXPECT_EQ(stopFile(db(), back), FileResult::Audited);
    EXPECT_EQ(deleteFile(db(), back), FileResult::Audited);
    // Still two lines: the load above left out the one whose step is gone, but the refused save
    // did not get as far as dropping it from the table.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabProFileSub WHERE PID = :id"), {{QStringLiteral(":id"), h.id}}).toInt(), 2);
    EXPECT_EQ(unauditFile(db(), back, QStringLiteral("2026-12-18")), FileResult::Done);
    // The date of the un-audit is stored in DelDate.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT DelDate FROM tabProFile WHERE ID = :id"), {{QStringLiteral(":id"), h.id}}).toString(), QStringLiteral("2026-12-18"));
    EXPECT_EQ(stopFile(db(), back), FileResult::Done);
    // The flag picks which list is read: false gives the files in use, true the stopped ones. A
    // stopped file moves from one to the other and comes back on reuse.
    EXPECT_EQ(listFiles(db(), false).size(), 0);
    EXPECT_EQ(listFiles(db(), true).size(), 1);
    EXPECT_EQ(reuseFile(db(), back), FileResult::Done);
    EXPECT_EQ(listFiles(db(), false).size(), 1);
    EXPECT_EQ(deleteFile(db(), back), FileResult::Done);
    // The count has no WHERE, so it shows that the delete took the lines along with the head.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabProFileSub")).toInt(), 0);
}

TEST_P(ProcessFiles, ASaveThatFailsKeepsTheOldLines) {
    ProcessFileHead h;
    h.profileNo = QStringLiteral("GY-2");
    h.productId = product;
    ProcessFileDraft d;
    MaterSub a = material(screw, 1);
    a.workId = stepId(1);
    d.add(a);
    ASSERT_EQ(saveFile(db(), h, d), FileResult::Done);
    // The second line cannot be inserted: the database refuses its quantity.
    db::exec(db(), f.tdb.isPostgres()
                       ? QStringLiteral("ALTER TABLE tabProFileSub ADD CONSTRAINT small CHECK (Number < 100)")
                       : QStringLiteral("CREATE TRIGGER small BEFORE INSERT ON tabProFileSub WHEN NEW.Number >= 100 BEGIN SELECT RAISE(ABORT, 'no'); END"));
    MaterSub big = material(wire, 500);
    big.workId = stepId(3);
    d.add(big);
    EXPECT_THROW(saveFile(db(), h, d), db::DbError);
    // The one line of the first save must still be there. Had any part of the failed save been
    // committed, the old line could be missing or stand beside a new one.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabProFileSub WHERE PID = :id"), {{QStringLiteral(":id"), h.id}}).toInt(), 1);
}

TEST_P(ProcessFiles, WindowMakesAndAuditsAFile) {
    auto ctx = f.context();
    bool may = false;
    // The lambda reads may by reference, so the test can grant the right later while the window is
    // already open.
    ctx.hasRight = [&](const QString& no) { return may && no == QStringLiteral("307"); };
    TfrmProFile w(ctx);
    w.resize(1000, 700);
    // No product has been chosen yet, so the window answers with a message and opens no dialog.
    w.addLine();
    EXPECT_EQ(texts.last(), QStringLiteral("请先选择产品"));
    w.product()->setText(QStringLiteral("MT-300"));
    // The lookup fills in the product's name and loads its four steps, which the material dialog
    // later offers.
    w.product()->lookUp();
    EXPECT_EQ(w.productName()->text(), QStringLiteral("电机"));
    EXPECT_EQ(w.steps()->shownRows(), 4);
    // Set before addLine because the dialog runs inside that call. The cast holds because the
    // material dialog is the one addLine opens. The handler works through two refusals and two
    // accepted lines in the one open dialog.
    dialogs.onDialog([&](QDialog& dd) {
        auto& dlg = static_cast<TfrmMaterialInput&>(dd);
        dlg.confirm();
        EXPECT_EQ(texts.last(), QStringLiteral("请选择物料!"));
        // The start of the number is enough: LS finds LS-01.
        dlg.material()->setText(QStringLiteral("LS"));
        dlg.material()->lookUp();
        dlg.quantity()->setText(QStringLiteral("2.5"));
        dlg.confirm();
        EXPECT_EQ(texts.last(), QStringLiteral("无效数量!"));
        dlg.quantity()->setText(QStringLiteral("4"));
        dlg.automatic()->setChecked(true);
        dlg.requirement()->setText(QStringLiteral("拧紧"));
        dlg.confirm();
        // An accepted line leaves the dialog open and sets the quantity back to 0, so several
        // materials can be entered in a row.
        EXPECT_EQ(dlg.quantity()->text(), QStringLiteral("0"));  // ready for the next
        dlg.lookupField()->setCurrentIndex(1);  // by name
        dlg.material()->setText(QStringLiteral("导"));
        dlg.material()->lookUp();
        dlg.quantity()->setText(QStringLiteral("1200"));
        // Index 1 is the second step, which the table shows as 检验工序 further down.
        dlg.step()->setCurrentIndex(1);
        dlg.confirm();
        // Closing with Rejected does not undo the lines: both were handed over at their confirm,
        // so the table has two rows.
        return int(QDialog::Rejected);
    });
    w.addLine();
    ASSERT_EQ(w.materials()->rowCount(), 2);
    EXPECT_EQ(w.materials()->item(0, 8)->text(), QStringLiteral("自动组装"));
    EXPECT_EQ(w.materials()->item(1, 6)->text(), QStringLiteral("1,200.00"));
    EXPECT_EQ(w.materials()->item(1, 2)->text(), QStringLiteral("检验工序"));
    // Without a number the save is refused and returns false, and the draft stays as it is for the
    // second try.
    EXPECT_FALSE(w.save());
    EXPECT_EQ(texts.last(), QStringLiteral("编号不能为空！"));
    w.profileNo()->setText(QStringLiteral("GY-300"));
    w.editionNo()->setText(QStringLiteral("V1.0"));
    ASSERT_TRUE(w.save());
    EXPECT_EQ(texts.last(), QStringLiteral("数据保存完毕!"));
    // The window reads its list again after a save, so the new file appears without a call to
    // reloadFiles.
    ASSERT_EQ(w.files()->shownRows(), 1);
    EXPECT_EQ(w.files()->footerText(1), QStringLiteral("记录为: 1"));
    // Unaudited files are red.
    EXPECT_EQ(w.files()->model()->data(w.files()->model()->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // Without right 307 the audit does nothing, even when reached.
    w.audit();
    EXPECT_FALSE(w.auditFlag()->isChecked());
    // The right is asked for at the moment of the audit, so the same window can go on without
    // being reopened.
    may = true;
    w.audit();
    EXPECT_EQ(texts.last(), QStringLiteral("审核完毕!"));
    EXPECT_TRUE(w.auditFlag()->isChecked());
    EXPECT_FALSE(w.saveAction()->isEnabled());
    // An audited file gets no colour from the model, hence an invalid QColor and not black.
    EXPECT_FALSE(w.files()->model()->data(w.files()->model()->index(0, 1), Qt::ForegroundRole).value<QColor>().isValid());
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT AuditDate FROM tabProFile WHERE ID = :id"), {{QStringLiteral(":id"), w.fileId()}}).toString(),
              QStringLiteral("2026-12-17"));
    // The output folder may not exist yet, and saving the picture at the end does not create it.
    QDir().mkpath(QStringLiteral(MES_TEST_OUTPUT_DIR));
    // Kept because stopping takes the file out of this window, and both windows are asked for it
    // by ID later.
    const qint64 id = w.fileId();
    // Stopping waits for the un-audit; the stopped file is found in the other window.
    w.stop();
    // The audited file is still listed, so the stop did nothing.
    EXPECT_EQ(w.files()->shownRows(), 1);
    w.unaudit();
    EXPECT_EQ(texts.last(), QStringLiteral("销审完毕!"));
    // Opened before the stop, so its list is empty at first and needs the reload below to show the
    // file.
    TfrmDelProFile stopped(ctx);
    EXPECT_EQ(stopped.files()->shownRows(), 0);
    w.stop();
    EXPECT_EQ(w.files()->shownRows(), 0);
    stopped.reload();
    ASSERT_EQ(stopped.files()->shownRows(), 1);
    stopped.showFile(id);
    EXPECT_EQ(stopped.materials()->rowCount(), 2);
    EXPECT_EQ(stopped.steps()->shownRows(), 4);
    stopped.reuse();
    EXPECT_EQ(stopped.files()->shownRows(), 0);
    // The two windows do not tell each other of a change. This one has to read its list again to
    // get the reused file back.
    w.reloadFiles();
    EXPECT_EQ(w.files()->shownRows(), 1);
    w.openFile(id);
    may = true;
    w.audit();
    // The file is audited once more for the picture, and the engine name in the file name keeps
    // one engine's run from overwriting another's.
    w.grab().save(QDir(QStringLiteral(MES_TEST_OUTPUT_DIR)).filePath(QStringLiteral("planning_process_file_%1.png").arg(QString::fromStdString(GetParam()))));
}

TEST_P(ProcessFiles, AFileGoneOrAuditedElsewhereIsNeverReportedDone) {
    auto ctx = f.context();
    ctx.hasRight = [](const QString&) { return true; };
    auto makeFile = [&](const QString& no) {
        ProcessFileHead h;
        h.profileNo = no;
        h.productId = product;
        ProcessFileDraft d;
        MaterSub line = material(screw, 1);
        line.workId = stepId(1);
        d.add(line);
        // EXPECT and not ASSERT: GoogleTest's ASSERT returns without a value, which a lambda that
        // returns a head cannot do.
        EXPECT_EQ(saveFile(db(), h, d), FileResult::Done);
        return h;
    };
    // Plain SQL on the head row alone, so the open window gets no sign that its file has gone.
    auto removeElsewhere = [&](qint64 id) {
        db::exec(db(), QStringLiteral("DELETE FROM tabProFile WHERE ID = :id"), {{QStringLiteral(":id"), id}});
    };
    TfrmProFile w(ctx);
    // 审核 and 反审核 of a file another PC deleted.
    qint64 id = makeFile(QStringLiteral("GY-1")).id;
    w.openFile(id);
    removeElsewhere(id);
    w.audit();
    EXPECT_EQ(texts.last(), kFileGone);
    // Looks through the whole record and not just the last text, so a message of success shown
    // before the refusal would be caught too.
    EXPECT_FALSE(texts.contains(QStringLiteral("审核完毕!")));
    id = makeFile(QStringLiteral("GY-2")).id;
    w.openFile(id);
    w.audit();
    EXPECT_EQ(texts.last(), QStringLiteral("审核完毕!"));
    // Deleted after a successful audit this time, so that the un-audit is what meets the missing
    // file.
    removeElsewhere(id);
    w.unaudit();
    EXPECT_EQ(texts.last(), kFileGone);
    // 停用 of a file another PC audited meanwhile, and of one it deleted.
    id = makeFile(QStringLiteral("GY-3")).id;
    w.openFile(id);
    // Sets the flag behind the window's back. The window still holds the file as unaudited, so the
    // answer is that the file changed, and isdel must stay 0.
    db::exec(db(), QStringLiteral("UPDATE tabProFile SET AuditFlag = 1 WHERE ID = :id"), {{QStringLiteral(":id"), id}});
    w.stop();
    EXPECT_EQ(texts.last(), kFileChanged);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT isdel FROM tabProFile WHERE ID = :id"), {{QStringLiteral(":id"), id}}).toInt(), 0);
    id = makeFile(QStringLiteral("GY-4")).id;
    w.openFile(id);
    removeElsewhere(id);
    w.stop();
    EXPECT_EQ(texts.last(), kFileGone);

    // Reuse and delete in the stopped-files window.
    TfrmDelProFile stopped(ctx);
    // Round 0 tries reuse and round 1 the delete. Each gets a stopped file of its own, which is
    // removed after the window has shown it.
    for (int i = 0; i < 2; ++i) {
        ProcessFileHead made = makeFile(QStringLiteral("GY-S%1").arg(i));
        id = made.id;
        ASSERT_EQ(stopFile(db(), made), FileResult::Done);
        stopped.reload();
        stopped.showFile(id);
        removeElsewhere(id);
        // The number of texts is compared too, so an extra message beside the refusal would fail
        // the test.
        const int before = int(texts.size());
        if (i == 0) stopped.reuse(); else stopped.deleteShown();
        ASSERT_EQ(texts.size(), before + (i == 0 ? 1 : 2)) << i;  // the delete asks first
        EXPECT_EQ(texts.last(), kFileGone) << i;
    }
}

// Issue 49 (items 2 and 4): a window acts only on the file as it shows it.
// Another PC changed the head or the lines since the window opened the
// file: 保存, 审核, 销审, 停用 and 删除 are refused in words and the file
// stays as that PC left it. The same lines saved again are no change.
TEST_P(ProcessFiles, EveryActionRefusesAFileAnotherPcChangedSinceItWasShown) {
    auto ctx = f.context();
    ctx.hasRight = [](const QString&) { return true; };
    // Makes a file with remark 原 and two lines, screw with quantity 1 and wire with 2, audited on
    // request. Only the ID is returned, so the window and the other PC each load their own view.
    auto makeFile = [&](bool audited) {
        ProcessFileHead h;
        h.profileNo = QStringLiteral("GY-R");
        h.productId = product;
        h.remark = QStringLiteral("原");
        ProcessFileDraft d;
        MaterSub a = material(screw, 1);
        a.workId = stepId(1);
        MaterSub b = material(wire, 2);
        b.workId = stepId(2);
        d.add(a);
        d.add(b);
        EXPECT_EQ(saveFile(db(), h, d), FileResult::Done);
        if (audited) {
            EXPECT_EQ(auditFile(db(), h, QStringLiteral("2026-12-17")), FileResult::Done);
        }
        return h.id;
    };
    // Puts the stored head and lines into one string to compare before and after. A fresh file
    // begins GY-R/原/0/0: and then lists step, material and quantity for each line, in the order of
    // their IDs.
    auto dump = [&](qint64 id) {
        const db::ResultSet head =
            db::query(db(), QStringLiteral("SELECT ProfileNO, Remark, AuditFlag, isdel FROM tabProFile WHERE ID = :id"),
                      {{QStringLiteral(":id"), id}});
        if (head.isEmpty()) return QStringLiteral("gone");
        QString out =
            QStringLiteral("%1/%2/%3/%4:").arg(head.text(0, 0), head.text(0, 1), head.text(0, 2), head.text(0, 3));
        const db::ResultSet ls = db::query(
            db(), QStringLiteral("SELECT WorkID, DuctID, Number FROM tabProFileSub WHERE PID = :id ORDER BY ID"),
            {{QStringLiteral(":id"), id}});
        for (int i = 0; i < ls.size(); ++i)
            out += QStringLiteral(" %1-%2-%3").arg(ls.text(i, 0), ls.text(i, 1), ls.text(i, 2));
        return out;
    };
    // What the other PC does, through its own load and save.
    using Change = std::function<void(ProcessFileHead&, ProcessFileDraft&)>;
    auto elsewhere = [&](qint64 id, const Change& change) {
        ProcessFileHead h;
        QList<MaterSub> lines;
        // Loads afresh, so the other PC's head matches the database and its change is accepted.
        ASSERT_TRUE(loadFile(db(), id, h, lines));
        ProcessFileDraft d;
        d.load(lines);
        change(h, d);
    };
    // Turns an edit of head or draft into a change that also saves it. The edit is captured by
    // value because the returned function is called long after this argument is gone.
    auto saved = [&](const std::function<void(ProcessFileHead&, ProcessFileDraft&)>& edit) -> Change {
        return [&, edit](ProcessFileHead& h, ProcessFileDraft& d) {
            edit(h, d);
            EXPECT_EQ(saveFile(db(), h, d), FileResult::Done);
        };
    };
    const std::pair<const char*, Change> changes[] = {
        {"a line's quantity 1 -> 9", saved([&](ProcessFileHead&, ProcessFileDraft& d) {
             // The line is copied and handed back through edit, which marks it as changed.
             MaterSub m = d.lines()[0];
             m.number = 9;
             d.edit(0, m);
         })},
        {"the head's remark", saved([](ProcessFileHead& h, ProcessFileDraft&) { h.remark = QStringLiteral("他改"); })},
        {"a line added", saved([&](ProcessFileHead&, ProcessFileDraft& d) {
             MaterSub m = material(screw, 3);
             m.workId = stepId(3);
             d.add(m);
         })},
        {"a line removed", saved([](ProcessFileHead&, ProcessFileDraft& d) { d.remove(1); })},
        {"audited",
         [&](ProcessFileHead& h, ProcessFileDraft&) {
             EXPECT_EQ(auditFile(db(), h, QStringLiteral("2026-12-17")), FileResult::Done);
         }},
    };
    struct Act {
        const char* name;
        std::function<void(TfrmProFile&)> run;
        // Null where the test has no such message to look for.
        const char* doneText;  // what a done act would have said
    };
    const Act acts[] = {
        {"保存",
         [](TfrmProFile& w) {
             w.remark()->setText(QStringLiteral("我改"));
             w.save();
         },
         "数据保存完毕!"},
        {"审核", [](TfrmProFile& w) { w.audit(); }, "审核完毕!"},
        {"停用", [](TfrmProFile& w) { w.stop(); }, nullptr},
        {"删除", [](TfrmProFile& w) { w.deleteFile(); }, nullptr},
    };
    // Every change meets every action: five times four rounds, each with a new file and a new
    // window.
    for (const auto& [changeName, change] : changes) {
        for (const Act& act : acts) {
            const std::string what = std::string(changeName) + " / " + act.name;
            const qint64 id = makeFile(false);
            TfrmProFile w(ctx);
            w.openFile(id);
            // The order matters: the window has opened the file before the other PC changes it, so
            // what it shows is out of date when it acts.
            elsewhere(id, change);
            // Taken after the other PC's change and before the window acts, so an equal dump
            // afterwards means that the refused action left these columns alone.
            const QString before = dump(id);
            // Cleared so that texts from earlier rounds, or from opening the window, cannot pass
            // for the answer to this action.
            texts.clear();
            act.run(w);
            EXPECT_EQ(dump(id), before) << what;
            // ASSERT, because last() must not be called on an empty list.
            ASSERT_FALSE(texts.isEmpty()) << what;
            EXPECT_EQ(texts.last(), kFileChanged) << what;
            if (act.doneText) {
                EXPECT_FALSE(texts.contains(QString::fromUtf8(act.doneText))) << what;
            }
            // Both tables are emptied, so the next round starts with one file under the same
            // number.
            db::exec(db(), QStringLiteral("DELETE FROM tabProFileSub"));
            db::exec(db(), QStringLiteral("DELETE FROM tabProFile"));
        }
    }

    // 销审 of a file that another PC un-audited, changed and audited again.
    qint64 id = makeFile(true);
    {
        TfrmProFile w(ctx);
        w.openFile(id);
        // The other PC ends with the file audited again, so the flag looks just as the window
        // remembers it. Only the quantity, 1 then and 9 now, and the audit date tell the two
        // apart. Each call brings h up to date for the next.
        elsewhere(id, [&](ProcessFileHead& h, ProcessFileDraft& d) {
            ASSERT_EQ(unauditFile(db(), h, QStringLiteral("2026-12-18")), FileResult::Done);
            MaterSub m = d.lines()[0];
            m.number = 9;
            d.edit(0, m);
            ASSERT_EQ(saveFile(db(), h, d), FileResult::Done);
            ASSERT_EQ(auditFile(db(), h, QStringLiteral("2026-12-18")), FileResult::Done);
        });
        texts.clear();
        w.unaudit();
        EXPECT_EQ(texts.last(), kFileChanged);
        // The flag is still 1, so the refused un-audit did not release lines this window has not
        // shown.
        EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT AuditFlag FROM tabProFile WHERE ID = :id"),
                             {{QStringLiteral(":id"), id}})
                      .toInt(),
                  1);
    }

    // The same lines and head saved again elsewhere: the audit goes through.
    id = makeFile(false);
    TfrmProFile w(ctx);
    w.openFile(id);
    // The edit is empty, so the save writes the same content back. A check that merely noticed a
    // save had taken place would refuse the audit here.
    elsewhere(id, saved([](ProcessFileHead&, ProcessFileDraft&) {}));
    texts.clear();
    w.audit();
    EXPECT_EQ(texts.last(), QStringLiteral("审核完毕!"));
    EXPECT_TRUE(w.auditFlag()->isChecked());
}

// Issue 49 (items 2 and 4) on two PCs at once, many rounds: two editors
// saving one file, or an auditor auditing it while another PC saves a
// changed line. Exactly one of them acts; the other is refused in words;
// an audited file holds the lines its auditor was shown.
TEST_P(ProcessFiles, TwoPcsOnOneFileNeverLoseAChangeNorAuditOneUnseen) {
    ProcessFileHead made;
    made.profileNo = QStringLiteral("GY-RACE");
    made.productId = product;
    made.remark = QStringLiteral("原");
    ProcessFileDraft d;
    MaterSub line = material(screw, 1);
    line.workId = stepId(1);
    d.add(line);
    ASSERT_EQ(saveFile(db(), made, d), FileResult::Done);
    const qint64 id = made.id;

    // Even rounds set two saves against each other, odd rounds an audit by PC 0 against a save by
    // PC 1.
    constexpr int kRounds = 60;
    enum Outcome { Unset, Done, Refused, Other };
    // Each PC writes only its own slot, and the results are read after both have finished, so no
    // lock is needed. The braces set every slot to Unset, which the final check would reject.
    std::array<std::array<Outcome, 2>, kRounds> outcome{};
    std::array<QString, kRounds> stored;  // Number/Remark/AuditFlag after the round
    // Each round waits three times: after the reset, after both loads and after both actions.
    std::barrier sync(2);
    const QStringList errors = test::onEveryPc(f.tdb, 2, [&](int pc, db::Database& pcDb) {
        for (int round = 0; round < kRounds; ++round) {
            // PC 0 alone resets the file, while PC 1 waits at the barrier below.
            if (pc == 0) {
                // A fresh unaudited file: quantity 1, remark 原.
                db::exec(pcDb, QStringLiteral("UPDATE tabProFile SET AuditFlag = 0, Remark = '原' WHERE ID = :id"),
                         {{QStringLiteral(":id"), id}});
                db::exec(pcDb, QStringLiteral("UPDATE tabProFileSub SET Number = 1 WHERE PID = :id"),
                         {{QStringLiteral(":id"), id}});
            }
            sync.arrive_and_wait();
            ProcessFileHead h;
            QList<MaterSub> lines;
            loadFile(pcDb, id, h, lines);
            ProcessFileDraft draft;
            draft.load(lines);
            // Neither PC acts until both have loaded. Otherwise the second could read the first
            // one's result, and both could rightly succeed.
            sync.arrive_and_wait();
            const bool auditRound = round % 2 == 1;
            try {
                FileResult r = FileResult::NotFound;
                if (pc == 0 && auditRound) {
                    r = auditFile(pcDb, h, QStringLiteral("2026-12-17"));
                } else if (pc == 0) {
                    MaterSub m = draft.lines()[0];
                    // The number carries the round, for example 104 in round 4, so a value left
                    // over from another round would not pass.
                    m.number = 100 + round;
                    draft.edit(0, m);
                    r = saveFile(pcDb, h, draft);
                } else if (auditRound) {
                    MaterSub m = draft.lines()[0];
                    m.number = 9;
                    draft.edit(0, m);
                    r = saveFile(pcDb, h, draft);
                } else {
                    h.remark = QStringLiteral("改%1").arg(round);
                    r = saveFile(pcDb, h, draft);
                }
                // Any returned result but Done counts as Other, even Audited. The loser has to be
                // told that the file changed, through the Refusal caught below.
                outcome[round][pc] = r == FileResult::Done ? Done : Other;
            } catch (const Refusal& refusal) {
                outcome[round][pc] = refusal.text() == kFileChanged ? Refused : Other;
            }
            // PC 0 may read the result only after both actions have ended, and the next reset must
            // not run into the other PC's save.
            sync.arrive_and_wait();
            if (pc == 0) {
                // The join gives one row per line, and the file has one line. Any other number is
                // stored as a count, which matches none of the expected texts.
                const db::ResultSet rs =
                    db::query(pcDb,
                              QStringLiteral("SELECT s.Number, f.Remark, f.AuditFlag FROM tabProFile f INNER JOIN "
                                             "tabProFileSub s ON s.PID = f.ID WHERE f.ID = :id"),
                              {{QStringLiteral(":id"), id}});
                stored[round] = rs.size() == 1
                                    ? QStringLiteral("%1/%2/%3").arg(rs.text(0, 0), rs.text(0, 1), rs.text(0, 2))
                                    : QStringLiteral("%1 lines").arg(rs.size());
            }
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    for (int round = 0; round < kRounds; ++round) {
        const Outcome a = outcome[round][0], b = outcome[round][1];
        // Two Done would mean a lost change, two Refused that nobody got through.
        ASSERT_TRUE((a == Done && b == Refused) || (a == Refused && b == Done))
            << "round " << round << ": " << int(a) << " " << int(b) << ", stored " << stored[round].toStdString();
        QString expected;
        // Each outcome allows one stored state. In round 4 that is 104/原/0 if PC 0 won and 1/改4/0
        // if PC 1 did; a mix such as 104/改4/0 would show that both had written. In an odd round, 9
        // together with flag 1 would be an audit of an unseen quantity.
        if (round % 2 == 1)  // the audit holds the quantity its auditor saw, or the save stands unaudited
            expected = a == Done ? QStringLiteral("1/原/1") : QStringLiteral("9/原/0");
        else
            expected = a == Done ? QStringLiteral("%1/原/0").arg(100 + round) : QStringLiteral("1/改%1/0").arg(round);
        EXPECT_EQ(stored[round], expected) << "round " << round;
    }
}

TEST_P(ProcessFiles, AFailedReadSaysSoWithTheDatabasesTextAndTracesIt) {
    QTemporaryDir dir;
    SqlTrace trace(dir.filePath(QStringLiteral("Bak.Txt")));
    // The trace is set for the whole program and points at a local object, so it is taken back
    // right after the window is built.
    setActionTrace(&trace);
    // With the table renamed, the window's first read of the files fails while it is being
    // constructed.
    db::exec(db(), QStringLiteral("ALTER TABLE tabProFile RENAME TO tabProFileGone"));
    TfrmProFile w(f.context());
    setActionTrace(nullptr);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("数据读取失败！\n"))) << texts.first().toStdString();
    // PostgreSQL folds unquoted names to lower case and SQLite repeats them as written, so the
    // comparison ignores case.
    EXPECT_TRUE(texts.first().contains(QStringLiteral("tabprofile"), Qt::CaseInsensitive)) << texts.first().toStdString();
    // From here on f is the trace file and hides the fixture member of that name; db() still
    // reaches the fixture.
    QFile f(trace.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString traced = fromGbk(f.readAll());  // the trace file is GBK text
    // The dialog puts the database's text on a new line, while the trace sets it behind a colon on
    // the same line.
    EXPECT_TRUE(traced.contains(QStringLiteral("数据读取失败！: "))) << traced.toStdString();
    EXPECT_TRUE(traced.contains(QStringLiteral("tabprofile"), Qt::CaseInsensitive)) << traced.toStdString();
    // The table gets its name back before the fixture is taken down.
    db::exec(db(), QStringLiteral("ALTER TABLE tabProFileGone RENAME TO tabProFile"));
}

// Without this the TEST_P tests above would have no engine to run on.
MES_INSTANTIATE_ENGINES(ProcessFiles);

}  // namespace
