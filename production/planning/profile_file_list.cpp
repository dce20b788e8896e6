/*
 * Puts a file result into a grid panel and sets its columns up by name, applying the specs last,
 * once they are filled in.
 */
#include "profile_file_list.h"

#include "grid_model.h"
#include "grid_panel.h"

namespace mes::production {

void showFileList(grid::GridPanel& panel, const db::ResultSet& files) {
    panel.setResult(files);
    const grid::GridModel& m = *panel.model();
    // A result without one of these columns is accepted: columnOf gives -1 and the column is
    // skipped.
    for (const char* hidden : {"ID", "AuditFlag"})
        if (const int c = m.columnOf(QString::fromLatin1(hidden)); c >= 0) panel.spec(c).hidden = true;
    if (const int c = m.columnOf(QStringLiteral("商品编号")); c >= 0) {
        panel.spec(c).footer = grid::Footer::count(QStringLiteral("记录为: #"));
        panel.spec(c).width = 150;
    }
    if (const int c = m.columnOf(QStringLiteral("商品名称")); c >= 0) panel.spec(c).width = 200;
    panel.applySpecs();
}

int auditColumn(const grid::GridPanel& panel) { return panel.model()->columnOf(QStringLiteral("AuditFlag")); }

}  // namespace mes::production
