// The personnel window offscreen on every engine: departments and staff
// written only when saved, a refused code answered with a fresh one, a
// photo decoded in memory and stored, transfer and leave, the query pages,
// and a picture of the window with a small tree and a photo.
#include "dialog_capture.h"
#include "dialogs.h"
#include "grid/grid_panel.h"
#include "sql.h"
#include "staff/manager_window.h"
#include "staff/tree_org.h"
#include "test_db.h"
#include "window_context_builder.h"
#include "action.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <deque>
#include <functional>

using namespace mes;

namespace {

// Fixture that runs each test once per engine, on a database seeded with one root department, 01.
// Tests drive the window by calling its handlers or clicking its buttons, then compare three
// things: the widgets, the rows read back by SQL or through the window's store, and the dialog
// texts gathered in `shown`. The window comes from open(), so a test can still change the database
// before it loads.
class ManagerWindow : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        capture.runQueuedDialogs();
        // The lambda reads `picture` when a file is asked for, so a test sets that member just
        // before openPhoto(); until then the chooser returns an empty path.
        capture.chooseFile([this](QWidget*, const FileRequest&) { return picture; });
        // ChdNum is the counter that child codes are drawn from; at 0 the first code handed out
        // under 01 ends in number 1.
        db::exec(t.db(), "INSERT INTO TabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) VALUES ('01', '', 0, '总公司', 0)");
    }
    std::unique_ptr<TfrmManager> open() {
        WindowContext c = test::windowContext(t.db(), home.path(), {}, QDateTime(QDate(2026, 12, 17), QTime(8, 0)));
        // The middle argument is dropped, so an entry reads "type:remark". The lambda holds the
        // fixture's `this`, so the window must be destroyed before the fixture, as a local in the
        // test body is.
        c.log = [this](const QString& type, const QString&, const QString& remark) { logged << type + ":" + remark; };
        auto w = std::make_unique<TfrmManager>(std::move(c));
        w->resize(1100, 640);
        return w;
    }
    qint64 count(const QString& sql) { return db::scalar(t.db(), sql).toLongLong(); }
    // Draws a real picture and encodes it, because the window decodes the file and a dummy file
    // would give no pixmap. The painter is ended before saving so that the drawing is complete.
    QString writeJpeg() {
        QImage img(90, 120, QImage::Format_RGB32);
        img.fill(QColor(70, 120, 190));
        QPainter p(&img);
        p.setBrush(QColor(240, 210, 180));
        p.drawEllipse(20, 15, 50, 60);
        p.end();
        const QString path = home.filePath("zhang.jpg");
        EXPECT_TRUE(img.save(path, "JPG"));
        return path;
    }
    // Adds a department under the current node and names it.
    QString newDepartment(TfrmManager& w, bool child, const QString& name) {
        // True puts the department below the current node, false beside it. Saving leaves the new
        // department current, so a second call with true nests one level deeper.
        w.addDepartment(child);
        w.edtOrgName->setText(name);
        w.bitOrgYesClick();
        return w.edtOrgID->text();
    }

    test::TestDatabase t{GetParam()};
    QTemporaryDir home;
    test::DialogCapture capture{Dialogs::Answer::Yes};
    // A reference into `capture`, like `steps` below, so `capture` has to stay declared above
    // both.
    QStringList& shown = capture.texts;
    QStringList logged;
    QString picture;
    std::deque<Dialogs::Runner>& steps = capture.dialogSteps;
};

TEST_P(ManagerWindow, DepartmentsAreWrittenOnlyWhenSaved) {
    auto w = open();
    ASSERT_EQ(w->tvOrgMan->topLevelItemCount(), 1);
    // A new department left unsaved leaves nothing behind.
    w->addDepartment(true);
    EXPECT_EQ(w->edtOrgName->text(), "新部门");
    EXPECT_EQ(w->edtGrd->text(), "1");
    // Moving the selection off the unsaved node is what discards it. Its number 0101 is spent all
    // the same, which is why the next two departments get 0102 and 0103.
    w->tvOrgMan->setCurrentItem(w->tvOrgMan->topLevelItem(0));
    EXPECT_EQ(w->tvOrgMan->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabOrg"), 1);

    const QString a = newDepartment(*w, true, "一车间");
    EXPECT_EQ(a, "0102") << "the unsaved department's number is not handed out again";
    const QString b = newDepartment(*w, false, "二车间");  // a sibling of 一车间
    EXPECT_EQ(b, "0103");
    // Both rows have parent 01 and grade 1, so the sibling took the parent of 0102 and not 0102
    // itself.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabOrg WHERE POrgID = '01' AND GradeNo = 1"), 2);
    w->tvOrgMan->setCurrentItem(w->tvOrgMan->topLevelItem(0));
    // The current node is the root, which has no parent to hold a sibling; it can't be deleted
    // either.
    w->addDepartment(false);
    EXPECT_EQ(shown.last(), "不能为此组织建立同级组织！");
    w->deleteDepartment();
    EXPECT_EQ(shown.last(), "总公司支点不能删除！");
    // The root was current, so 0103 is selected again before its State is edited. Saving goes
    // through the same handler that added it, and now updates the row.
    ASSERT_TRUE(w->selectCode(b));
    w->edtState->setText("三楼");
    w->bitOrgYesClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabOrg WHERE State = '三楼'"), 1);
    // Questions are answered Yes by the capture. Of three rows, 01 and 0102 remain.
    w->deleteDepartment();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabOrg"), 2);
    EXPECT_TRUE(logged.contains("新增:新增组织一车间"));
    EXPECT_TRUE(logged.contains("删除:删除组织二车间"));
}

TEST_P(ManagerWindow, AnEmptyOrganisationBeginsWithItsCompany) {
    db::exec(t.db(), "DELETE FROM TabOrg");
    auto w = open();
    ASSERT_EQ(w->tvOrgMan->topLevelItemCount(), 0);
    // Clicks the buttons instead of calling the handlers, so their signal connections are tested
    // too. With no node to hang from, the first department becomes the root: code 01, grade 0.
    w->bitOrgAdd->click();
    EXPECT_EQ(w->edtOrgID->text(), "01");
    EXPECT_EQ(w->edtGrd->text(), "0");
    w->edtOrgName->setText("东方电机厂");
    w->bitOrgYes->click();
    EXPECT_EQ(db::query(t.db(), "SELECT OrgName, GradeNo FROM TabOrg WHERE OrgID = '01'").text(0, 0), "东方电机厂");
    EXPECT_EQ(newDepartment(*w, true, "一车间"), "0101");
    EXPECT_EQ(w->store().department("0101")->grade, 1);
    // The root exists by now, and the store refuses a second one by throwing.
    EXPECT_THROW(w->store().addRoot("又一个"), Refusal);
}

TEST_P(ManagerWindow, StaffSaveWithPhotoBadgeTransferAndLeave) {
    auto w = open();
    const QString a = newDepartment(*w, true, "一车间");
    w->tvOrgMan->setCurrentItem(w->tvOrgMan->topLevelItem(0));
    const QString b = newDepartment(*w, true, "二车间");
    ASSERT_TRUE(w->selectCode(a));
    w->bitManAddClick();
    ASSERT_EQ(w->notebook->currentIndex(), 1);
    // A staff code is the department's code plus three digits, here 0101 and 001.
    EXPECT_EQ(w->edtManID->text(), a + "001");
    EXPECT_EQ(w->edtManOrg->text(), "一车间");
    w->edtName->setText("张三");
    // No badge: refused, nothing written.
    w->bitManYesClick();
    EXPECT_EQ(shown.last(), "人员条码不能为空，请重新输入！");
    // A code of another department: refused, a fresh code offered.
    w->edtcode->setText("B-001");
    // 0102001 doesn't belong to department 0101. Number 001 was already spent when the form was
    // opened, so the code offered in exchange is 0101002.
    w->edtManID->setText(b + "001");
    w->bitManYesClick();
    EXPECT_EQ(shown.last(), "无效的人员编号！");
    EXPECT_EQ(w->edtManID->text(), a + "002");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabMan"), 0);

    picture = writeJpeg();
    w->openPhoto();
    ASSERT_FALSE(w->Image1->pixmap().isNull());
    w->edtBasePay->setText("3000");
    w->edtPrize->setText("500.5");
    w->edtOtherPay->setText("100");
    // 3000 + 500.5 + 100 = 3600.5, shown with two decimals.
    w->sumPay();
    EXPECT_EQ(w->edtTotalPay->text(), "3600.50");
    w->bitManYesClick();
    const QString code = a + "002";
    ASSERT_EQ(count("SELECT COUNT(*) FROM TabMan"), 1);
    // The ASSERT above ends the test when no row was saved, so this dereference always has a row
    // behind it.
    const StaffMember m = *w->store().staff(code);
    EXPECT_EQ(m.name, "张三");
    EXPECT_EQ(m.photoPath, picture);
    EXPECT_FALSE(QImage::fromData(m.photo).isNull());
    EXPECT_DOUBLE_EQ(m.totalPay, 3600.5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = 'B-001' AND iflag = 4 AND DuctID = -2"), 1);
    EXPECT_EQ(w->tvOrgMan->currentItem()->text(0), "张三");

    // The picture of the window: a small tree and the photo.
    w->show();
    // The tree lays out its items while events are processed; without this the node's rectangle
    // could still be empty. An empty rectangle afterwards would mean the node is hidden under a
    // collapsed parent.
    QCoreApplication::processEvents();
    ASSERT_FALSE(w->tvOrgMan->visualItemRect(w->tvOrgMan->currentItem()).isEmpty()) << "the staff node shows";
    const QString out = QStringLiteral(MES_TEST_OUTPUT_DIR);
    QDir().mkpath(out);
    // The engine's name is part of the file name, so the runs don't overwrite each other's
    // picture.
    EXPECT_TRUE(w->grab().save(out + "/organisation_window_" + QString::fromStdString(GetParam()) + ".png"));

    // A new badge replaces the old one in the register.
    w->edtcode->setText("B-009");
    w->bitManYesClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = 'B-001'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = 'B-009'"), 1);

    // Transfer through the department picker: the code stays.
    steps.push_back([&](QDialog& d) {
        auto& p = dynamic_cast<TfrmTreeOrg&>(d);
        p.choose(findOrgNode(p.tree(), b));
        return p.result();
    });
    w->transferClick();
    EXPECT_EQ(shown.last(), "部门调动成功！");
    // The member now belongs to 0102 while his code still begins with 0101, so after a transfer
    // only OrgID tells the department.
    EXPECT_EQ(w->store().staff(code)->orgId, b);
    EXPECT_EQ(w->tvOrgMan->currentItem()->data(0, kNodeId).toString(), code);
    EXPECT_EQ(w->edtManOrg->text(), "二车间");

    // Leave: gone from the tree, listed on the last page.
    w->leaveClick();
    EXPECT_EQ(findOrgNode(w->tvOrgMan, code), nullptr);
    w->pages->setCurrentIndex(3);
    ASSERT_EQ(w->leftStaffList->shownRows(), 1);
    EXPECT_EQ(w->leftStaffList->currentValue("人员编号").toString(), code);
}

TEST_P(ManagerWindow, QueryPageListsLevelsAndStaff) {
    auto w = open();
    const QString a = newDepartment(*w, true, "一车间");
    newDepartment(*w, true, "一组");  // under 一车间
    ASSERT_TRUE(w->selectCode(a));
    w->bitManAddClick();
    w->edtName->setText("李四");
    w->edtcode->setText("B-2");
    w->cbSex->setCurrentIndex(1);
    w->cbLearn->setCurrentIndex(1);
    w->bitManYesClick();

    w->SelectPage(1);
    // Three grades exist: 0 for the company, 1 for 一车间 and 2 for 一组. The box starts on the grade
    // of the selected person's department.
    ASSERT_EQ(w->cbGrade->count(), 3);
    EXPECT_EQ(w->cbGrade->currentIndex(), 1);
    EXPECT_EQ(w->departmentList->shownRows(), 1);
    EXPECT_EQ(w->plOrg->text(), "组织列表：（ 第 1 级别 有组织 1 个）");
    ASSERT_EQ(w->staffList->shownRows(), 1);
    // Both boxes were set to index 1; the list shows the words for those choices.
    EXPECT_EQ(w->staffList->model()->shownText(0, 6), "女");
    EXPECT_EQ(w->staffList->model()->shownText(0, 7), "大专");
    EXPECT_EQ(w->plMan->text(), "人员列表：（一车间 组织有员工 1 名）");
    w->edtID->setText(a);
    w->queryClick();
    EXPECT_EQ(w->departmentList->shownRows(), 2) << "departments without a manager are listed";
    // Unchecked, the query for 0101 also returns the department below it; checked, it returns 0101
    // alone.
    w->cbSel->setChecked(true);
    w->queryClick();
    EXPECT_EQ(w->departmentList->shownRows(), 1);

    // A staff row leads to his node on page 1, through his department.
    const QString code = w->staffList->currentValue("人员编号").toString();
    // Selects the root first, so the jump has to change the node itself for the checks below to
    // pass.
    w->tvOrgMan->setCurrentItem(w->tvOrgMan->topLevelItem(0));
    ASSERT_TRUE(w->jumpTo(w->staffList, "人员编号"));
    EXPECT_EQ(w->pages->currentIndex(), 0);
    EXPECT_EQ(w->tvOrgMan->currentItem()->data(0, kNodeId).toString(), code);
    EXPECT_EQ(w->edtName->text(), "李四");
}

MES_INSTANTIATE_ENGINES(ManagerWindow);

}  // namespace
