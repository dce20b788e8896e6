// The organisation tree (TabOrg) and the staff register (TabMan) as the
// personnel window keeps them. Codes come from the parent's counter, raised
// atomically and never wrapping (org_codes.h); departments and staff are
// written when saved, never as placeholder rows; a department is deleted
// with its subtree and the staff of that subtree, found by department and
// never by code beginnings. A staff badge is registered in tabCrtCode as
// kind 4 in the save's transaction, replacing the old badge, and may equal
// no registered code. A rule that refuses throws Refusal (field() names
// the input, see StaffField); a database failure throws db::DbError.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mes {

struct OrgNode {
    QString id;
    QString parentId;
    QString name;
};

struct Department {
    QString id;
    QString parentId;
    int grade = 0;
    QString name;
    QString managerId;
    QString managerName;
    QString state;
    QString remark;
};

struct StaffRef {
    QString id;
    QString name;
};

struct StaffMember {
    QString id;          // ManID
    QString orgId;
    QString orgName;     // read only
    QString name;
    int age = 21;
    int sex = 0;         // 0 男, 1 女
    int learn = 0;       // index into educationTexts()
    QString cardNo, address, zip, tel, remark, jobs;
    int typeId = 0;
    QString barcode;
    QString basePay = QStringLiteral("0"), prizePay = QStringLiteral("0"), otherPay = QStringLiteral("0");
    double totalPay = 0;
    QString photoPath;   // pPath
    QByteArray photo;    // PImage
    bool left = false;
};

// Which input a staff refusal is about.
enum StaffField { FieldNone = 0, FieldCode, FieldBadge, FieldBasePay, FieldPrize, FieldOtherPay, FieldName };

namespace org_text {
inline const QString rootNoSibling = QStringLiteral("不能为此组织建立同级组织！");
inline const QString rootNoDelete = QStringLiteral("总公司支点不能删除！");
inline const QString deptFull = QStringLiteral("此组织的编号已用完（下级组织最多99个），不能再新增！");
inline const QString staffFull = QStringLiteral("此组织的编号已用完（人员最多999个），不能再新增！");
inline const QString deptGone = QStringLiteral("此组织已不存在，请刷新！");
inline const QString staffGone = QStringLiteral("此人员已不存在，请刷新！");
inline const QString badgeEmpty = QStringLiteral("人员条码不能为空，请重新输入！");
inline const QString codeInvalid = QStringLiteral("无效的人员编号！");
inline const QString codeTaken = QStringLiteral("人员有重复编号，请重新输入！");
inline const QString codeClash = QStringLiteral("人员编号与其他组织或人员的编号冲突，请重新输入！");
inline const QString badgeTaken = QStringLiteral("人员有重复条码，请重新输入！");
inline const QString badgeRegistered = QStringLiteral("此条码已登记为其他条码，请重新输入！");
inline const QString badBasePay = QStringLiteral("无效的基本工资!");
inline const QString badPrize = QStringLiteral("无效的奖金!");
inline const QString badOtherPay = QStringLiteral("无效的岗位津贴!");
inline const QString rootExists = QStringLiteral("组织结构已有总公司，请刷新！");
inline const QString nameEmpty = QStringLiteral("姓名不能为空，请重新输入！");
}  // namespace org_text

// 本科, 大专, ... in their stored order.
QStringList educationTexts();
// A pay text as a number of at least 0; nullopt when it is none.
std::optional<double> payAmount(const QString& text);
// The total of the three pay texts; nullopt with FIELD set when one is bad.
std::optional<double> payTotal(const StaffMember& m, int* field, QString* message);

class OrgStore {
public:
    explicit OrgStore(db::Database& db) : db_(db) {}
    db::Database& database() const { return db_; }

    // ---- departments ----
    // Every department in code order; the first is the root.
    QList<OrgNode> departments();
    std::optional<Department> department(const QString& id);
    // The codes of ID's subtree, ID first.
    QStringList subtree(const QString& id);
    // Raises PARENT's counter and returns a free code for a new child
    // department (the counter passes codes that would clash). Refused when
    // the width is used up; then the counter stays.
    QString allocateDepartmentCode(const QString& parent);
    // Inserts D (code from allocateDepartmentCode; its level is the
    // parent's plus one).
    void addDepartment(const Department& d);
    // The code of the company, the root of an empty organisation.
    static QString rootCode() { return QStringLiteral("01"); }
    // Inserts the root department named NAME (level 0) into an empty
    // organisation; refused when it has one already.
    void addRoot(const QString& name);
    // Writes name, manager, location and remark of D.
    void saveDepartment(const Department& d);
    // Deletes ID, its subtree and every staff member of it (those who left
    // included), releasing their badges and logins; the root is refused.
    // Returns the staff rows deleted.
    int deleteDepartment(const QString& id);
    // The staff of ID's subtree, those who left included, for the manager
    // list.
    QList<StaffRef> managerCandidates(const QString& id);

    // ---- staff ----
    // Working staff of department ORG_ID, by code.
    QList<StaffRef> workingStaff(const QString& orgId);
    std::optional<StaffMember> staff(const QString& id);
    // As allocateDepartmentCode, for a new staff member of DEPT.
    QString allocateStaffCode(const QString& dept);
    // Saves M: a new row when LOADED_CODE is empty, else the row of that
    // code (whose code may change to M.id). LOADED_BADGE is the badge the
    // row had; PHOTO_CHOSEN writes M.photo and M.photoPath. Sets M.totalPay.
    // The badge is registered on TODAY. One transaction.
    void saveStaff(StaffMember& m, const QString& loadedCode, const QString& loadedBadge, bool photoChosen,
                   const QDate& today);
    // Deletes the staff member; the badge and the login go with him (see
    // releaseStaff). One transaction.
    void deleteStaff(const QString& id);
    // The staff member leaves: the row stays with isGo 1, the badge and the
    // login are released as by a delete. One transaction.
    void leave(const QString& id);
    // Moves the staff member to department ORG_ID; the code stays.
    void transfer(const QString& id, const QString& orgId);
    // Every staff member's name (LoadManNames), by code.
    QStringList manNames();
    // Staff types of TabRule: "MyCode(TypeID)".
    QStringList staffTypes();

    // ---- lists of the query pages ----
    int maxGrade();
    db::ResultSet departmentsAtLevel(int grade);
    // EXACT: the department of code CODE; else every department whose code
    // begins with CODE, with or without a manager.
    db::ResultSet departmentsByCode(const QString& code, bool exact);
    db::ResultSet staffList(const QString& orgId);
    db::ResultSet leftStaffList();
    db::ResultSet recommendations();

private:
    QString allocate(const QString& parent, int digits, const QString& fullText);
    QStringList allCodes();
    void checkStaffCode(const StaffMember& m, const QString& loadedCode);
    void registerBadge(const QString& badge, const QString& loadedBadge, const QDate& today);
    // Inside the caller's transaction: staff member ID's badge leaves the
    // register and his row, so it may be given to someone else, and the
    // account of his name loses its password.
    void releaseStaff(const QString& id);

    db::Database& db_;
};

// The staff pick lists of the bill windows: code and name, by name; every
// staff member, or only those who have not left (isGo 0).
QList<StaffRef> staffByName(db::Database& db, bool presentOnly);
// Every staff member's name by department, then code.
QStringList staffNamesByDepartment(db::Database& db);

}  // namespace mes
