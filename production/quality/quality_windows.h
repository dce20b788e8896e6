// Makes the quality windows known to the main window: 随工单查询,
// 在制品查询, 产品质量追溯, 产品销售追溯, 一次合格率统计, the inspection
// statistics and the report centre's kinds that are built.
#pragma once

namespace mes::quality {

void registerQualityWindows();

}  // namespace mes::quality
