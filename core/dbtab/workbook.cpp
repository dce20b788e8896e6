#include "workbook.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <cmath>
#include <memory>

namespace mes::dbtab {

namespace {

QByteArray zipEntry(zip_t* z, const QString& name) {
    zip_stat_t st;
    const QByteArray n = name.toUtf8();
    if (zip_stat(z, n.constData(), 0, &st) != 0) return {};
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen(z, n.constData(), 0), &zip_fclose);
    if (!f) return {};
    QByteArray out(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f.get(), out.data(), st.size);
    if (got < 0) return {};
    out.resize(static_cast<qsizetype>(got));
    return out;
}

// "B12" -> column 1 (0-based).
int columnOf(const QString& ref) {
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter()) break;
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return c - 1;
}

QString resolveTarget(const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// The sheet file of the workbook's active tab (the first sheet unless the
// workbook keeps another one active).
QString activeSheetPath(zip_t* z, QString& error) {
    QXmlStreamReader book(zipEntry(z, QStringLiteral("xl/workbook.xml")));
    int active = 0;
    QStringList ids;
    while (!book.atEnd()) {
        if (book.readNext() != QXmlStreamReader::StartElement) continue;
        if (book.name() == QLatin1String("workbookView") && book.attributes().hasAttribute(QStringLiteral("activeTab")))
            active = book.attributes().value(QStringLiteral("activeTab")).toInt();
        else if (book.name() == QLatin1String("sheet"))
            for (const QXmlStreamAttribute& a : book.attributes())
                if (a.name() == QLatin1String("id")) ids << a.value().toString();
    }
    if (ids.isEmpty()) {
        error = QStringLiteral("工作簿没有工作表");
        return {};
    }
    const QString rid = ids.value(active, ids.first());
    QXmlStreamReader rels(zipEntry(z, QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship") &&
            rels.attributes().value(QStringLiteral("Id")) == rid)
            return resolveTarget(rels.attributes().value(QStringLiteral("Target")).toString());
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

QStringList sharedStrings(zip_t* z) {
    QXmlStreamReader x(zipEntry(z, QStringLiteral("xl/sharedStrings.xml")));
    QStringList out;
    QString cur;
    bool inSi = false;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("si")) {
                inSi = true;
                cur.clear();
            } else if (inSi && x.name() == QLatin1String("t")) {
                cur += x.readElementText();
            }
        } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("si")) {
            inSi = false;
            out << cur;
        }
    }
    return out;
}

Workbook readXlsx(const QString& path) {
    Workbook wb;
    int err = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> z(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err),
                                                     &zip_discard);
    if (!z) {
        wb.error = QStringLiteral("不能打开工作簿");
        return wb;
    }
    const QString sheet = activeSheetPath(z.get(), wb.error);
    if (!wb.error.isEmpty()) return wb;
    const QStringList strings = sharedStrings(z.get());
    const QByteArray data = zipEntry(z.get(), sheet);
    if (data.isEmpty()) {
        wb.error = QStringLiteral("不能读取工作表");
        return wb;
    }
    QXmlStreamReader x(data);
    QStringList row;
    int rowNo = 0;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("row")) {
            const int r = x.attributes().value(QStringLiteral("r")).toInt();
            while (rowNo + 1 < r) {  // rows the sheet leaves out are empty
                wb.rows << QStringList();
                ++rowNo;
            }
            row.clear();
        } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("row")) {
            wb.rows << row;
            ++rowNo;
        } else if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("c")) {
            const int col = columnOf(x.attributes().value(QStringLiteral("r")).toString());
            const QString type = x.attributes().value(QStringLiteral("t")).toString();
            QString value;
            while (!(x.readNext() == QXmlStreamReader::EndElement && x.name() == QLatin1String("c")) && !x.atEnd()) {
                if (x.tokenType() != QXmlStreamReader::StartElement) continue;
                if (x.name() == QLatin1String("v")) value = x.readElementText();
                else if (x.name() == QLatin1String("t")) value += x.readElementText();
            }
            if (type == QLatin1String("s")) value = strings.value(value.toInt());
            else if (type == QLatin1String("b")) value = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok) value = numberText(d);
            }
            if (col >= 0) {
                while (row.size() < col) row << QString();
                if (row.size() == col) row << value;
                else row[col] = value;
            }
        }
    }
    if (x.hasError()) wb.error = QStringLiteral("工作表格式错误: ") + x.errorString();
    return wb;
}

Workbook readXls(const QString& path) {
    Workbook wb;
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        if (h) freexl_close(h);
        wb.error = QStringLiteral("不能打开工作簿");
        return wb;
    }
    std::unique_ptr<const void, int (*)(const void*)> guard(h, &freexl_close);
    unsigned int sheets = 0;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(h, 0) != FREEXL_OK || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
        wb.error = QStringLiteral("不能读取工作表");
        return wb;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            QString text;
            if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) {
                switch (v.type) {
                case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: text = numberText(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: text = QString::fromUtf8(v.value.text_value); break;
                default: break;
                }
            }
            row << text;
        }
        wb.rows << row;
    }
    return wb;
}

}  // namespace

QString numberText(double value) {
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

Workbook readWorkbook(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {{}, QStringLiteral("不能打开工作簿")};
    const QByteArray head = f.read(4);
    f.close();
    return head.startsWith("PK") ? readXlsx(path) : readXls(path);
}

}  // namespace mes::dbtab
