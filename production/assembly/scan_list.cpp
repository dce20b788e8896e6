/*
 * Decides which scanned codes enter a list and in which order they stand. scan() tests the text
 * step by step and returns an outcome for the dialog to act on; the list grows only when every
 * test has passed. The lookup is passed in on each call, so the rules here do not depend on where
 * codes are stored. An exception from it leaves before anything is added.
 */
#include "scan_list.h"

#include "retired_codes.h"
#include "sql.h"

namespace mes::assembly {

// The left join still gives a row for a code whose product is missing, which keeps it apart from
// an unregistered code, where the result is empty.
std::optional<CodeInfo> DbCodeLookup::find(const QString& code) {
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT c.iflag, p.ID, p.ProductNO, p.ProductName FROM tabCrtCode c "
                            "LEFT JOIN tabProduct p ON p.ID = c.DuctID WHERE c.TmpCode = :c"),
        {{":c", code}});
    if (r.isEmpty()) return std::nullopt;
    return CodeInfo{static_cast<int>(r.integer(0, 0)), static_cast<int>(r.integer(0, 1)), r.text(0, 2), r.text(0, 3)};
}

QString DbCodeLookup::refusal(const QString& code) { return db::retiredCodeRefusal(db_, code); }

// The order of the tests decides the answer: command words are caught before the lookup, and a
// refusal comes before the check for duplicates.
ScanList::Outcome ScanList::scan(CodeLookup& lookup, const QString& text) {
    using K = Outcome::Kind;
    const QString code = text.trimmed();
    // Packing looks the packing list up before anything else.
    if (mode_ == ScanMode::Packing && !code.isEmpty() && lookup.inPackingList(code))
        return {K::Packed, scan_text::packedAlready};
    if (code.isEmpty()) return {K::Nothing, {}};
    if (code == QLatin1String("Exit")) return {K::Exit, {}};
    if (code == QLatin1String("Save")) return {K::Save, {}};
    if (code == QLatin1String("Clear")) return {K::Clear, {}};
    const std::optional<CodeInfo> info = lookup.find(code);
    if (!info) return {K::Refused, scan_text::notGenerated};
    if (const QString why = lookup.refusal(code); !why.isEmpty()) return {K::Refused, why};
    // With iflag 1, Station refuses the code; with iflag 0, Packing does. Assembly takes both.
    if (mode_ == ScanMode::Packing && info->iflag != 1) return {K::Refused, scan_text::notWhole};
    if (mode_ == ScanMode::Station && info->iflag == 1) return {K::Refused, scan_text::wholeInWhole};
    if (contains(code) || info->productId == 0) return {K::Dropped, {}};
    items_ << CodeRec{code, info->productId, info->productNo, info->productName};
    return {K::Added, {}};
}

ScanList::Outcome ScanList::rescan(CodeLookup& lookup, const QString& text) {
    const QString code = text.trimmed();
    if (code.isEmpty()) return {};
    // The code must leave first, or scan() would drop it as a duplicate. If the lookup then
    // throws, it stays removed.
    remove(code);
    return scan(lookup, code);
}

// Replaces the list without the tests of scan(): an unregistered code is kept, with product id 0
// and empty texts.
void ScanList::load(CodeLookup& lookup, const QStringList& codes) {
    items_.clear();
    for (const QString& code : codes) {
        const CodeInfo info = lookup.find(code).value_or(CodeInfo{});
        items_ << CodeRec{code, info.productId, info.productNo, info.productName};
    }
}

// Returns right after removing the first match, so the loop never goes on with shifted positions.
bool ScanList::remove(const QString& code) {
    for (int i = 0; i < items_.size(); ++i) {
        if (items_[i].barcode == code) {
            items_.removeAt(i);
            return true;
        }
    }
    return false;
}

void ScanList::removeAll(const QStringList& codes) {
    for (const QString& c : codes) remove(c);
}

QStringList ScanList::codes() const {
    QStringList out;
    for (const CodeRec& r : items_) out << r.barcode;
    return out;
}

// Barcodes are compared exactly, including upper and lower case.
bool ScanList::contains(const QString& code) const {
    for (const CodeRec& r : items_)
        if (r.barcode == code) return true;
    return false;
}

}  // namespace mes::assembly
