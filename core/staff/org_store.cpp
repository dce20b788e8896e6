/*
 * Keeps the departments in TabOrg and the staff in TabMan, and supplies the lists drawn from them.
 * A new code is allocated first, by raising the parent's counter, and the row is inserted by a
 * later call. Saving, leaving and deleting staff also touch the badge register tabCrtCode, and the
 * last two the login account, so each of them runs in one transaction. Broken rules end in a
 * thrown Refusal, which can name the input field concerned. Departments are walked by their parent
 * links when a whole branch is meant.
 */
#include "org_store.h"

#include "number_text.h"
#include "org_codes.h"
#include "sql.h"
#include "transaction.h"
#include "action.h"
#include "users/user_store.h"

#include <QHash>

#include <cmath>
#include <QSet>

namespace mes {
namespace {

// Callers append their own WHERE clause. The LEFT JOIN keeps a department that has no manager; its
// manager name is then NULL.
const QString kDeptColumns = QStringLiteral(
    "SELECT o.OrgID AS 组织编号, o.OrgName AS 组织名称, o.GradeNo AS 组织级别, m.ManName AS 负责人, "
    "o.State AS 所在地, o.Remark AS 备注 FROM TabOrg o LEFT JOIN TabMan m ON m.ManID = o.MangerID ");

// The two placeholders take the pay and job columns, which staffList and leftStaffList fill
// differently while the other columns stay alike. The LEFT JOIN keeps a staff member whose
// department row is not found.
const QString kStaffColumns = QStringLiteral(
    "SELECT m.ManID AS 人员编号, m.ManName AS 员工姓名, m.Barcode AS 条码, o.OrgName AS 在所组织, %1, "
    "m.Age AS 年龄, m.Sex AS 性别, m.Learn AS 学历, m.CardNo AS 身份证号, m.Tel AS 联系方式, m.ZIP AS 重要信息, "
    "m.Address AS 所在地, %2, m.Remark AS 备注 FROM TabMan m LEFT JOIN TabOrg o ON o.OrgID = m.OrgID ");

// Ties a refusal to the input field at fault. A plain Refusal is used where no single field is to
// blame, such as a department that has gone.
Refusal staffRefusal(const QString& text, StaffField field) {
    return Refusal(text, kSystemCaption, field);
}

}  // namespace

QStringList educationTexts() {
    return {QStringLiteral("本科"), QStringLiteral("大专"), QStringLiteral("中专"), QStringLiteral("硕士"),
            QStringLiteral("博士"), QStringLiteral("技校（职高）"), QStringLiteral("高中"), QStringLiteral("初中"),
            QStringLiteral("小学")};
}

// Empty text counts as 0, so a pay field may be left blank. Text that does not parse, or a
// negative amount, gives nullopt.
std::optional<double> payAmount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0.0;
    const std::optional<double> v = parseNumber(t);
    if (!v || *v < 0) return std::nullopt;
    return v;
}

// Adds the three amounts in order and stops at the first bad one, reporting its field and message
// if the caller passed pointers for them. Base "3000", prize "200" and an empty third amount give
// 3200; with prize "-5" the result is nullopt and the field is FieldPrize.
std::optional<double> payTotal(const StaffMember& m, int* field, QString* message) {
    const struct {
        const QString& text;
        StaffField field;
        const QString& message;
    } parts[] = {{m.basePay, FieldBasePay, org_text::badBasePay},
                 {m.prizePay, FieldPrize, org_text::badPrize},
                 {m.otherPay, FieldOtherPay, org_text::badOtherPay}};
    double sum = 0;
    for (const auto& p : parts) {
        const std::optional<double> v = payAmount(p.text);
        if (!v) {
            if (field) *field = p.field;
            if (message) *message = p.message;
            return std::nullopt;
        }
        sum += *v;
    }
    return sum;
}

// ---- departments ----------------------------------------------------------------------------

QList<OrgNode> OrgStore::departments() {
    // A child's code is its parent's code plus digits, so this order puts a parent before its
    // children and the root first, which deleteDepartment relies on. Trimming keeps padding out of
    // later comparisons.
    const db::ResultSet rs = db::query(db_, QStringLiteral("SELECT OrgID, POrgID, OrgName FROM TabOrg ORDER BY OrgID"));
    QList<OrgNode> out;
    for (int i = 0; i < rs.size(); ++i)
        out.push_back({rs.text(i, 0).trimmed(), rs.text(i, 1).trimmed(), rs.text(i, 2)});
    return out;
}

std::optional<Department> OrgStore::department(const QString& id) {
    const db::ResultSet rs = db::query(
        db_,
        QStringLiteral("SELECT o.OrgID, o.POrgID, o.GradeNo, o.OrgName, o.MangerID, m.ManName, o.State, o.Remark "
                       "FROM TabOrg o LEFT JOIN TabMan m ON m.ManID = o.MangerID WHERE o.OrgID = :id"),
        {{":id", id}});
    if (rs.isEmpty()) return std::nullopt;
    Department d;
    d.id = rs.text(0, 0).trimmed();
    d.parentId = rs.text(0, 1).trimmed();
    d.grade = int(rs.integer(0, 2));
    d.name = rs.text(0, 3);
    d.managerId = rs.text(0, 4).trimmed();
    d.managerName = rs.text(0, 5);
    d.state = rs.text(0, 6);
    d.remark = rs.text(0, 7);
    return d;
}

// Follows parent links level by level, starting with the department itself. With 0101 and 0102
// under 01, and 010103 under 0101, the result is 01, 0101, 0102, 010103. A code that is not in the
// table gives a list of just that code.
QStringList OrgStore::subtree(const QString& id) {
    QHash<QString, QStringList> children;
    for (const OrgNode& n : departments()) children[n.parentId].push_back(n.id);
    QStringList out{id};
    // The list grows while it is being walked, so the size is read again on each pass. The
    // contains test also ends the walk if parent links form a ring.
    for (int i = 0; i < out.size(); ++i)
        for (const QString& c : children.value(out[i]))
            if (!out.contains(c)) out.push_back(c);
    return out;
}

// Departments and staff go into one list, staff who left included, because a new code must not
// clash with either kind.
QStringList OrgStore::allCodes() {
    const db::ResultSet rs = db::query(
        db_, QStringLiteral("SELECT OrgID FROM TabOrg UNION ALL SELECT ManID FROM TabMan"));
    QStringList out;
    for (int i = 0; i < rs.size(); ++i) out.push_back(rs.text(i, 0).trimmed());
    return out;
}

// Raises the parent's counter until it yields a code free of clashes, or throws fullText once the
// number no longer fits the width. For parent 01 with two digits, counter 5 gives 0105; if a staff
// code 01051 exists, that clashes and the next pass tries 0106. Only the counter is written here,
// so a code that is never saved leaves a gap.
QString OrgStore::allocate(const QString& parent, int digits, const QString& fullText) {
    return db::inTransaction(db_, [&] {
        QStringList codes;
        bool codesRead = false;
        for (;;) {
            // One statement raises and reads the counter, and it holds the
            // parent's row until commit: two PCs never get one number.
            const db::ResultSet rs = db::query(
                db_, QStringLiteral("UPDATE TabOrg SET ChdNum = ChdNum + 1 WHERE OrgID = :p RETURNING ChdNum"),
                {{":p", parent}});
            if (rs.isEmpty()) throw Refusal(org_text::deptGone);
            const std::optional<QString> code = org::childCode(parent, rs.integer(0, 0), digits);
            if (!code) throw Refusal(fullText);
            // One reading serves all passes, since the loop itself changes nothing but the
            // counter.
            if (!codesRead) {
                codes = allCodes();
                codesRead = true;
            }
            if (!org::collides(*code, parent, codes)) return *code;
        }
    });
}

QString OrgStore::allocateDepartmentCode(const QString& parent) {
    return allocate(parent, org::kDeptDigits, org_text::deptFull);
}

// The grade is taken from the parent's row, not from d.grade, so the levels stay consistent. The
// counter starts at 0 and is raised before it is read, so the first number tried under the new
// department is 1.
void OrgStore::addDepartment(const Department& d) {
    if (d.name.trimmed().isEmpty()) throw Refusal(QStringLiteral("组织名称不能为空，请重新输入！"));
    db::inTransaction(db_, [&] {
        const std::optional<Department> parent = department(d.parentId);
        if (!parent) throw Refusal(org_text::deptGone);
        db::exec(db_,
                 QStringLiteral("INSERT INTO TabOrg (OrgID, POrgID, GradeNo, OrgName, MangerID, State, Remark, ChdNum) "
                                "VALUES (:id, :p, :g, :n, :m, :s, :r, 0)"),
                 {{":id", d.id},
                  {":p", d.parentId},
                  {":g", parent->grade + 1},
                  {":n", d.name.trimmed()},
                  {":m", d.managerId},
                  {":s", d.state},
                  {":r", d.remark}});
    });
}

void OrgStore::addRoot(const QString& name) {
    if (name.trimmed().isEmpty()) throw Refusal(QStringLiteral("组织名称不能为空，请重新输入！"));
    try {
        db::inTransaction(db_, [&] {
            if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM TabOrg")).toLongLong() > 0)
                throw Refusal(org_text::rootExists);
            // The root has an empty parent code and grade 0; departments directly under it
            // therefore get grade 1.
            db::exec(db_,
                     QStringLiteral("INSERT INTO TabOrg (OrgID, POrgID, GradeNo, OrgName, MangerID, State, Remark, ChdNum) "
                                    "VALUES (:id, '', 0, :n, '', '', '', 0)"),
                     {{":id", rootCode()}, {":n", name.trimmed()}});
        });
    } catch (const db::DbError& e) {
        // Another PC made the root a moment before.
        if (e.kind() == db::DbError::Kind::Constraint) throw Refusal(org_text::rootExists);
        throw;
    }
}

// Code, parent and grade are left untouched, because the codes further down are built on this one.
void OrgStore::saveDepartment(const Department& d) {
    if (d.name.trimmed().isEmpty()) throw Refusal(QStringLiteral("组织名称不能为空，请重新输入！"));
    const int n = db::exec(
        db_,
        QStringLiteral("UPDATE TabOrg SET OrgName = :n, MangerID = :m, State = :s, Remark = :r WHERE OrgID = :id"),
        {{":n", d.name.trimmed()}, {":m", d.managerId}, {":s", d.state}, {":r", d.remark}, {":id", d.id}});
    if (n != 1) throw Refusal(org_text::deptGone);
}

// Removes the department with its whole branch, staff who left included, and returns how many
// staff rows were deleted. The branch is found before the first delete, while the parent links are
// still there to follow.
int OrgStore::deleteDepartment(const QString& id) {
    return db::inTransaction(db_, [&] {
        const QList<OrgNode> all = departments();
        // The list is sorted by code, so its first entry is the root.
        if (!all.isEmpty() && all.first().id == id) throw Refusal(org_text::rootNoDelete);
        int staff = 0;
        for (const QString& org : subtree(id)) {
            const db::ResultSet members =
                db::query(db_, QStringLiteral("SELECT ManID FROM TabMan WHERE OrgID = :o"), {{":o", org}});
            for (int i = 0; i < members.size(); ++i) {
                // Each member is released and deleted before the next one is looked at. If two
                // members of the branch share a name, the first release still finds the other and
                // spares the account; the second finds nobody and locks it.
                releaseStaff(members.text(i, 0));
                staff += db::exec(db_, QStringLiteral("DELETE FROM TabMan WHERE ManID = :id"),
                                  {{":id", members.text(i, 0)}});
            }
            db::exec(db_, QStringLiteral("DELETE FROM TabOrg WHERE OrgID = :o"), {{":o", org}});
        }
        return staff;
    });
}

// Offers staff of the department and of the departments below it. All staff are read once and
// filtered through the set, instead of running one query for each department.
QList<StaffRef> OrgStore::managerCandidates(const QString& id) {
    const QStringList orgs = subtree(id);
    const QSet<QString> in(orgs.begin(), orgs.end());
    const db::ResultSet rs = db::query(db_, QStringLiteral("SELECT ManID, ManName, OrgID FROM TabMan ORDER BY ManID"));
    QList<StaffRef> out;
    for (int i = 0; i < rs.size(); ++i)
        if (in.contains(rs.text(i, 2).trimmed())) out.push_back({rs.text(i, 0).trimmed(), rs.text(i, 1)});
    return out;
}

// ---- staff ----------------------------------------------------------------------------------

QList<StaffRef> OrgStore::workingStaff(const QString& orgId) {
    // Covers this one department without those below it, and leaves out staff who left.
    const db::ResultSet rs = db::query(
        db_, QStringLiteral("SELECT ManID, ManName FROM TabMan WHERE isGo = 0 AND OrgID = :o ORDER BY ManID"),
        {{":o", orgId}});
    QList<StaffRef> out;
    for (int i = 0; i < rs.size(); ++i) out.push_back({rs.text(i, 0).trimmed(), rs.text(i, 1)});
    return out;
}

// Finds a staff member whether working or gone; the left flag tells which. The department name
// comes through a LEFT JOIN, so a missing department does not hide the person.
std::optional<StaffMember> OrgStore::staff(const QString& id) {
    const db::ResultSet rs = db::query(
        db_,
        QStringLiteral("SELECT m.ManID, m.OrgID, o.OrgName, m.ManName, m.Age, m.Sex, m.Learn, m.CardNo, m.Address, "
                       "m.ZIP, m.Tel, m.Remark, m.TypeID, m.Barcode, m.basePay, m.PrizePay, m.otherPay, m.TolPay, "
                       "m.pPath, m.PImage, m.Jobs, m.isGo FROM TabMan m LEFT JOIN TabOrg o ON o.OrgID = m.OrgID "
                       "WHERE m.ManID = :id"),
        {{":id", id}});
    if (rs.isEmpty()) return std::nullopt;
    StaffMember m;
    m.id = rs.text(0, "ManID").trimmed();
    m.orgId = rs.text(0, "OrgID").trimmed();
    m.orgName = rs.text(0, "OrgName");
    m.name = rs.text(0, "ManName");
    m.age = int(rs.integer(0, "Age"));
    m.sex = int(rs.integer(0, "Sex"));
    m.learn = int(rs.integer(0, "Learn"));
    m.cardNo = rs.text(0, "CardNo");
    m.address = rs.text(0, "Address");
    m.zip = rs.text(0, "ZIP");
    m.tel = rs.text(0, "Tel");
    m.remark = rs.text(0, "Remark");
    m.typeId = int(rs.integer(0, "TypeID"));
    m.barcode = rs.text(0, "Barcode").trimmed();
    // Pay is held as text with two decimals, the form in which payAmount reads it back on saving:
    // a stored 3000 becomes "3000.00".
    m.basePay = QString::number(rs.number(0, "basePay"), 'f', 2);
    m.prizePay = QString::number(rs.number(0, "PrizePay"), 'f', 2);
    m.otherPay = QString::number(rs.number(0, "otherPay"), 'f', 2);
    m.totalPay = rs.number(0, "TolPay");
    m.photoPath = rs.text(0, "pPath");
    m.photo = rs.value(0, "PImage").toByteArray();
    m.jobs = rs.text(0, "Jobs");
    m.left = rs.integer(0, "isGo") != 0;
    return m;
}

QString OrgStore::allocateStaffCode(const QString& dept) {
    return allocate(dept, org::kStaffDigits, org_text::staffFull);
}

void OrgStore::checkStaffCode(const StaffMember& m, const QString& loadedCode) {
    // An unchanged code is accepted as it stands. This matters after a transfer, which keeps the
    // code: 0101005 moved to department 0102 would fail the test below, yet the record must remain
    // editable.
    if (m.id == loadedCode) return;
    if (!org::isStaffCodeOf(m.id, m.orgId)) throw staffRefusal(org_text::codeInvalid, FieldCode);
    // Unique over every staff member, working or gone.
    if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM TabMan WHERE ManID = :id"), {{":id", m.id}}).toLongLong() > 0)
        throw staffRefusal(org_text::codeTaken, FieldCode);
    QStringList codes = allCodes();
    // The member's own old code is about to be given up, so it must not count as a clash with the
    // new one.
    codes.removeAll(loadedCode);
    if (org::collides(m.id, m.orgId, codes)) throw staffRefusal(org_text::codeClash, FieldCode);
}

// Brings tabCrtCode in line with a saved badge: the old badge's entry goes if the badge changed,
// and the new one is entered if absent. Only rows with iflag 4, the value inserted below, are
// deleted, so an entry carrying another flag stays.
void OrgStore::registerBadge(const QString& badge, const QString& loadedBadge, const QDate& today) {
    if (badge != loadedBadge && !loadedBadge.isEmpty())
        db::exec(db_, QStringLiteral("DELETE FROM tabCrtCode WHERE TmpCode = :c AND iflag = 4"), {{":c", loadedBadge}});
    // Saving with the same badge normally ends here; if its entry is missing, it is added again.
    if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = :c"), {{":c", badge}}).toLongLong() > 0)
        return;
    db::exec(db_,
             QStringLiteral("INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag, IsScrap) VALUES (:c, :d, -2, 4, 0)"),
             {{":c", badge}, {":d", today.toString(QStringLiteral("yyyy-MM-dd"))}});
}

// An empty loadedCode means a new member and leads to an insert; otherwise the row stored under
// loadedCode is updated, even if m.id differs. The caller's m is changed too: code and badge are
// trimmed and the total pay is filled in.
void OrgStore::saveStaff(StaffMember& m, const QString& loadedCode, const QString& loadedBadge, bool photoChosen,
                         const QDate& today) {
    m.barcode = m.barcode.trimmed();
    m.id = m.id.trimmed();
    if (m.barcode.isEmpty()) throw staffRefusal(org_text::badgeEmpty, FieldBadge);
    if (m.name.trimmed().isEmpty()) throw staffRefusal(org_text::nameEmpty, FieldName);
    int field = 0;
    QString message;
    // Worked out here but judged only after the code and badge checks, so a code or badge refusal
    // comes before one about pay.
    const std::optional<double> total = payTotal(m, &field, &message);
    try {
        db::inTransaction(db_, [&] {
            // The member or the department may have been deleted on another PC since the form was
            // loaded.
            if (!loadedCode.isEmpty() && !staff(loadedCode)) throw Refusal(org_text::staffGone);
            if (!department(m.orgId)) throw Refusal(org_text::deptGone);
            checkStaffCode(m, loadedCode);
            // An unchanged badge skips both checks, because its own entry in tabCrtCode would
            // otherwise make it look already registered.
            if (m.barcode != loadedBadge) {
                // The member's own row is left out by the loaded code, since the table does not
                // hold the new one yet.
                if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM TabMan WHERE Barcode = :b AND ManID <> :id"),
                               {{":b", m.barcode}, {":id", QString(loadedCode + QLatin1String(""))}})
                        .toLongLong() > 0)
                    throw staffRefusal(org_text::badgeTaken, FieldBadge);
                if (db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode = :b"),
                               {{":b", m.barcode}})
                        .toLongLong() > 0)
                    throw staffRefusal(org_text::badgeRegistered, FieldBadge);
            }
            // Past this point the three payAmount results can be dereferenced, because a total
            // exists only when each amount parsed.
            if (!total) throw Refusal(message, kSystemCaption, field);
            m.totalPay = *total;
            db::Params p{{":id", m.id},          {":org", m.orgId},
                         {":name", m.name.trimmed()},
                         {":age", m.age},        {":sex", m.sex},
                         {":learn", m.learn},    {":card", m.cardNo},
                         {":addr", m.address},   {":zip", m.zip},
                         {":tel", m.tel},        {":remark", m.remark},
                         {":type", m.typeId},    {":badge", m.barcode},
                         {":base", *payAmount(m.basePay)},
                         {":prize", *payAmount(m.prizePay)},
                         {":other", *payAmount(m.otherPay)},
                         {":tol", m.totalPay},   {":jobs", m.jobs}};
            if (loadedCode.isEmpty()) {
                db::exec(db_,
                         QStringLiteral("INSERT INTO TabMan (ManID, OrgID, ManName, Age, Sex, Learn, CardNo, Address, ZIP, "
                                        "Tel, Remark, TypeID, Barcode, basePay, PrizePay, otherPay, TolPay, pPath, Jobs, isGo) "
                                        "VALUES (:id, :org, :name, :age, :sex, :learn, :card, :addr, :zip, :tel, :remark, "
                                        ":type, :badge, :base, :prize, :other, :tol, '', :jobs, 0)"),
                         p);
            } else {
                // The row has to be found by its old code, as the same statement may replace
                // ManID.
                p.add(QStringLiteral(":old"), loadedCode);
                db::exec(db_,
                         QStringLiteral("UPDATE TabMan SET ManID = :id, OrgID = :org, ManName = :name, Age = :age, "
                                        "Sex = :sex, Learn = :learn, CardNo = :card, Address = :addr, ZIP = :zip, "
                                        "Tel = :tel, Remark = :remark, TypeID = :type, Barcode = :badge, basePay = :base, "
                                        "PrizePay = :prize, otherPay = :other, TolPay = :tol, Jobs = :jobs "
                                        "WHERE ManID = :old"),
                         p);
                if (m.id != loadedCode) {
                    // Whatever names the staff member by code follows the new code.
                    const db::Params ids{{":new", m.id}, {":old", loadedCode}};
                    db::exec(db_, QStringLiteral("UPDATE TabOrg SET MangerID = :new WHERE MangerID = :old"), ids);
                    db::exec(db_, QStringLiteral("UPDATE TabIntro SET IntroID = :new WHERE IntroID = :old"), ids);
                    db::exec(db_, QStringLiteral("UPDATE TabIntro SET IntroedID = :new WHERE IntroedID = :old"), ids);
                }
            }
            // The photo is written apart from the other columns, so a save without a newly chosen
            // one keeps what is stored. The row is found by m.id because a changed code is already
            // in place by now.
            if (photoChosen)
                db::exec(db_, QStringLiteral("UPDATE TabMan SET pPath = :path, PImage = :img WHERE ManID = :id"),
                         {{":path", m.photoPath}, {":img", m.photo}, {":id", m.id}});
            // Runs last, after the check above has made sure that a changed badge was not
            // registered before.
            registerBadge(m.barcode, loadedBadge, today);
        });
    } catch (const db::DbError& e) {
        // Another PC saved the same code or badge a moment before.
        if (e.kind() != db::DbError::Kind::Constraint) throw;
        // The error kind does not tell which value clashed. If the code was new or changed and a
        // row with it now exists, the code is reported; otherwise the badge is.
        if (m.id != loadedCode && staff(m.id)) throw staffRefusal(org_text::codeTaken, FieldCode);
        throw staffRefusal(org_text::badgeRegistered, FieldBadge);
    }
}

// Frees what a departing member holds: the badge entry, the badge on the row and the login
// account. It must run inside the caller's transaction and before the row is deleted, since badge
// and name are read from it. An unknown code does nothing.
void OrgStore::releaseStaff(const QString& id) {
    const db::ResultSet man = db::query(
        db_, QStringLiteral("SELECT Barcode, ManName FROM TabMan WHERE ManID = :id") + db_.dialect().forUpdate(),
        {{":id", id}});
    if (man.size() == 0) return;
    const QString badge = man.text(0, 0).trimmed();
    if (!badge.isEmpty())
        db::exec(db_, QStringLiteral("DELETE FROM tabCrtCode WHERE TmpCode = :c AND iflag = 4"), {{":c", badge}});
    // saveStaff compares a badge with all rows of TabMan, including staff who left, so the badge
    // could not be given to anyone else if it stayed here.
    db::exec(db_, QStringLiteral("UPDATE TabMan SET Barcode = '' WHERE ManID = :id"), {{":id", id}});
    // The account the staff import made of the name stays, without a
    // password (locked until Admin gives one), unless another working staff
    // member bears the same name. The system account is never locked.
    const QString name = man.text(0, 1).trimmed();
    if (name.isEmpty() || isAdminAccount(name)) return;
    // The member's own row is excluded by code because deleteStaff calls this while that row may
    // still count as working. Names are compared trimmed and without regard to case.
    const qint64 namesakes =
        db::scalar(db_, QStringLiteral("SELECT COUNT(*) FROM TabMan WHERE isGo = 0 AND ManID <> :id AND "
                                       "lower(trim(ManName)) = lower(:n)"),
                   {{":id", id}, {":n", name}})
            .toLongLong();
    if (namesakes == 0) lockAccount(db_, name);
}

// The release comes first, as it needs the row that the next statement removes.
void OrgStore::deleteStaff(const QString& id) {
    db::inTransaction(db_, [&] {
        releaseStaff(id);
        db::exec(db_, QStringLiteral("DELETE FROM TabMan WHERE ManID = :id"), {{":id", id}});
    });
}

// The row stays, with isGo set, and moves from staffList to leftStaffList. The isGo = 0 condition
// makes a second call for the same person end in a refusal, so badge and account are not released
// twice.
void OrgStore::leave(const QString& id) {
    db::inTransaction(db_, [&] {
        if (db::exec(db_, QStringLiteral("UPDATE TabMan SET isGo = 1 WHERE ManID = :id AND isGo = 0"), {{":id", id}}) != 1)
            throw Refusal(org_text::staffGone);
        releaseStaff(id);
    });
}

// Only the department changes. The staff code keeps the beginning of the former department, so
// membership has to be read from OrgID and not from the code.
void OrgStore::transfer(const QString& id, const QString& orgId) {
    db::inTransaction(db_, [&] {
        if (!department(orgId)) throw Refusal(org_text::deptGone);
        if (db::exec(db_, QStringLiteral("UPDATE TabMan SET OrgID = :o WHERE ManID = :id"), {{":o", orgId}, {":id", id}}) != 1)
            throw Refusal(org_text::staffGone);
    });
}

QStringList OrgStore::manNames() {
    // Names come in code order, staff who left included, and a name borne by two people appears
    // twice.
    const db::ResultSet rs = db::query(db_, QStringLiteral("SELECT ManName FROM TabMan ORDER BY ManID"));
    QStringList out;
    for (int i = 0; i < rs.size(); ++i) out.push_back(rs.text(i, 0));
    return out;
}

// Each entry is the text followed by its type number in brackets, so a text X with TypeID 3
// becomes X(3). A type with several rows in TabRule gives several entries.
QStringList OrgStore::staffTypes() {
    const db::ResultSet rs =
        db::query(db_, QStringLiteral("SELECT TypeID, MyCode FROM TabRule WHERE TypeID > 0 ORDER BY TypeID, ID"));
    QStringList out;
    for (int i = 0; i < rs.size(); ++i) out.push_back(rs.text(i, 1) + QLatin1Char('(') + rs.text(i, 0) + QLatin1Char(')'));
    return out;
}

// ---- lists ----------------------------------------------------------------------------------

int OrgStore::maxGrade() {
    // Grades start at 0 for the root and rise by one per level, so the highest grade is the depth
    // of the tree below the root.
    return int(db::scalar(db_, QStringLiteral("SELECT MAX(GradeNo) FROM TabOrg")).toLongLong());
}

db::ResultSet OrgStore::departmentsAtLevel(int grade) {
    return db::query(db_, kDeptColumns + QStringLiteral("WHERE o.GradeNo = :g ORDER BY o.OrgID"), {{":g", grade}});
}

// Without exact, the code is taken as a beginning: 01 finds 01, 0101 and 010203. Escaping keeps a
// typed percent sign or underscore from acting as a wildcard; an empty code matches every
// department that has a code.
db::ResultSet OrgStore::departmentsByCode(const QString& code, bool exact) {
    if (exact)
        return db::query(db_, kDeptColumns + QStringLiteral("WHERE o.OrgID = :c ORDER BY o.OrgID"), {{":c", code}});
    return db::query(db_, kDeptColumns + QStringLiteral("WHERE o.OrgID LIKE :c ESCAPE '\\' ORDER BY o.OrgID"),
                     {{":c", db::Dialect::escapeLike(code) + QLatin1Char('%')}});
}

// Shows the stored total pay and the job text of working staff in this one department, not in
// those below it.
db::ResultSet OrgStore::staffList(const QString& orgId) {
    return db::query(db_,
                     kStaffColumns.arg(QStringLiteral("m.TolPay AS 工资"), QStringLiteral("m.Jobs AS 职务")) +
                         QStringLiteral("WHERE m.isGo = 0 AND m.OrgID = :o ORDER BY m.ManID"),
                     {{":o", orgId}});
}

// The pay column is kept but left blank, so the columns match those of staffList. The job is
// looked up by type instead of read from Jobs, and LIMIT 1 keeps a type with several rules from
// breaking the subquery.
db::ResultSet OrgStore::leftStaffList() {
    return db::query(db_, kStaffColumns.arg(QStringLiteral("'' AS 工资"),
                                            QStringLiteral("(SELECT r.MyCode FROM TabRule r WHERE r.TypeID = m.TypeID "
                                                           "ORDER BY r.ID LIMIT 1) AS 职务")) +
                              QStringLiteral("WHERE m.isGo = 1 ORDER BY m.ManID"));
}

// The two joins differ on purpose: the recommended person must exist and still be working, while
// the recommender may have left or been deleted. In the latter case the row remains with a NULL
// name.
db::ResultSet OrgStore::recommendations() {
    return db::query(db_, QStringLiteral(
                              "SELECT i.ID, i.IntroID AS 推荐人编号, a.ManName AS 推荐人姓名, i.IntroedID AS 被推荐人编号, "
                              "b.ManName AS 被推荐人姓名, i.IntrTime AS 推荐时间, i.Remark AS 备注 FROM TabIntro i "
                              "JOIN TabMan b ON b.ManID = i.IntroedID AND b.isGo = 0 "
                              "LEFT JOIN TabMan a ON a.ManID = i.IntroID ORDER BY i.ID"));
}

// Sorted by name, unlike the other staff lists here, which go by code. With presentOnly, staff who
// left are dropped.
QList<StaffRef> staffByName(db::Database& db, bool presentOnly) {
    const db::ResultSet rs = db::query(
        db, presentOnly ? QStringLiteral("SELECT ManID, ManName FROM TabMan WHERE isGo = 0 ORDER BY ManName")
                        : QStringLiteral("SELECT ManID, ManName FROM TabMan ORDER BY ManName"));
    QList<StaffRef> out;
    for (int i = 0; i < rs.size(); ++i) out.push_back({rs.text(i, 0), rs.text(i, 1)});
    return out;
}

// Staff of one department stand together, in code order within it; staff who left are included.
QStringList staffNamesByDepartment(db::Database& db) {
    const db::ResultSet rs = db::query(db, QStringLiteral("SELECT ManName FROM TabMan ORDER BY OrgID, ManID"));
    QStringList out;
    for (int i = 0; i < rs.size(); ++i) out << rs.text(i, 0);
    return out;
}

}  // namespace mes
