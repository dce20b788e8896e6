#include "xls_sizes.h"

#include <QByteArrayView>
#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace mes::dbtab {

namespace {

// Compound file layout (MS-CFB): the header's fields and the special
// sector numbers.
constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr qsizetype kHeaderBytes = 512;
constexpr qsizetype kDirEntryBytes = 128;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
constexpr int kHeaderDifatEntries = 109;
constexpr quint8 kStreamEntry = 2;
constexpr quint8 kRootEntry = 5;
// BIFF records (MS-XLS): DIMENSIONS states a sheet's used range.
constexpr quint16 kDimensions = 0x0200;
// SST, the shared string table: total and unique counts first.
constexpr quint16 kSharedStrings = 0x00FC;

// One reading of the mapped file: every offset is checked against its size,
// every chain against the number of sectors the file can hold.
class CompoundFile {
public:
    CompoundFile(const uchar* data, qint64 size) : data_(data), size_(size) {}

    // Reads the header and the sector table; false with ERROR when the file
    // is no compound file this can read.
    bool open(QString& error) {
        if (size_ < kHeaderBytes || memcmp(data_, kSignature, 8) != 0)
            return fail(error, QStringLiteral("不是 Excel 工作簿"));
        const quint16 shift = u16(0x1E);
        const quint16 miniShift = u16(0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6) return fail(error, QStringLiteral("工作簿的扇区大小错误"));
        sector_ = qint64(1) << shift;
        mini_ = qint64(1) << miniShift;
        sectors_ = (size_ - kHeaderBytes + sector_ - 1) / sector_;
        miniCutoff_ = u32(0x38);
        // The sector table: the header's first 109 places, then the DIFAT
        // sectors, each ending with the number of the next.
        QList<quint32> fatSectors;
        const quint32 fatCount = u32(0x2C);
        if (fatCount > sectors_) return fail(error, QStringLiteral("工作簿的扇区表错误"));
        for (int i = 0; i < kHeaderDifatEntries && fatSectors.size() < qsizetype(fatCount); ++i)
            fatSectors << u32(0x4C + 4 * i);
        quint32 difat = u32(0x44);
        for (qint64 steps = 0; fatSectors.size() < qsizetype(fatCount); ++steps) {
            if (difat > kMaxRegularSector || steps > sectors_ || !inFile(difat))
                return fail(error, QStringLiteral("工作簿的扇区表错误"));
            const qint64 at = offsetOf(difat);
            const qint64 per = sector_ / 4 - 1;
            for (qint64 i = 0; i < per && fatSectors.size() < qsizetype(fatCount); ++i) fatSectors << u32(at + 4 * i);
            difat = u32(at + 4 * per);
        }
        fat_.reserve(fatSectors.size() * (sector_ / 4));
        for (const quint32 s : fatSectors) {
            if (!inFile(s)) return fail(error, QStringLiteral("工作簿的扇区表错误"));
            for (qint64 i = 0; i < sector_ / 4; ++i) fat_ << u32(offsetOf(s) + 4 * i);
        }
        return true;
    }

    // The bytes of the stream named NAME (any letter case); empty when the
    // file has none. At most the file's size is ever held.
    QByteArray stream(const QStringList& names, QString& error) {
        const QByteArray dir = chain(u32(0x30), -1, error);
        if (!error.isEmpty()) return {};
        QByteArray root;
        for (qsizetype at = 0; at + kDirEntryBytes <= dir.size(); at += kDirEntryBytes) {
            const uchar* e = reinterpret_cast<const uchar*>(dir.constData()) + at;
            const quint16 nameBytes = qFromLittleEndian<quint16>(e + 0x40);
            const quint32 start = qFromLittleEndian<quint32>(e + 0x74);
            const quint64 length = qFromLittleEndian<quint32>(e + 0x78);  // the high half is unused below 4 GB
            // The .xls library copies each entry's name by its stated length
            // into a buffer of the 32 characters a name may have.
            if (nameBytes > 64 || nameBytes % 2 != 0 || e[0x42] > kRootEntry || (at == 0 && e[0x42] != kRootEntry)) {
                error = QStringLiteral("工作簿的目录损坏");
                return {};
            }
            if (at == 0) {
                root = chain(start, qint64(length), error);  // the mini stream's container
                if (!error.isEmpty()) return {};
                continue;
            }
            if (e[0x42] != kStreamEntry || nameBytes < 2 || nameBytes > 64) continue;
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
            if (!names.contains(name, Qt::CaseInsensitive)) continue;
            if (length >= miniCutoff_) return chain(start, qint64(length), error);
            const QByteArray miniFat = chain(u32(0x3C), -1, error);
            if (!error.isEmpty()) return {};
            return miniChain(root, miniFat, start, qint64(length), error);
        }
        return {};
    }

private:
    static bool fail(QString& error, const QString& why) {
        error = why;
        return false;
    }
    quint16 u16(qint64 at) const { return at + 2 <= size_ ? qFromLittleEndian<quint16>(data_ + at) : 0; }
    quint32 u32(qint64 at) const { return at + 4 <= size_ ? qFromLittleEndian<quint32>(data_ + at) : 0; }
    qint64 offsetOf(quint32 sector) const { return kHeaderBytes + qint64(sector) * sector_; }
    // A last sector cut short by its writer reads as if padded with zeros.
    bool inFile(quint32 sector) const { return sector <= kMaxRegularSector && offsetOf(sector) < size_; }
    void appendSector(QByteArray& out, quint32 sector) const {
        const qint64 at = offsetOf(sector);
        const qint64 have = std::min(sector_, size_ - at);
        out.append(reinterpret_cast<const char*>(data_ + at), have);
        if (have < sector_) out.append(QByteArray(sector_ - have, '\0'));
    }

    // The sectors of the chain from START, LENGTH bytes of them (-1: all).
    QByteArray chain(quint32 start, qint64 length, QString& error) const {
        QByteArray out;
        for (quint32 s = start; s != kEndOfChain && (length < 0 || out.size() < length);) {
            if (!inFile(s) || qint64(s) >= fat_.size() || out.size() >= size_) {
                error = QStringLiteral("工作簿的扇区链错误");
                return {};
            }
            appendSector(out, s);
            s = fat_.at(s);
        }
        if (length >= 0) {
            if (out.size() < length) {
                error = QStringLiteral("工作簿的数据不完整");
                return {};
            }
            out.truncate(length);
        }
        return out;
    }

    // The mini sectors of the chain from START within the mini stream ROOT.
    QByteArray miniChain(const QByteArray& root, const QByteArray& miniFat, quint32 start, qint64 length,
                         QString& error) const {
        QByteArray out;
        for (quint32 s = start; s != kEndOfChain && out.size() < length;) {
            const qint64 at = qint64(s) * mini_;
            if (s > kMaxRegularSector || at + mini_ > root.size() || qint64(s) * 4 + 4 > miniFat.size() ||
                out.size() >= size_) {
                error = QStringLiteral("工作簿的扇区链错误");
                return {};
            }
            out.append(root.constData() + at, mini_);
            s = qFromLittleEndian<quint32>(miniFat.constData() + qint64(s) * 4);
        }
        if (out.size() < length) {
            error = QStringLiteral("工作簿的数据不完整");
            return {};
        }
        out.truncate(length);
        return out;
    }

    const uchar* data_;
    qint64 size_;
    qint64 sector_ = 512;
    qint64 mini_ = 64;
    qint64 sectors_ = 0;
    quint32 miniCutoff_ = 4096;
    QList<quint32> fat_;
};

constexpr quint16 kContinue = 0x003C;

// The shared string table read whole, as its record and the CONTINUE
// records after it split it (MS-XLS 2.4.265, XLUnicodeRichExtendedString):
// false when a string runs past the table's records or the table holds
// more strings than it has room for. The .xls library trusts the counts
// and lengths and reads past its buffers when they lie.
class StringTable {
public:
    explicit StringTable(QList<QByteArrayView> parts) : parts_(std::move(parts)) {}

    bool whole() {
        quint32 total = 0, unique = 0;
        if (!bytes(4, &total) || !bytes(4, &unique)) return false;
        for (quint32 i = 0; i < unique; ++i) {
            quint32 cch = 0, flags = 0, runs = 0, ext = 0;
            if (!bytes(2, &cch) || !bytes(1, &flags)) return false;
            if ((flags & 0x08) && !bytes(2, &runs)) return false;
            if ((flags & 0x04) && !bytes(4, &ext)) return false;
            // The characters: at a record's end they go on in the next
            // record after a byte that says their width anew.
            bool wide = flags & 0x01;
            for (quint32 left = cch; left > 0;) {
                if (at_ == part().size()) {
                    if (!next()) return false;
                    quint32 width = 0;
                    if (!bytes(1, &width)) return false;
                    wide = width & 0x01;
                }
                const qsizetype fit = (part().size() - at_) / (wide ? 2 : 1);
                const quint32 take = quint32(std::min<qsizetype>(left, fit));
                if (take == 0) return false;
                at_ += qsizetype(take) * (wide ? 2 : 1);
                left -= take;
            }
            if (!skip(qint64(runs) * 4 + ext)) return false;
        }
        return true;
    }

private:
    QByteArrayView part() const { return parts_.value(index_); }
    bool next() {
        if (index_ + 1 >= parts_.size()) return false;
        ++index_;
        at_ = 0;
        return true;
    }
    // N bytes (at most 4, little-endian) into OUT, across records.
    bool bytes(int n, quint32* out) {
        *out = 0;
        for (int i = 0; i < n; ++i) {
            while (at_ == part().size())
                if (!next()) return false;
            *out |= quint32(quint8(part()[at_++])) << (8 * i);
        }
        return true;
    }
    bool skip(qint64 n) {
        while (n > 0) {
            while (at_ == part().size())
                if (!next()) return false;
            const qint64 step = std::min<qint64>(n, part().size() - at_);
            at_ += step;
            n -= step;
        }
        return true;
    }

    QList<QByteArrayView> parts_;
    qsizetype index_ = 0;
    qsizetype at_ = 0;
};

}  // namespace

XlsSizes xlsSheetSizes(const QString& path) {
    XlsSizes out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("不能打开工作簿");
        return out;
    }
    const qint64 size = f.size();
    const uchar* data = size > 0 ? f.map(0, size) : nullptr;
    if (!data) {
        out.error = QStringLiteral("不能读取工作簿");
        return out;
    }
    CompoundFile file(data, size);
    if (!file.open(out.error)) return out;
    // BIFF8 and BIFF5 name the workbook stream differently.
    const QByteArray book = file.stream({QStringLiteral("Workbook"), QStringLiteral("Book")}, out.error);
    if (!out.error.isEmpty()) return out;
    if (book.isEmpty()) {
        out.error = QStringLiteral("工作簿中没有工作表数据");
        return out;
    }
    const auto* b = reinterpret_cast<const uchar*>(book.constData());
    QList<QByteArrayView> table;  // the shared string table being gathered
    quint16 previous = 0;
    auto checkTable = [&] {
        if (!table.isEmpty() && !StringTable(table).whole()) out.error = QStringLiteral("工作簿的共享字符串表损坏");
        table.clear();
    };
    for (qsizetype at = 0; at + 4 <= book.size() && out.error.isEmpty();) {
        const quint16 type = qFromLittleEndian<quint16>(b + at);
        const quint16 length = qFromLittleEndian<quint16>(b + at + 2);
        const qsizetype body = at + 4;
        if (body + length > book.size()) break;
        if (type == kDimensions) {
            // BIFF8: first row, last row + 1 (32 bits each), first column,
            // last column + 1; BIFF5 the rows in 16 bits.
            qint64 rows = 0, cols = 0;
            if (length >= 14) {
                rows = qint64(qFromLittleEndian<quint32>(b + body + 4));
                cols = qFromLittleEndian<quint16>(b + body + 10);
            } else if (length >= 10) {
                rows = qFromLittleEndian<quint16>(b + body + 2);
                cols = qFromLittleEndian<quint16>(b + body + 6);
            }
            // A sheet stating rows without columns still has its rows.
            out.cells << rows * std::max<qint64>(cols, 1);
        } else if (type == kSharedStrings && length >= 8) {
            out.strings = std::max<qint64>(out.strings, qFromLittleEndian<quint32>(b + body + 4));
        }
        if (type == kSharedStrings || (type == kContinue && previous == kSharedStrings && !table.isEmpty())) {
            if (type == kSharedStrings) checkTable();
            table << QByteArrayView(book.constData() + body, length);
        } else {
            checkTable();
        }
        if (type != kContinue) previous = type;
        at = body + length;
    }
    checkTable();
    if (!out.error.isEmpty()) out.cells.clear();
    return out;
}

}  // namespace mes::dbtab
