// Makes the planning windows known to the main window, so their menu items
// and tool-bar buttons come alive: 生产流水线定义, 初始设定, 生产排产 and the
// other scheduling lists, 生产排班, 产品工艺文件定义, 停用的工艺文件.
#pragma once

namespace mes::production {

void registerPlanningWindows();

}  // namespace mes::production
