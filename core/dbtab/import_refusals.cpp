/*
 * Shortens refused cells and rows for a message: quotedCell bounds one quoted value, refusalLines
 * bounds the whole list, and both cut text the same way.
 */
#include "import_refusals.h"

namespace mes::dbtab {

namespace {

QString cut(const QString& text, qsizetype chars) {
    if (text.size() <= chars) return text;
    return text.left(chars) + QStringLiteral("…（共 %1 个字符）").arg(text.size());
}

}  // namespace

QString quotedCell(const QString& text) { return cut(text, kQuotedCellChars); }

QString refusalLines(const QStringList& refused) {
    QStringList lines;
    for (qsizetype i = 0; i < refused.size() && i < kListedRefusals; ++i) {
        // A database's text may quote a value too: one line each, bounded.
        QString line = refused.at(i);
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << cut(line, kRefusalLineChars);
    }
    // With 23 refused rows, 20 are listed and one last line reports the other 3.
    if (refused.size() > kListedRefusals)
        lines << QStringLiteral("……另有 %1 行未导入").arg(refused.size() - kListedRefusals);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace mes::dbtab
