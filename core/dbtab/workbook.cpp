#include "workbook.h"

#include "workbook_p.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace mes::dbtab {

namespace {

// A sheet the reader refuses; its text is the reason shown to the user.
struct Refused {
    QString reason;
};

// The unpacked part NAME of the zip; empty when it is missing. Throws
// Refused when it unpacks to more than kMaxPartBytes, whatever its entry
// claims.
QByteArray zipEntry(zip_t* z, const QString& name) {
    const QByteArray n = name.toUtf8();
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen(z, n.constData(), 0), &zip_fclose);
    if (!f) return {};
    QByteArray out;
    char buf[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(f.get(), buf, sizeof buf);
        if (got < 0) throw Refused{QStringLiteral("不能读取工作簿的 ") + name};
        if (got == 0) break;
        if (out.size() + got > kMaxPartBytes) throw Refused{tooLarge()};
        out.append(buf, static_cast<qsizetype>(got));
    }
    return out;
}

// A part of the zip read as the XML reader asks for it, so a large part is
// never held whole. Past kMaxPartBytes it stops, and tooLarge() says so.
class ZipPart : public QIODevice {
public:
    ZipPart(zip_t* z, const QString& name) : file_(zip_fopen(z, name.toUtf8().constData(), 0), &zip_fclose) {
        if (file_) open(QIODevice::ReadOnly);
    }
    bool exists() const { return file_ != nullptr; }
    bool tooLarge() const { return tooLarge_; }
    bool failed() const { return failed_; }
    qint64 delivered() const { return total_; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override {
        if (!file_ || tooLarge_ || failed_) return -1;
        const zip_int64_t got =
            zip_fread(file_.get(), data, zip_uint64_t(std::min<qint64>(max, kMaxPartBytes + 1 - total_)));
        if (got < 0) {
            failed_ = true;
            return -1;
        }
        total_ += got;
        if (total_ > kMaxPartBytes) {
            tooLarge_ = true;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file_;
    qint64 total_ = 0;
    bool tooLarge_ = false;
    bool failed_ = false;
};

// Throws Refused when PART stopped early: too large or unreadable.
void checkPart(const ZipPart& part, const QString& name) {
    if (part.tooLarge()) throw Refused{tooLarge()};
    if (part.failed()) throw Refused{QStringLiteral("不能读取工作簿的 ") + name};
}

// The 0-based column of the cell reference REF ("B12" gives 1), or -1 when
// REF is no reference; letters past XFD throw Refused.
qint64 columnOf(QStringView ref) {
    qint64 c = 0;
    qsizetype i = 0;
    for (; i < ref.size(); ++i) {
        const char16_t ch = ref[i].toUpper().unicode();
        if (ch < u'A' || ch > u'Z') break;
        c = c * 26 + (ch - u'A' + 1);
        if (c > kMaxColumns) throw Refused{QStringLiteral("单元格位置超出工作表的列数: ") + ref.left(16).toString()};
    }
    if (i == 0 || i == ref.size()) return -1;
    for (qsizetype j = i; j < ref.size(); ++j)
        if (ref[j] < u'0' || ref[j] > u'9') return -1;
    return c - 1;
}

Refused cellTooLong(qint64 row, qint64 col) { return Refused{cellTooLongText(row, col)}; }

// Appends TEXT to OUT, keeping no more than one character past the cell's
// limit, so a text too long is known as such without being kept whole.
void appendBounded(QString& out, QStringView text) {
    const qsizetype room = kMaxCellChars + 1 - out.size();
    if (room > 0) out.append(text.left(room));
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

// The text of the element at the reader's start element, its child
// elements skipped, bounded as appendBounded keeps it.
QString elementText(QXmlStreamReader& x) {
    QString out;
    int depth = 1;
    while (depth > 0 && x.readNext() != QXmlStreamReader::Invalid) {
        if (x.tokenType() == QXmlStreamReader::StartElement)
            ++depth;
        else if (x.tokenType() == QXmlStreamReader::EndElement)
            --depth;
        else if (depth == 1 && (x.isCharacters() || x.isEntityReference()))
            appendBounded(out, x.text());
    }
    return out;
}

// The text of a string item (<si> or a cell's <is>) at the reader's start
// element: its own <t> texts, plain or in rich-text runs <r>. The phonetic
// runs (<rPh>) are readings of the text, not part of it. A text past the
// cell's limit keeps one character more than the limit.
QString stringItem(QXmlStreamReader& x) {
    QString out;
    while (x.readNext() != QXmlStreamReader::Invalid) {
        if (x.tokenType() == QXmlStreamReader::EndElement && (x.name() == QLatin1String("si") || x.name() == QLatin1String("is")))
            break;
        if (x.tokenType() != QXmlStreamReader::StartElement) continue;
        if (x.name() == QLatin1String("rPh") || x.name() == QLatin1String("phoneticPr")) x.skipCurrentElement();
        else if (x.name() == QLatin1String("t"))
            appendBounded(out, elementText(x));
    }
    return out;
}

QStringList sharedStrings(zip_t* z) {
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    ZipPart part(z, name);
    if (!part.exists()) return {};
    QXmlStreamReader x(&part);
    QStringList out;
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si")) {
            if (out.size() >= kMaxCells) throw Refused{tooLarge()};
            out << stringItem(x);
        }
    }
    checkPart(part, name);
    return out;
}

// The sheet's rows. A row or cell without its optional position follows the
// one before it; a row may not go back to or repeat a row already read.
void readSheet(QXmlStreamReader& x, const QStringList& strings, Workbook& wb) {
    qint64 cells = 0;
    auto keep = [&](qint64 n) {
        cells += n;
        if (cells > kMaxCells) throw Refused{tooLarge()};
    };
    QStringList row;
    qint64 rowNo = 0;  // rows placed so far
    qint64 nextCol = 0;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("row")) {
            qint64 r = rowNo + 1;
            const QStringView rText = x.attributes().value(QStringLiteral("r"));
            if (!rText.isEmpty()) {
                bool ok = false;
                r = rText.toLongLong(&ok);
                if (!ok || r < 1 || r > kMaxRows)
                    throw Refused{QStringLiteral("行号超出工作表的行数: ") + rText.left(16).toString()};
                if (r <= rowNo) throw Refused{QStringLiteral("工作表的行号重复或倒序: %1").arg(r)};
            }
            if (r > kMaxRows) throw Refused{tooLarge()};
            keep(r - 1 - rowNo);
            while (rowNo + 1 < r) {  // rows the sheet leaves out are empty
                wb.rows << QStringList();
                ++rowNo;
            }
            row.clear();
            nextCol = 0;
        } else if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("row")) {
            wb.rows << row;
            ++rowNo;
            keep(1);
        } else if (t == QXmlStreamReader::StartElement && x.name() == QLatin1String("c")) {
            const QStringView ref = x.attributes().value(QStringLiteral("r"));
            qint64 col = nextCol;
            if (!ref.isEmpty()) {
                col = columnOf(ref);
                if (col < 0) throw Refused{QStringLiteral("单元格位置错误: ") + ref.left(16).toString()};
            }
            if (col >= kMaxColumns) throw Refused{tooLarge()};
            nextCol = col + 1;
            const QString type = x.attributes().value(QStringLiteral("t")).toString();
            QString value;
            while (!(x.readNext() == QXmlStreamReader::EndElement && x.name() == QLatin1String("c")) && !x.atEnd()) {
                if (x.tokenType() != QXmlStreamReader::StartElement) continue;
                if (x.name() == QLatin1String("v"))
                    value = elementText(x);
                else if (x.name() == QLatin1String("is")) value = stringItem(x);
            }
            if (value.size() > kMaxCellChars) throw cellTooLong(rowNo + 1, col);
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                value = ok ? strings.value(i) : QString();
                if (value.size() > kMaxCellChars) throw cellTooLong(rowNo + 1, col);
            } else if (type == QLatin1String("b")) {
                value = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok && std::isfinite(d)) value = numberText(d);
            }
            if (col >= row.size()) keep(col + 1 - row.size());
            while (row.size() < col) row << QString();
            if (row.size() == col) row << value;
            else row[col] = value;
        }
    }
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
    try {
        const QString sheet = activeSheetPath(z.get(), wb.error);
        if (!wb.error.isEmpty()) return wb;
        const QStringList strings = sharedStrings(z.get());
        ZipPart part(z.get(), sheet);
        QXmlStreamReader x(&part);
        if (part.exists()) readSheet(x, strings, wb);
        checkPart(part, sheet);
        if (part.delivered() == 0) {
            wb.rows.clear();
            wb.error = QStringLiteral("不能读取工作表");
            return wb;
        }
        if (x.hasError()) {
            wb.rows.clear();
            wb.error = QStringLiteral("工作表格式错误: ") + x.errorString();
        }
    } catch (const Refused& r) {
        wb.rows.clear();
        wb.error = r.reason;
    }
    return wb;
}

}  // namespace

QString tooLarge() {
    return QStringLiteral("工作表太大：最多 %1 行、%2 列、%3 个单元格，解压后最多 %4 MB")
        .arg(kMaxRows)
        .arg(kMaxColumns)
        .arg(kMaxCells)
        .arg(kMaxPartBytes / (1024 * 1024));
}

QString columnName(qint64 col) {
    QString out;
    for (qint64 c = col + 1; c > 0; c = (c - 1) / 26) out.prepend(QChar(u'A' + char16_t((c - 1) % 26)));
    return out;
}

QString cellTooLongText(qint64 row, qint64 col) {
    return QStringLiteral("第%1行 %2 列的单元格超过 %3 个字符").arg(row).arg(columnName(col)).arg(kMaxCellChars);
}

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

QList<QStringList> readWorkbookRows(const QString& path) {
    Workbook wb = readWorkbook(path);
    if (!wb.error.isEmpty()) throw std::runtime_error(wb.error.toStdString());
    return std::move(wb.rows);
}

}  // namespace mes::dbtab
