// TovicMES or Floorpost with one schema step more than the program: a
// column on tabLine, as the next version of the program would add.
#include "schema.h"
#include "sql.h"

#include <QApplication>

// Both programs have a startup.h; the one needed is declared here.
namespace mes {
int runTovicMES(QApplication& app);
namespace station {
int runFloorpost(QApplication& app);
}
}  // namespace mes

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    mes::db::addSchemaStep({mes::db::programSchemaVersion() + 1, QStringLiteral("线别颜色"), [](mes::db::Database& db) {
                                mes::db::exec(db, QStringLiteral("ALTER TABLE tabLine ADD COLUMN LineColor INTEGER NOT NULL DEFAULT 7"));
                            }});
#ifdef MES_NEXT_FLOORPOST
    return mes::station::runFloorpost(app);
#else
    return mes::runTovicMES(app);
#endif
}
