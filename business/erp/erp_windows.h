// The ERP link's place in the office program: the test window "Oracle测试"
// and the menu's ERP import (601 goods, 602 partners, 603 both).
#pragma once

#include "database.h"

#include <QString>

class QWidget;

namespace mes {
class SqlTrace;
}

namespace mes::erp {

// Connects with the ERP settings of CONFIGFILE, imports KIND (0 goods,
// 1 partners, 3 both; another kind imports nothing) into DB with a progress
// window for each, and disconnects. A failed connection or ERP query is
// shown and gives false; refused rows are shown with their names.
bool UpdateBaseData(QWidget* parent, db::Database& db, SqlTrace* trace, const QString& configFile, int kind);

void registerErpWindows();

}  // namespace mes::erp
