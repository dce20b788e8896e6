// The first sheet of an .xls file, read by the .xls library (libfreexl) in
// a child process.
//
// Why a child: the library has memory-safety faults of its own on broken
// and hostile files (an allocation of every stated cell, reads past its
// shared string table, a stack overflow on long directory names, a crash on
// a sheet name longer than its record, each found by the fuzz target), and
// a workbook comes from anyone. The checks of xls_sizes.cpp refuse the
// shapes we know, in precise words and without a fork; whatever passes them
// is opened by the library in a child bounded in memory and processor time,
// which sends the cells to the program over a pipe. The program reads them
// with the reader's own bounds and a time limit, so a crash, a hang or an
// exhausted memory of the library costs a refusal, never the program.
//
// The child's frames (numbers in host byte order: both ends are one build):
//   'E' code:u8              the library could not open the file or its
//                            first sheet (the codes below); the end
//   'D' rows:u32 cols:u16    the first sheet's size, then rows × cols cells
//                            in row order, each one of
//     'n'                      no value
//     'i' value:i32            an integer
//     'f' value:f64            a number
//     't' bytes:u32 text       a text in UTF-8 (dates and times as the
//                              library writes them)
//   'Z'                      the end
#include "xls_reader.h"

#include "workbook_p.h"
#include "xls_sizes.h"

#include <QByteArray>
#include <QFile>

#include <freexl.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace mes::dbtab {

namespace {

constexpr char kError = 'E';
constexpr char kSize = 'D';
constexpr char kNoValue = 'n';
constexpr char kInteger = 'i';
constexpr char kNumber = 'f';
constexpr char kText = 't';
constexpr char kEnd = 'Z';
// The codes of an 'E' frame.
constexpr quint8 kCannotOpen = 1;
constexpr quint8 kNoSheet = 2;
// UTF-8 takes at most 3 bytes per UTF-16 unit: a text of more bytes has
// more characters than a cell may hold.
constexpr quint32 kMaxCellBytes = 3 * quint32(kMaxCellChars);

XlsChildFault trialFault = XlsChildFault::None;
platform::ChildLimits trialLimits = xlsChildLimits();
platform::ChildResult lastChild;

// --- the child -----------------------------------------------------------

template <typename T>
bool put(platform::ChildWriter& out, char tag, T value) {
    char bytes[1 + sizeof(T)];
    bytes[0] = tag;
    std::memcpy(bytes + 1, &value, sizeof(T));
    return out.write(bytes, sizeof bytes);
}

// The faults of XlsChildFault; returns to read the file when they end.
void misbehave(XlsChildFault fault, platform::ChildWriter& out) {
    switch (fault) {
    case XlsChildFault::None:
        return;
    case XlsChildFault::Hang:
        for (;;) ::pause();
    case XlsChildFault::Spin:
        for (;;) asm volatile("" ::: "memory");
    case XlsChildFault::EatMemory: {
        constexpr std::size_t kPiece = 16 << 20;
        for (std::size_t taken = 0; taken < (std::size_t(1) << 30); taken += kPiece) {
            char* p = static_cast<char*>(std::malloc(kPiece));
            if (!p) ::raise(SIGSEGV);  // as a library that never checks would
            std::memset(p, 1, kPiece);
        }
        return;
    }
    case XlsChildFault::Crash:
        ::raise(SIGSEGV);
        return;
    case XlsChildFault::BadFrame:
        out.write("Q", 1);
        out.flush();
        ::_exit(0);
    case XlsChildFault::Flood: {
        put(out, kSize, quint32(65536));
        const quint16 cols = 30;
        out.write(&cols, sizeof cols);
        QByteArray text;  // made before the loop: nothing is allocated while sending
        for (int i = 0; i < 10000; ++i) text += "中";
        for (;;)
            if (!put(out, kText, quint32(text.size())) || !out.write(text.constData(), std::size_t(text.size())))
                ::_exit(1);
    }
    }
}

// Opens PATH with the library and sends its first sheet as frames; the
// child's exit status.
int sendSheet(const char* path, platform::ChildWriter& out, XlsChildFault fault) {
    misbehave(fault, out);
    const void* h = nullptr;
    const int opened = freexl_open(path, &h);
    if (opened != FREEXL_OK) return put(out, kError, kCannotOpen) ? 0 : 1;
    unsigned int sheets = 0;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
        freexl_select_active_worksheet(h, 0) != FREEXL_OK || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        return put(out, kError, kNoSheet) ? 0 : 1;
    if (!put(out, kSize, quint32(rows)) || !out.write(&cols, sizeof cols)) return 1;
    // The program refuses a size past its bounds as soon as it reads it.
    if (qint64(rows) * std::max<qint64>(cols, 1) > kMaxCells) return 0;
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            bool sent = false;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) {
                sent = out.write(&kNoValue, 1);
            } else {
                switch (v.type) {
                case FREEXL_CELL_INT:
                    sent = put(out, kInteger, qint32(v.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    sent = put(out, kNumber, v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const char* text = v.value.text_value ? v.value.text_value : "";
                    const std::size_t n = std::strlen(text);
                    sent = put(out, kText, quint32(std::min<std::size_t>(n, UINT32_MAX))) && out.write(text, n);
                    break;
                }
                default:
                    sent = out.write(&kNoValue, 1);
                    break;
                }
            }
            if (!sent) return 1;
        }
    return out.write(&kEnd, 1) ? 0 : 1;
}

// --- the program ---------------------------------------------------------

// Reads the child's frames as they come, with the reader's bounds.
class Frames {
public:
    // False when the child must be stopped: a bound passed (REFUSAL says
    // which) or a frame no child writes (BAD).
    bool feed(std::string_view bytes) {
        buf_.append(bytes.data(), qsizetype(bytes.size()));
        bool go = true;
        while (go && step(go)) {}
        buf_.remove(0, at_);
        at_ = 0;
        return go;
    }
    bool whole() const { return state_ == State::Done && refusal.isEmpty() && !bad; }

    QString refusal;  // the words of a refused sheet
    bool bad = false;
    QList<QStringList> rows;

private:
    enum class State { Head, Cells, End, Done };

    // Takes one frame or cell when its bytes are here: true when it did;
    // GO false when the child must stop.
    bool step(bool& go) {
        const qsizetype have = buf_.size() - at_;
        if (have < 1) return false;
        const char tag = buf_[at_];
        const char* p = buf_.constData() + at_ + 1;
        qsizetype used = 1;
        const auto stop = [&](const QString& why) {
            if (why.isEmpty())
                bad = true;
            else
                refusal = why;
            rows.clear();
            go = false;
            return true;
        };
        switch (state_) {
        case State::Head:
            if (tag == kError) {
                if (have < 2) return false;
                const quint8 code = quint8(p[0]);
                refusal = code == kNoSheet ? QStringLiteral("不能读取工作表") : QStringLiteral("不能打开工作簿");
                used = 2;
                state_ = State::Done;
            } else if (tag == kSize) {
                if (have < 7) return false;
                std::memcpy(&rowCount_, p, 4);
                std::memcpy(&colCount_, p + 4, 2);
                used = 7;
                if (qint64(rowCount_) * std::max<qint64>(colCount_, 1) > kMaxCells || rowCount_ > kMaxRows ||
                    colCount_ > kMaxColumns)
                    return stop(tooLarge());
                if (colCount_ == 0)  // rows without cells, as the library states them
                    for (quint32 r = 0; r < rowCount_; ++r) rows << QStringList();
                state_ = rowCount_ == 0 || colCount_ == 0 ? State::End : State::Cells;
            } else {
                return stop({});
            }
            break;
        case State::Cells: {
            QString text;
            if (tag == kNoValue) {
            } else if (tag == kInteger) {
                if (have < 5) return false;
                qint32 v;
                std::memcpy(&v, p, 4);
                text = QString::number(v);
                used = 5;
            } else if (tag == kNumber) {
                if (have < 9) return false;
                double v;
                std::memcpy(&v, p, 8);
                text = numberText(v);
                used = 9;
            } else if (tag == kText) {
                if (have < 5) return false;
                quint32 n;
                std::memcpy(&n, p, 4);
                if (n > kMaxCellBytes) return stop(cellTooLongText(rows.size() + 1, row_.size()));
                if (have < 5 + qsizetype(n)) return false;
                textBytes_ += n;
                if (textBytes_ > kMaxPartBytes) return stop(tooLarge());
                text = QString::fromUtf8(p + 4, qsizetype(n));
                if (text.size() > kMaxCellChars) return stop(cellTooLongText(rows.size() + 1, row_.size()));
                used = 5 + qsizetype(n);
            } else {
                return stop({});
            }
            row_ << text;
            if (row_.size() == colCount_) {
                rows << row_;
                row_.clear();
                if (rows.size() == qsizetype(rowCount_)) state_ = State::End;
            }
            break;
        }
        case State::End:
            if (tag != kEnd) return stop({});
            state_ = State::Done;
            break;
        case State::Done:
            return stop({});
        }
        at_ += used;
        return true;
    }

    QByteArray buf_;
    qsizetype at_ = 0;
    State state_ = State::Head;
    quint32 rowCount_ = 0;
    quint16 colCount_ = 0;
    QStringList row_;
    qint64 textBytes_ = 0;
};

// The refusal of a child that ended without its sheet.
QString childFailure(const platform::ChildResult& r) {
    switch (r.end) {
    case platform::ChildEnd::NotStarted:
        return QStringLiteral("不能打开工作簿: 系统资源不足，不能读取");
    case platform::ChildEnd::TimedOut:
        return QStringLiteral("不能打开工作簿: 读取超时");
    case platform::ChildEnd::Signalled:
        if (r.code == SIGXCPU) return QStringLiteral("不能打开工作簿: 读取超时");
        break;
    default:
        break;
    }
    return QStringLiteral("不能打开工作簿: 文件已损坏，读取时出错");
}

}  // namespace

platform::ChildLimits xlsChildLimits() {
    // The library holds at most the reader's bound of cells of every sheet
    // and the file's strings: far below these for any workbook it may read.
    platform::ChildLimits limits;
    limits.memoryBytes = 1LL << 30;
    limits.cpuSeconds = 30;
    limits.waitMilliseconds = 60000;
    return limits;
}

void setXlsChildTrial(XlsChildFault fault, const platform::ChildLimits& limits) {
    trialFault = fault;
    trialLimits = limits;
}

platform::ChildResult lastXlsChild() { return lastChild; }

Workbook readXls(const QString& path) {
    Workbook wb;
    lastChild = {};
    // The library makes room for every stated cell of every sheet as it
    // opens the file: the stated sizes are checked first.
    const XlsSizes sizes = xlsSheetSizes(path);
    if (!sizes.error.isEmpty()) {
        wb.error = QStringLiteral("不能打开工作簿: ") + sizes.error;
        return wb;
    }
    qint64 stated = 0;
    for (const qint64 cells : sizes.cells) {
        if (cells > kMaxCells) {
            wb.error = tooLarge();
            return wb;
        }
        stated += cells;
    }
    if (stated > kMaxXlsCells || sizes.strings > kMaxCells) {
        wb.error = tooLarge();
        return wb;
    }
    // Everything the child uses is made before the fork.
    const QByteArray file = QFile::encodeName(path);
    const XlsChildFault fault = trialFault;
    Frames frames;
    lastChild =
        platform::runInChild([&](platform::ChildWriter& out) { return sendSheet(file.constData(), out, fault); },
                             [&](std::string_view bytes) { return frames.feed(bytes); }, trialLimits);
    if (!frames.refusal.isEmpty())
        wb.error = frames.refusal;
    else if (frames.whole() && lastChild.end == platform::ChildEnd::Exited && lastChild.code == 0)
        wb.rows = std::move(frames.rows);
    else
        wb.error = childFailure(lastChild);
    return wb;
}

}  // namespace mes::dbtab
