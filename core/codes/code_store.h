// The code dictionary's data: the 28 categories of TabGramCode, reading one
// category in order, replacing it whole, and the text files of the export
// and import.
#pragma once

#include "database.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace mes {

inline constexpr int kCodeCategoryCount = 28;
// The name of category TYPEID (0 to 27); empty for 9 and out of range.
QString codeCategoryName(int typeId);

struct GramCode {
    QString code;
    QString remark;
    bool operator==(const GramCode&) const = default;
};

// The codes of category TYPEID in RecordID order. Throws DbError.
QVector<GramCode> loadCodeCategory(db::Database& db, int typeId);

// The code texts of category TYPEID in the same order: what the pick
// lists offer. Throws DbError.
QStringList codeTexts(db::Database& db, int typeId);

// Replaces category TYPEID by CODES, numbered 0, 1, 2 ... in their order, in
// one transaction: a failure leaves the category as it was. Throws DbError.
void replaceCodeCategory(db::Database& db, int typeId, const QVector<GramCode>& codes);

// Appends each code text as one line to PATH (GBK, as the files of the
// old tools were), creating the file when it is missing. ".Txt" is added
// to a name without an extension. Returns the path written. Throws
// FileError.
QString exportCodeTexts(const QString& path, const QStringList& codes);

// One code text per line of PATH; a file that is valid UTF-8 is read as
// UTF-8, any other as GBK. A last line end adds no empty code. Throws
// FileError.
QStringList importCodeTexts(const QString& path);

}  // namespace mes
