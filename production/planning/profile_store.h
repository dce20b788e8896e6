// Process files (tabProFile, tabProFileSub): the files in use or stopped,
// one file with its lines, save in one transaction, audit, un-audit, stop,
// reuse and delete. An audited file is never changed: the statements that
// change or delete a file ask for AuditFlag 0 themselves. Every change of a
// file acts only on the file as its window read it: another PC may have
// saved, audited or stopped it since.
#pragma once

#include "database.h"
#include "profile_draft.h"
#include "result_set.h"

#include <QString>

namespace mes::production {

struct ProcessFileHead {
    qint64 id = 0;  // 0: a new file
    QString profileNo;
    qint64 productId = 0;
    QString productNo, productName;
    QString curDate, auditDate, editionNo, remark;
    bool audited = false;
    // What the file held when read: the head row's stamp and its lines'.
    // A change locks the head and refuses when either differs.
    QString stamp, linesStamp;
};

// Files with isdel STOPPED (0 in use, 1 stopped): ID, 商品编号, 商品名称,
// AuditFlag, ordered by ID.
db::ResultSet listFiles(db::Database& db, bool stopped);
bool loadFile(db::Database& db, qint64 id, ProcessFileHead& head, QList<MaterSub>& lines);
// The product's route steps as the file window shows them.
db::ResultSet fileRouteSteps(db::Database& db, qint64 productId);

enum class FileResult { Done, Audited, NotFound };
// What the windows say when a change found no file: another PC deleted it.
inline const QString kFileGone = QStringLiteral("该工艺文件已不存在（可能已被其他电脑删除）！");
// What a change of a file says (as a Refusal) when another PC changed its
// head or its lines since the window read it.
inline const QString kFileChanged = QStringLiteral("该工艺文件已被其他电脑修改，请重新打开后再操作！");

// Each change below runs in one transaction on the file HEAD names (loaded
// by loadFile, or written by an earlier change of this PC): NotFound when it
// is gone, Refusal(kFileChanged) when it is not as HEAD read it. When done,
// HEAD holds the stamps of what it wrote. Throws db::DbError.

// Writes the head (a new file gets its id) and replaces every line with
// the kept lines of the draft.
FileResult saveFile(db::Database& db, ProcessFileHead& head, const ProcessFileDraft& draft);
// AuditFlag 1 and AuditDate DATE.
FileResult auditFile(db::Database& db, ProcessFileHead& head, const QString& date);
// AuditFlag 0 and DelDate DATE.
FileResult unauditFile(db::Database& db, ProcessFileHead& head, const QString& date);
// isdel 1, unless audited.
FileResult stopFile(db::Database& db, ProcessFileHead& head);
// isdel 0.
FileResult reuseFile(db::Database& db, ProcessFileHead& head);
// The file and its lines, unless audited.
FileResult deleteFile(db::Database& db, ProcessFileHead& head);

// The file a station takes for PRODUCT: the first (by ID) in use and audited; 0 when none.
qint64 stationFileFor(db::Database& db, qint64 productId);

}  // namespace mes::production
