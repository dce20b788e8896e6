/*
 * Reads and writes the code categories, each as one ordered list, and moves code texts to and from
 * text files. A category is never patched row by row: replaceCodeCategory() deletes it and inserts
 * the new list, whose positions loadCodeCategory() later sorts by.
 */
#include "code_store.h"

#include "gbk.h"
#include "sql.h"
#include "text_file.h"
#include "transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace mes {

QString codeCategoryName(int typeId) {
    // The index is the TypeID itself, so entries cannot be moved or dropped; the empty one holds
    // place 9.
    static const char* const names[kCodeCategoryCount] = {
        "客户类型", "供应商类型", "支付方式", "运输方式", "商品类型", "费用类型", "颜色定义",
        "运费结算", "发票类型", "", "维修工位定义", "编辑人员", "不合格项定义", "定义维修后去向",
        "焊接缺陷工位定义", "焊接缺陷工艺定义", "焊接责任归属定义", "入库类别", "销售业务类型", "出库类别",
        "入库类别", "生产方式", "采购类别", "销售类别", "导线型号", "不合格品描述定义",
        "不合格品处理意见定义", "物料类别"};
    if (typeId < 0 || typeId >= kCodeCategoryCount) return {};
    return QString::fromUtf8(names[typeId]);
}

QStringList codeTexts(db::Database& db, int typeId) {
    QStringList out;
    for (const GramCode& c : loadCodeCategory(db, typeId)) out << c.code;
    return out;
}

QVector<GramCode> loadCodeCategory(db::Database& db, int typeId) {
    // ID settles the order of rows that share a RecordID.
    const db::ResultSet rows = db::query(
        db, QStringLiteral("Select MyCode, Remark from TabGramCode Where TypeID = :type Order By RecordID, ID"),
        {{":type", typeId}});
    QVector<GramCode> out;
    out.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) out.push_back({rows.text(i, 0), rows.text(i, 1)});
    return out;
}

void replaceCodeCategory(db::Database& db, int typeId, const QVector<GramCode>& codes) {
    db::inTransaction(db, [&] {
        db::exec(db, QStringLiteral("Delete From TabGramCode Where TypeID = :type"), {{":type", typeId}});
        for (int i = 0; i < codes.size(); ++i)
            db::exec(db,
                     QStringLiteral("Insert into TabGramCode (TypeID, RecordID, MyCode, Remark) "
                                    "values (:type, :rec, :code, :remark)"),
                     {{":type", typeId}, {":rec", i}, {":code", codes[i].code}, {":remark", codes[i].remark}});
    });
}

QString exportCodeTexts(const QString& path, const QStringList& codes) {
    QString file = path;
    // A name like codes becomes codes.Txt, while codes.csv stays as it is.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".Txt");
    if (!QFile::exists(file)) createEmptyFile(file);
    for (const QString& code : codes) appendTextLine(file, code);
    return file;
}

QStringList importCodeTexts(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法打开文件 %1: %2").arg(path, f.errorString()).toStdString());
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // Stateless makes a character cut off at the end of the file count as an error too, so such a
    // file is read as GBK.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = fromGbk(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // "A\r\nB\r\n" splits into A, B and an empty rest, which goes. An empty file gives an empty
    // list the same way.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace mes
