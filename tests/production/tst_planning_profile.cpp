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

using namespace mes;
using namespace mes::production;

namespace {

MaterSub material(qint64 duct, int n) {
    MaterSub m;
    m.ductId = duct;
    m.number = n;
    return m;
}

struct DraftCase {
    const char* name;
    std::function<void(ProcessFileDraft&)> act;
    QList<int> states;  // of every line in the list, in order
    QList<int> shown;
};

TEST(ProcessFileDraft, LineStates) {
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
    EXPECT_EQ(ProcessFileDraft::serial(d.shown().first()), 2);
}

TEST(ProcessFileDraft, QuantityIsAWholeNumber) {
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"12", 12}, {" 7 ", 7}, {"2.5", -1}, {"-1", -1}, {"", -1}, {"abc", -1}};
    for (const auto& [text, expected] : cases) {
        int n = -1;
        const bool ok = parseQuantity(QString::fromUtf8(text), &n);
        EXPECT_EQ(ok ? n : -1, expected) << text;
    }
}

class ProcessFiles : public ::testing::TestWithParam<std::string> {
protected:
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
    qint64 stepId(int order) {
        return db::scalar(db(), QStringLiteral("SELECT ID FROM tabWorkFlow WHERE DuctID = :p AND OrderID = :o"),
                          {{QStringLiteral(":p"), product}, {QStringLiteral(":o"), order}}).toLongLong();
    }
    test::PlanningFixture f{GetParam()};
    qint64 product = f.addProduct(QStringLiteral("MT-300"), QStringLiteral("电机"));
    qint64 screw = f.addProduct(QStringLiteral("LS-01"), QStringLiteral("螺丝"), QStringLiteral("原材料"));
    qint64 wire = f.addProduct(QStringLiteral("DX-01"), QStringLiteral("导线"), QStringLiteral("原材料"));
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
    // Audited: no save, stop or delete.
    EXPECT_EQ(auditFile(db(), h.id, QStringLiteral("2026-12-17")), FileResult::Done);
    EXPECT_EQ(stationFileFor(db(), product), h.id);
    EXPECT_EQ(saveFile(db(), h, d), FileResult::Audited);
    EXPECT_EQ(stopFile(db(), h.id), FileResult::Audited);
    EXPECT_EQ(deleteFile(db(), h.id), FileResult::Audited);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabProFileSub WHERE PID = :id"), {{QStringLiteral(":id"), h.id}}).toInt(), 2);
    EXPECT_EQ(unauditFile(db(), h.id, QStringLiteral("2026-12-18")), FileResult::Done);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT DelDate FROM tabProFile WHERE ID = :id"), {{QStringLiteral(":id"), h.id}}).toString(), QStringLiteral("2026-12-18"));
    EXPECT_EQ(stopFile(db(), h.id), FileResult::Done);
    EXPECT_EQ(listFiles(db(), false).size(), 0);
    EXPECT_EQ(listFiles(db(), true).size(), 1);
    EXPECT_EQ(reuseFile(db(), h.id), FileResult::Done);
    EXPECT_EQ(listFiles(db(), false).size(), 1);
    EXPECT_EQ(deleteFile(db(), h.id), FileResult::Done);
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
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM tabProFileSub WHERE PID = :id"), {{QStringLiteral(":id"), h.id}}).toInt(), 1);
}

TEST_P(ProcessFiles, WindowMakesAndAuditsAFile) {
    auto ctx = f.context();
    bool may = false;
    ctx.hasRight = [&](const QString& no) { return may && no == QStringLiteral("307"); };
    TfrmProFile w(ctx);
    w.resize(1000, 700);
    w.addLine();
    EXPECT_EQ(texts.last(), QStringLiteral("请先选择产品"));
    w.product()->setText(QStringLiteral("MT-300"));
    w.product()->lookUp();
    EXPECT_EQ(w.productName()->text(), QStringLiteral("电机"));
    EXPECT_EQ(w.steps()->shownRows(), 4);
    dialogs.onDialog([&](QDialog& dd) {
        auto& dlg = static_cast<TfrmMaterialInput&>(dd);
        dlg.confirm();
        EXPECT_EQ(texts.last(), QStringLiteral("请选择物料!"));
        dlg.material()->setText(QStringLiteral("LS"));
        dlg.material()->lookUp();
        dlg.quantity()->setText(QStringLiteral("2.5"));
        dlg.confirm();
        EXPECT_EQ(texts.last(), QStringLiteral("无效数量!"));
        dlg.quantity()->setText(QStringLiteral("4"));
        dlg.automatic()->setChecked(true);
        dlg.requirement()->setText(QStringLiteral("拧紧"));
        dlg.confirm();
        EXPECT_EQ(dlg.quantity()->text(), QStringLiteral("0"));  // ready for the next
        dlg.lookupField()->setCurrentIndex(1);  // by name
        dlg.material()->setText(QStringLiteral("导"));
        dlg.material()->lookUp();
        dlg.quantity()->setText(QStringLiteral("1200"));
        dlg.step()->setCurrentIndex(1);
        dlg.confirm();
        return int(QDialog::Rejected);
    });
    w.addLine();
    ASSERT_EQ(w.materials()->rowCount(), 2);
    EXPECT_EQ(w.materials()->item(0, 8)->text(), QStringLiteral("自动组装"));
    EXPECT_EQ(w.materials()->item(1, 6)->text(), QStringLiteral("1,200.00"));
    EXPECT_EQ(w.materials()->item(1, 2)->text(), QStringLiteral("检验工序"));
    EXPECT_FALSE(w.save());
    EXPECT_EQ(texts.last(), QStringLiteral("编号不能为空！"));
    w.profileNo()->setText(QStringLiteral("GY-300"));
    w.editionNo()->setText(QStringLiteral("V1.0"));
    ASSERT_TRUE(w.save());
    EXPECT_EQ(texts.last(), QStringLiteral("数据保存完毕!"));
    ASSERT_EQ(w.files()->shownRows(), 1);
    EXPECT_EQ(w.files()->footerText(1), QStringLiteral("记录为: 1"));
    // Unaudited files are red.
    EXPECT_EQ(w.files()->model()->data(w.files()->model()->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // Without right 307 the audit does nothing, even when reached.
    w.audit();
    EXPECT_FALSE(w.auditFlag()->isChecked());
    may = true;
    w.audit();
    EXPECT_EQ(texts.last(), QStringLiteral("审核完毕!"));
    EXPECT_TRUE(w.auditFlag()->isChecked());
    EXPECT_FALSE(w.saveAction()->isEnabled());
    EXPECT_FALSE(w.files()->model()->data(w.files()->model()->index(0, 1), Qt::ForegroundRole).value<QColor>().isValid());
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT AuditDate FROM tabProFile WHERE ID = :id"), {{QStringLiteral(":id"), w.fileId()}}).toString(),
              QStringLiteral("2026-12-17"));
    QDir().mkpath(QStringLiteral(MES_TEST_OUTPUT_DIR));
    const qint64 id = w.fileId();
    // Stopping waits for the un-audit; the stopped file is found in the other window.
    w.stop();
    EXPECT_EQ(w.files()->shownRows(), 1);
    w.unaudit();
    EXPECT_EQ(texts.last(), QStringLiteral("销审完毕!"));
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
    w.reloadFiles();
    EXPECT_EQ(w.files()->shownRows(), 1);
    w.openFile(id);
    may = true;
    w.audit();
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
        EXPECT_EQ(saveFile(db(), h, d), FileResult::Done);
        return h.id;
    };
    auto removeElsewhere = [&](qint64 id) {
        db::exec(db(), QStringLiteral("DELETE FROM tabProFile WHERE ID = :id"), {{QStringLiteral(":id"), id}});
    };
    TfrmProFile w(ctx);
    // 审核 and 反审核 of a file another PC deleted.
    qint64 id = makeFile(QStringLiteral("GY-1"));
    w.openFile(id);
    removeElsewhere(id);
    w.audit();
    EXPECT_EQ(texts.last(), kFileGone);
    EXPECT_FALSE(texts.contains(QStringLiteral("审核完毕!")));
    id = makeFile(QStringLiteral("GY-2"));
    w.openFile(id);
    w.audit();
    EXPECT_EQ(texts.last(), QStringLiteral("审核完毕!"));
    removeElsewhere(id);
    w.unaudit();
    EXPECT_EQ(texts.last(), kFileGone);
    // 停用 of a file another PC audited meanwhile, and of one it deleted.
    id = makeFile(QStringLiteral("GY-3"));
    w.openFile(id);
    db::exec(db(), QStringLiteral("UPDATE tabProFile SET AuditFlag = 1 WHERE ID = :id"), {{QStringLiteral(":id"), id}});
    w.stop();
    EXPECT_EQ(texts.last(), QStringLiteral("工艺文件已审核，不能停用！"));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT isdel FROM tabProFile WHERE ID = :id"), {{QStringLiteral(":id"), id}}).toInt(), 0);
    id = makeFile(QStringLiteral("GY-4"));
    w.openFile(id);
    removeElsewhere(id);
    w.stop();
    EXPECT_EQ(texts.last(), kFileGone);

    // Reuse and delete in the stopped-files window.
    TfrmDelProFile stopped(ctx);
    for (int i = 0; i < 2; ++i) {
        id = makeFile(QStringLiteral("GY-S%1").arg(i));
        ASSERT_EQ(stopFile(db(), id), FileResult::Done);
        stopped.reload();
        stopped.showFile(id);
        removeElsewhere(id);
        const int before = int(texts.size());
        if (i == 0) stopped.reuse(); else stopped.deleteShown();
        ASSERT_EQ(texts.size(), before + (i == 0 ? 1 : 2)) << i;  // the delete asks first
        EXPECT_EQ(texts.last(), kFileGone) << i;
    }
}

TEST_P(ProcessFiles, AFailedReadSaysSoWithTheDatabasesTextAndTracesIt) {
    QTemporaryDir dir;
    SqlTrace trace(dir.filePath(QStringLiteral("Bak.Txt")));
    setActionTrace(&trace);
    db::exec(db(), QStringLiteral("ALTER TABLE tabProFile RENAME TO tabProFileGone"));
    TfrmProFile w(f.context());
    setActionTrace(nullptr);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("数据读取失败！\n"))) << texts.first().toStdString();
    EXPECT_TRUE(texts.first().contains(QStringLiteral("tabprofile"), Qt::CaseInsensitive)) << texts.first().toStdString();
    QFile f(trace.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString traced = fromGbk(f.readAll());  // the trace file is GBK text
    EXPECT_TRUE(traced.contains(QStringLiteral("数据读取失败！: "))) << traced.toStdString();
    EXPECT_TRUE(traced.contains(QStringLiteral("tabprofile"), Qt::CaseInsensitive)) << traced.toStdString();
    db::exec(db(), QStringLiteral("ALTER TABLE tabProFileGone RENAME TO tabProFile"));
}

MES_INSTANTIATE_ENGINES(ProcessFiles);

}  // namespace
