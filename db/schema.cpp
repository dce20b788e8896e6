#include "schema.h"

#include "db_error.h"
#include "report_tallies.h"
#include "schema_defs.h"
#include "sql.h"
#include "transaction.h"

#include <QCryptographicHash>

#include <mutex>

namespace mes::db {
namespace {

// Tables of the database layer itself.
// tabIdSeq: the last id handed out per table (or per table and column).
// tabSchemaInfo: one row (ID 1): the schema version reached and the digest
// of the tables and columns it implies.
const schema::TableDef kInternalTables[] = {
    {"tabIdSeq", "CREATE TABLE tabIdSeq (SeqName VARCHAR(128) NOT NULL PRIMARY KEY, "
                 "LastId BIGINT NOT NULL DEFAULT 0)"},
    {"tabSchemaInfo", "CREATE TABLE tabSchemaInfo (ID INTEGER NOT NULL PRIMARY KEY, "
                      "Version INTEGER NOT NULL DEFAULT 0, Digest VARCHAR(64))"},
};

// Counter rows of TabAuthor: 0 running record number, 1 in-store bills,
// 2 out-store bills and purchase receipts, 31-33 repair bills.
const int kAuthorRows[] = {0, 1, 2, 31, 32, 33};

// Key of the advisory lock that one PC holds while it migrates.
constexpr qint64 kSchemaLockKey = 7301202612;

QString expand(const Dialect& d, QString ddl) {
    ddl.replace(QLatin1String("@ID@"), d.identityPrimaryKey());
    ddl.replace(QLatin1String("@BLOB@"), d.blobType());
    return ddl;
}

QString ifNotExists(QString ddl) {
    for (const char* head : {"CREATE TABLE ", "CREATE UNIQUE INDEX ", "CREATE INDEX "}) {
        const QLatin1String h(head);
        if (ddl.startsWith(h, Qt::CaseInsensitive)) {
            ddl.insert(h.size(), QLatin1String("IF NOT EXISTS "));
            break;
        }
    }
    return ddl;
}

bool tableExists(Database& db, const QString& name) {
    const QString sql = db.isPostgres()
        ? QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                         "AND table_name = :n")
        : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = :n");
    return scalar(db, sql, {{":n", name.toLower()}}).isValid();
}

bool columnExists(Database& db, const QString& table, const QString& column) {
    const QString sql = db.isPostgres()
        ? QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                         "AND table_name = :t AND column_name = :c")
        : QStringLiteral("SELECT 1 FROM pragma_table_info(:t) WHERE lower(name) = :c");
    return scalar(db, sql, {{":t", table.toLower()}, {":c", column.toLower()}}).isValid();
}

// Step 1: the schema as it first shipped. A database made before the
// schema had versions keeps its rows; its old one-column tabSchemaInfo
// gives way to the versioned one.
void applyFirstStep(Database& db) {
    if (tableExists(db, QStringLiteral("tabSchemaInfo")) &&
        !columnExists(db, QStringLiteral("tabSchemaInfo"), QStringLiteral("Version")))
        exec(db, QStringLiteral("DROP TABLE tabSchemaInfo"));
    for (const QString& sql : schemaStatements(db.dialect())) exec(db, sql);
}

// Values of COLUMN that rows of TABLE (those WHERE picks) hold more than
// once, each with the KEY of its rows: what stops a unique index on COLUMN.
QStringList heldTwice(Database& db, const QString& table, const QString& column, const QString& key,
                      const QString& where) {
    const ResultSet rs = query(db, QStringLiteral(
        "SELECT t.%2, t.%3 FROM %1 t WHERE t.%2 IS NOT NULL AND %4 AND t.%2 IN "
        "(SELECT %2 FROM %1 t WHERE %4 GROUP BY %2 HAVING COUNT(*) > 1) ORDER BY t.%2, t.%3")
                                       .arg(table, column, key, where));
    QStringList out;
    QString value;
    QStringList keys;
    const auto flush = [&] {
        if (!keys.isEmpty())
            out << QStringLiteral("%1.%2 重复「%3」(%4 %5)").arg(table, column, value, key, keys.join(QStringLiteral(", ")));
        keys.clear();
    };
    for (int i = 0; i < rs.size(); ++i) {
        if (rs.text(i, 0) != value) {
            flush();
            value = rs.text(i, 0);
        }
        keys << rs.text(i, 1);
    }
    flush();
    return out;
}

// Step 2: a routing code's name is unique, backing the edit dialog's check
// (two PCs could both pass it). Names made twice before stop the step, named;
// they are renamed by hand, then the program starts.
QStringList routingNamesTwice(Database& db) {
    return heldTwice(db, QStringLiteral("tabRouting"), QStringLiteral("Routname"), QStringLiteral("RoutNo"),
                     QStringLiteral("1 = 1"));
}
void applyRoutingNameStep(Database& db) {
    exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_tabRouting_Routname ON tabRouting (Routname)"));
}

// Step 3: a staff badge belongs to one staff member (the login turns a badge
// into a name).
QStringList badgesTwice(Database& db) {
    return heldTwice(db, QStringLiteral("TabMan"), QStringLiteral("Barcode"), QStringLiteral("ManID"),
                     QStringLiteral("t.Barcode <> ''"));
}
void applyStaffBadgeStep(Database& db) {
    exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_TabMan_Barcode ON TabMan (Barcode) WHERE Barcode <> ''"));
}

// Step 4: the sales trace finds the components whose code begins with a
// batch code. PostgreSQL's own index on cldCode follows the database's
// collation, which a byte-wise range cannot use; this one compares bytes.
// SQLite's index on cldCode compares bytes already. The pass rates and
// reports pick route records by the day they started.
void applyBindingPrefixStep(Database& db) {
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tabCodeBring_CurDate ON tabCodeBring (CurDate)"));
    if (db.isPostgres())
        exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tabCodeRelation_cldCode_bytes "
                                "ON tabCodeRelation (cldCode text_pattern_ops)"));
}

// Step 5: the ERP partner number of a partner the ERP import brought in.
// Imported partners take ids of our own (an ERP number used as ID would meet
// local clients and the default supplier and client, ids 1 and 2); this
// column finds them again at the next import. Local rows leave it NULL.
void applyErpPartnerStep(Database& db) {
    if (!columnExists(db, QStringLiteral("tabClient"), QStringLiteral("ErpNo")))
        exec(db, QStringLiteral("ALTER TABLE tabClient ADD COLUMN ErpNo BIGINT"));
    exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_tabClient_ErpNo ON tabClient (ErpNo)"));
}

// Step 6: store bills. An in-bill keeps the batch codes its labels carry
// (BatchCode), so a reprint prints the same codes; a product barcode is
// sold on one out-bill only, whichever PC saves it.
QStringList barcodesSoldTwice(Database& db) {
    return heldTwice(db, QStringLiteral("TovicStore"), QStringLiteral("BarCode"), QStringLiteral("billNO"),
                     QStringLiteral("t.WinFlag = 2 AND t.BarCode <> ''"));
}
void applyStoreBillCodesStep(Database& db) {
    if (!columnExists(db, QStringLiteral("TovicStore"), QStringLiteral("BatchCode")))
        exec(db, QStringLiteral("ALTER TABLE TovicStore ADD COLUMN BatchCode TEXT"));
    exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_TovicStore_sold ON TovicStore (BarCode) "
                            "WHERE WinFlag = 2 AND BarCode <> ''"));
}

// Step 7: the sales-and-returns views the unpacking statistics
// read, one row per line of a sales out-bill (TovicStore.WinFlag 2) with
// the machine's return, each machine once however often it came back: Num
// is 1 when the sold barcode came back for repair; ISoK is the return's
// unpacking flag (1 = failed at unpacking, the one meaning every reader
// uses). Repair receipt and issue numbers are unique, backing the windows'
// checks against two PCs saving one number.
QStringList repairNumbersTwice(Database& db) {
    return heldTwice(db, QStringLiteral("tabRepairComein"), QStringLiteral("ComeinNO"), QStringLiteral("ID"),
                     QStringLiteral("1 = 1")) +
           heldTwice(db, QStringLiteral("tabRepairOut"), QStringLiteral("BillNO"), QStringLiteral("ID"),
                     QStringLiteral("1 = 1"));
}
// The sales views; a line or a return without a barcode names no machine
// and matches none, as in the unpacking statistics built from the same rows.
void createSaleViews(Database& db) {
    const QString returns = QStringLiteral(
        "LEFT JOIN (SELECT MachineBarCode, MAX(isok) AS isok, MAX(ComeReason) AS ComeReason "
        "FROM tabRepairComeinSub WHERE MachineBarCode <> '' GROUP BY MachineBarCode) r "
        "ON r.MachineBarCode = s.BarCode AND s.BarCode <> '' ");
    exec(db, QStringLiteral("DROP VIEW IF EXISTS salerepiarVIEW"));
    exec(db, QStringLiteral(
        "CREATE VIEW salerepiarVIEW AS SELECT s.DuctID AS ProductId, s.number AS CurNumber, "
        "CASE WHEN r.MachineBarCode IS NULL THEN 0 ELSE 1 END AS Num, COALESCE(r.isok, 0) AS ISoK, "
        "s.Curdate AS SaleTime FROM TovicStore s ") + returns + QStringLiteral("WHERE s.WinFlag = 2"));
    exec(db, QStringLiteral("DROP VIEW IF EXISTS saleRepairview2"));
    exec(db, QStringLiteral(
        "CREATE VIEW saleRepairview2 AS SELECT p.grouptype AS grouptype, s.number AS CurNumber, "
        "CASE WHEN r.MachineBarCode IS NULL THEN 0 ELSE 1 END AS num, COALESCE(r.isok, 0) AS isOk, "
        "s.Curdate AS SaleTime, s.ClientID AS ClientId, p.ProductName AS productName, p.ProductNO AS productNo, "
        "r.ComeReason AS ComeReason, s.BarCode AS barcode FROM TovicStore s "
        "LEFT JOIN tabProduct p ON p.ID = s.DuctID ") + returns + QStringLiteral("WHERE s.WinFlag = 2"));
}
void applyRepairViewsStep(Database& db) {
    createSaleViews(db);
    exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_tabRepairComein_ComeinNO ON tabRepairComein (ComeinNO)"));
    exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_tabRepairOut_BillNO ON tabRepairOut (BillNO)"));
}

// Step 8: a password that user management hands out is good for one login,
// which must replace it (PwdOnce 1); an account without a password is
// locked until one is handed out.
void applyOneTimePasswordStep(Database& db) {
    if (!columnExists(db, QStringLiteral("tabPower"), QStringLiteral("PwdOnce")))
        exec(db, QStringLiteral("ALTER TABLE tabPower ADD COLUMN PwdOnce SMALLINT NOT NULL DEFAULT 0"));
}

// Step 9: an after-sales repair record names the receipt line it was made
// for (ComeId), so the monthly statistics count it for that line's client
// only, however many clients returned the machine. An older record names
// the line of its machine that was open at the record's date: the newest
// line received on or before it (a record dated before every return of
// its machine names the first one).
void applyRepairRecordLineStep(Database& db) {
    if (!columnExists(db, QStringLiteral("tabRepairRecord"), QStringLiteral("ComeId"))) {
        exec(db, QStringLiteral("ALTER TABLE tabRepairRecord ADD COLUMN ComeId INTEGER"));
        const QString line = QStringLiteral(
            "(SELECT s.ID FROM tabRepairComeinSub s INNER JOIN tabRepairComein c ON c.ID = s.PID "
            "WHERE s.MachineBarCode = tabRepairRecord.MachineBarCode%1 "
            "ORDER BY substr(c.ComeinDate, 1, 10) %2, s.ID %2 LIMIT 1)");
        exec(db, QStringLiteral("UPDATE tabRepairRecord SET ComeId = COALESCE(%1, %2) WHERE WinFlag = 1")
                     .arg(line.arg(QStringLiteral(" AND substr(c.ComeinDate, 1, 10) <= substr(tabRepairRecord.ReDate, 1, 10)"),
                                   QStringLiteral("DESC")),
                          line.arg(QString(), QStringLiteral("ASC"))));
    }
}

// Step 10: the office's reports read what they show and little else: the
// pass-rate statistics read counts kept per day (report_tallies.h); the
// failed steps (a small part of all steps) answer the counting triggers'
// look for a record's other failures; a
// station's steps by day answer its summary; store bills by kind and day
// the bill lists and the sales statistics; codes by print day the code
// lists; the records not yet stored the work in progress.
void applyReportIndexStep(Database& db) {
    createReportTallies(db);
    for (const char* sql : {
             "CREATE INDEX IF NOT EXISTS ix_tabCodeBringSub_failed ON tabCodeBringSub (pID, WorkTxt) WHERE iState = 0",
             "CREATE INDEX IF NOT EXISTS ix_tabCodeBringSub_WorkID_CurDate ON tabCodeBringSub (WorkID, CurDate)",
             "CREATE INDEX IF NOT EXISTS ix_TovicStore_WinFlag_Curdate ON TovicStore (WinFlag, Curdate)",
             "CREATE INDEX IF NOT EXISTS ix_TovicStore_xFlag_Curdate ON TovicStore (xFlag, Curdate)",
             "CREATE INDEX IF NOT EXISTS ix_tabCrtCode_Printdate ON tabCrtCode (Printdate)",
             "CREATE INDEX IF NOT EXISTS ix_tabCodeBring_open ON tabCodeBring (ID) WHERE Instore <> 1",
         })
        exec(db, QString::fromLatin1(sql));
}

// Step 11: the unpacking statistics read the sales per day kept with the
// store lines, the inspection stations' failure lists a copy of the failed
// steps (report_tallies.h), rather than every sale line or step of the range.
void applySaleTallyStep(Database& db) {
    createSaleTallies(db);
    createFailedSteps(db);
}

// Step 12: a store bill keeps the ERP bill it took over (ErpSerial, the
// ERP's serial of that bill): the delivered mark that renumbering cannot
// move, and the bill an out-bill's lines are checked against at every save.
// Older bills took none over by reference and keep NULL. Finished goods the
// ERP import filed as "产成品" take the one class name the barcode window
// and the statistics know, "成品".
void applyErpBillRefStep(Database& db) {
    if (!columnExists(db, QStringLiteral("TovicStore"), QStringLiteral("ErpSerial")))
        exec(db, QStringLiteral("ALTER TABLE TovicStore ADD COLUMN ErpSerial TEXT"));
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_TovicStore_ErpSerial ON TovicStore (ErpSerial)"));
    exec(db, QStringLiteral("UPDATE tabProduct SET DuctClass = '成品' WHERE DuctClass = '产成品'"));
}

// Step 13: a product stored before its first station made its route record
// got a record that said "not in store" and stayed in the work in progress;
// records are now made stored, and those made before are mended here.
void applyStoredRecordStep(Database& db) {
    exec(db, QStringLiteral("UPDATE tabCodeBring SET Instore = 1 WHERE Instore <> 1 "
                            "AND EXISTS (SELECT 1 FROM tabProEnter e WHERE e.BarCode = tabCodeBring.CrtCode)"));
}

// Step 14: the pass rates' counts hold for any statement, also one that
// writes several steps of one record (a data fix in SQL): on PostgreSQL the
// steps' row triggers give way to statement triggers (report_tallies.h), and
// the counts are made afresh, mending what such statements left. The sales
// views match a return to its sale only by a barcode, as the statistics do
// (an earlier database's views matched lines without one to each other).
void applyTallyStatementStep(Database& db) {
    createReportTallies(db);
    createSaleViews(db);
}

std::vector<SchemaStep>& registeredSteps() {
    static std::vector<SchemaStep> steps{
        {1, QStringLiteral("初始结构"), applyFirstStep},
        {2, QStringLiteral("转向代码名称唯一"), applyRoutingNameStep, routingNamesTwice},
        {3, QStringLiteral("员工卡号唯一"), applyStaffBadgeStep, badgesTwice},
        {4, QStringLiteral("追溯与统计的索引"), applyBindingPrefixStep},
        {5, QStringLiteral("ERP往来单位编号"), applyErpPartnerStep},
        {6, QStringLiteral("出入库单条码"), applyStoreBillCodesStep, barcodesSoldTwice},
        {7, QStringLiteral("售后维修视图与单号唯一"), applyRepairViewsStep, repairNumbersTwice},
        {8, QStringLiteral("一次性密码"), applyOneTimePasswordStep},
        {9, QStringLiteral("售后维修记录的入库明细"), applyRepairRecordLineStep},
        {10, QStringLiteral("报表的计数与索引"), applyReportIndexStep},
        {11, QStringLiteral("销售的计数与不合格工序"), applySaleTallyStep},
        {12, QStringLiteral("出入库单的ERP单据与成品类别"), applyErpBillRefStep},
        {13, QStringLiteral("已入库产品的流转记录"), applyStoredRecordStep},
        {14, QStringLiteral("多行语句的计数与销售视图的条码"), applyTallyStatementStep},
    };
    return steps;
}

// Table (or view) name -> its column names, all in lower case.
using Structure = QMap<QString, QSet<QString>>;

Structure readStructure(Database& db) {
    Structure out;
    if (db.isPostgres()) {
        const ResultSet rs = query(db, QStringLiteral(
            "SELECT table_name, column_name FROM information_schema.columns "
            "WHERE table_schema = current_schema()"));
        for (int i = 0; i < rs.size(); ++i) out[rs.text(i, 0).toLower()].insert(rs.text(i, 1).toLower());
        return out;
    }
    const ResultSet names = query(db, QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.text(i, 0);
        QSet<QString>& cols = out[name.toLower()];
        try {
            const ResultSet rs = query(db, QStringLiteral("SELECT name FROM pragma_table_info(:t)"), {{":t", name}});
            for (int r = 0; r < rs.size(); ++r) cols.insert(rs.text(r, 0).toLower());
        } catch (const DbError&) {
            // A view over a column that is gone cannot be read: it counts as missing.
            out.remove(name.toLower());
        }
    }
    return out;
}

QString digestOf(const Structure& s) {
    QStringList lines;
    for (auto it = s.begin(); it != s.end(); ++it) {
        QStringList cols(it.value().begin(), it.value().end());
        cols.sort();
        lines << it.key() + QLatin1Char(':') + cols.join(QLatin1Char(','));
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString stepsKey(const std::vector<SchemaStep>& steps) {
    QString key;
    for (const SchemaStep& s : steps) key += QString::number(s.version) + QLatin1Char(':') + s.what + QLatin1Char(';');
    return key;
}

// The structure STEPS imply, from a private in-memory database they are
// applied to; worked out once per list of steps.
Structure expectedStructure(const std::vector<SchemaStep>& steps) {
    static std::mutex m;
    static QHash<QString, Structure> cache;
    const QString key = stepsKey(steps);
    std::lock_guard<std::mutex> lock(m);
    if (auto it = cache.find(key); it != cache.end()) return *it;
    ConnectionSettings s;
    s.database = QStringLiteral(":memory:");
    Database scratch(s);
    for (const SchemaStep& step : steps) inTransaction(scratch, [&] { step.apply(scratch); });
    Structure out = readStructure(scratch);
    out.remove(QStringLiteral("sqlite_sequence"));
    cache.insert(key, out);
    return out;
}

void setVersion(Database& db, int version, const QString& digest) {
    exec(db, QStringLiteral("INSERT INTO tabSchemaInfo (ID, Version) VALUES (1, 0) ON CONFLICT (ID) DO NOTHING"));
    exec(db, QStringLiteral("UPDATE tabSchemaInfo SET Version = :v, Digest = :d WHERE ID = 1"),
         {{":v", version}, {":d", digest}});
}

}  // namespace

QStringList schemaStatements(const Dialect& d) {
    QStringList out;
    for (const auto& t : kInternalTables) out << ifNotExists(expand(d, QString::fromUtf8(t.ddl)));
    for (std::size_t i = 0; i < schema::kTableCount; ++i)
        out << ifNotExists(expand(d, QString::fromUtf8(schema::kTables[i].ddl)));
    for (std::size_t i = 0; i < schema::kIndexCount; ++i)
        out << ifNotExists(QString::fromUtf8(schema::kIndexes[i]));
    for (std::size_t i = 0; i < schema::kViewCount; ++i) {
        const QString name = QString::fromUtf8(schema::kViews[i].name);
        out << QStringLiteral("DROP VIEW IF EXISTS %1").arg(name);
        out << QStringLiteral("CREATE VIEW %1 AS %2").arg(name, QString::fromUtf8(schema::kViews[i].select));
    }
    for (int id : kAuthorRows)
        out << QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (%1, 0) "
                              "ON CONFLICT (ID) DO NOTHING").arg(id);
    return out;
}

const std::vector<SchemaStep>& schemaSteps() { return registeredSteps(); }

void addSchemaStep(SchemaStep step) {
    auto& steps = registeredSteps();
    if (step.version != steps.back().version + 1 || !step.apply)
        throw DbError(DbError::Kind::Misuse, QStringLiteral("结构步骤 %1 不接在 %2 之后")
                                                 .arg(step.version).arg(steps.back().version));
    steps.push_back(std::move(step));
}

int programSchemaVersion(const std::vector<SchemaStep>& steps) {
    return steps.empty() ? 0 : steps.back().version;
}

int databaseSchemaVersion(Database& db) {
    if (!tableExists(db, QStringLiteral("tabSchemaInfo")) ||
        !columnExists(db, QStringLiteral("tabSchemaInfo"), QStringLiteral("Version")))
        return 0;
    return scalar(db, QStringLiteral("SELECT MAX(Version) FROM tabSchemaInfo")).toInt();
}

QStringList schemaDifferences(Database& db, const std::vector<SchemaStep>& steps) {
    const Structure expected = expectedStructure(steps);
    const Structure actual = readStructure(db);
    QStringList missing;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const auto found = actual.find(it.key());
        if (found == actual.end()) {
            missing << it.key();
            continue;
        }
        QStringList cols;
        for (const QString& c : it.value())
            if (!found->contains(c)) cols << it.key() + QLatin1Char('.') + c;
        cols.sort();
        missing << cols;
    }
    return missing;
}

void applySchema(Database& db, const std::vector<SchemaStep>& steps) {
    const int target = programSchemaVersion(steps);
    const auto tooNew = [&](int found) {
        return DbError(DbError::Kind::Schema,
                       QStringLiteral("数据库的结构版本是 %1，比本程序的版本 %2 新：请先把本程序升级到新版本。")
                           .arg(found).arg(target));
    };
    int version = databaseSchemaVersion(db);
    if (version > target) throw tooNew(version);
    if (version < target) {
        const QString digest = digestOf(expectedStructure(steps));
        for (const SchemaStep& step : steps) {
            if (step.version <= version) continue;
            inTransaction(db, [&] {
                // One PC at a time: on SQLite the write transaction holds
                // the lock already; on PostgreSQL the advisory lock ends
                // with the transaction.
                if (db.isPostgres())
                    scalar(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey));
                const int now = databaseSchemaVersion(db);
                if (now > target) throw tooNew(now);
                if (now >= step.version) return;  // another PC did it meanwhile
                const auto stopped = [&](const QString& why) {
                    return DbError(DbError::Kind::Schema,
                                   QStringLiteral("数据库升级步骤 %1「%2」无法完成: %3。请先改正这些数据，再启动程序。")
                                       .arg(step.version).arg(step.what, why));
                };
                if (step.blockers) {
                    const QStringList rows = step.blockers(db);
                    if (!rows.isEmpty()) throw stopped(rows.join(QStringLiteral("; ")));
                }
                try {
                    step.apply(db);
                } catch (const DbError& e) {
                    // A lost connection is one; anything else is the step's own.
                    if (e.kind() == DbError::Kind::Connection || e.retryable()) throw;
                    throw stopped(e.text());
                }
                setVersion(db, step.version, step.version == target ? digest : QString());
            });
        }
        version = target;
    }
    // A guard against a hand-edited schema: whatever the steps imply must be there.
    const QStringList missing = schemaDifferences(db, steps);
    if (!missing.isEmpty())
        throw DbError(DbError::Kind::Schema,
                      QStringLiteral("数据库的结构与本程序（版本 %1）不符，缺少: %2")
                          .arg(version).arg(missing.join(QStringLiteral(", "))));
}

bool isSchemaTable(const QString& table) {
    for (const auto& t : kInternalTables)
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return true;
    for (std::size_t i = 0; i < schema::kTableCount; ++i)
        if (table.compare(QLatin1String(schema::kTables[i].name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace mes::db
