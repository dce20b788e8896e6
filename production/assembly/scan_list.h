// The list of codes scanned into the scan-list dialog: which codes it
// takes, in which order, and the command texts that close the dialog. One
// list, owned by the window that opens the dialog; the dialog edits it in
// place, so the two never drift apart.
#pragma once

#include "database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mes::assembly {

// A scanned code with its product.
struct CodeRec {
    QString barcode;
    int productId = 0;
    QString productNo;
    QString productName;
};

// What the list knows of a code.
struct CodeInfo {
    int iflag = 0;
    int productId = 0;  // 0: the code has no product
    QString productNo, productName;
};

// Where the list looks codes up; failures throw (db::DbError), so a code
// is never taken unchecked.
class CodeLookup {
public:
    virtual ~CodeLookup() = default;
    // The registered code, or nothing when it is not registered.
    virtual std::optional<CodeInfo> find(const QString& code) = 0;
    // Why no list takes registered CODE (a code retired by a replacement:
    // its product carries another now); empty when it may be taken.
    virtual QString refusal(const QString& /*code*/) { return {}; }
    // Packing only: whether the code is on the packing list already.
    virtual bool inPackingList(const QString& code) = 0;
};

// The lookup over tabCrtCode and tabProduct; the packing list is the
// caller's (none by default).
class DbCodeLookup : public CodeLookup {
public:
    explicit DbCodeLookup(db::Database& db, QStringList packingList = {})
        : db_(db), packing_(std::move(packingList)) {}
    std::optional<CodeInfo> find(const QString& code) override;
    QString refusal(const QString& code) override;
    bool inPackingList(const QString& code) override { return packing_.contains(code); }

private:
    db::Database& db_;
    QStringList packing_;
};

namespace scan_text {
inline const QString errorCaption = QStringLiteral("错误！");
inline const QString notGenerated = QStringLiteral("没有生成此条码");
inline const QString packedAlready = QStringLiteral("该产品已被扫描过了");
inline const QString notWhole = QStringLiteral("包装的不是整机");
inline const QString wholeInWhole = QStringLiteral("整机不能包含整机！");
// A lookup that failed: what was not done and what to do next; the
// server's one-line reason follows (the whole text goes to the trace).
inline const QString lookupFailed =
    QStringLiteral("条码查询没有完成，该条码没有加入列表。原因排除后请重新扫描该条码。");
inline const QString relookupFailed =
    QStringLiteral("条码查询没有完成，该条码已从列表中移出。原因排除后请重新扫描该条码。");
}  // namespace scan_text

// Who opened the list: the assembly station, the packing window or the
// office assembly window.
enum class ScanMode { Station = 1, Packing = 2, Assembly = 3 };

class ScanList {
public:
    struct Outcome {
        enum class Kind {
            Nothing,  // empty text
            Exit,     // "Exit": close, result empty
            Save,     // "Save": close, result "Save"
            Clear,    // "Clear": close, result "Clear"
            Added,
            Dropped,  // listed already, or without a product: silently
            Refused,  // `message` says why (caption "错误！")
            Packed,   // packing: on the packing list already; `message` says so, the box keeps the text
        };
        Kind kind = Kind::Nothing;
        QString message;
    };

    explicit ScanList(ScanMode mode) : mode_(mode) {}

    ScanMode mode() const { return mode_; }
    // Scans TEXT (trimmed) through LOOKUP.
    Outcome scan(CodeLookup& lookup, const QString& text);
    // The scan box's first button: a listed code leaves the list and is
    // scanned again (so it moves to the end); any other code is scanned.
    Outcome rescan(CodeLookup& lookup, const QString& text);
    // The opener's present codes, each with its product through LOOKUP
    // (empty when it has none): the list as the dialog opens on it.
    void load(CodeLookup& lookup, const QStringList& codes);
    // Removes CODE; false when it is not listed.
    bool remove(const QString& code);
    // Removes every listed code of CODES.
    void removeAll(const QStringList& codes);
    void clear() { items_.clear(); }

    const QList<CodeRec>& items() const { return items_; }
    QStringList codes() const;
    bool contains(const QString& code) const;
    bool isEmpty() const { return items_.isEmpty(); }

private:
    ScanMode mode_;
    QList<CodeRec> items_;
};

}  // namespace mes::assembly
