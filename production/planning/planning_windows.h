// Makes the planning windows known to the main window, so their menu items
// and tool-bar buttons come alive: 生产流水线定义, 初始设定, 生产排产 and the
// other scheduling lists, 生产排班, 产品工艺文件定义, 停用的工艺文件.
#pragma once

#include "mainwin/window_catalogue.h"
#include "planning_context.h"

namespace mes {
class TfrmMain;
}

namespace mes::production {

// The context of the program's windows over the data module's connection
// and the session, without rights; one without a connection when the
// program has none.
PlanningContext programContext();
// The same for a window of MAIN, with MAIN's rights.
PlanningContext contextOf(TfrmMain& main);

// The factory of a working window W made from its main window's context
// (none when the program has no connection): most windows need no more.
template <class W>
WindowFactory contextWindow() {
    WindowFactory f;
    f.create = [](TfrmMain& main, int) -> QWidget* {
        PlanningContext c = contextOf(main);
        return c.db ? new W(std::move(c)) : nullptr;
    };
    return f;
}

void registerPlanningWindows();

}  // namespace mes::production
