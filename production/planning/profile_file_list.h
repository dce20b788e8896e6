// The list of process files that the process-file window and the stopped
// files window both show: its columns set up by field name.
#pragma once

#include "result_set.h"

namespace mes::grid {
class GridPanel;
}

namespace mes::production {

// Shows FILES (rows of listFiles) in PANEL: the id and the audit flag
// hidden, the product number counted in the footer.
void showFileList(grid::GridPanel& panel, const db::ResultSet& files);

// The column of the audit flag in PANEL's rows; -1 when there is none.
int auditColumn(const grid::GridPanel& panel);

}  // namespace mes::production
