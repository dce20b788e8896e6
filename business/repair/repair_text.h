// The messages of the repair windows and rules, as the system shows them.
#pragma once

#include "dialogs.h"

#include <QString>

namespace mes::repair::text {
// Keeps fixed Chinese strings as inline constants, so the source files that include this header
// share one object per string. Most are complete messages to show; a few are bare words or codes,
// such as the repair routing or the two handling types, and are used as values rather than
// sentences.
inline const QString caption = kSystemCaption;
inline const QString badScan = QStringLiteral("条码输入错误!");
inline const QString notOnLine = QStringLiteral("该产品未进入生产线!");
// Ends in "should be", so it reads as a full message only with a name appended after it.
inline const QString notForRepair = QStringLiteral("该产品本次工位不是维修，应为");
inline const QString badBarcode = QStringLiteral("条码不正确！!");
inline const QString nothingToSave = QStringLiteral("单据无明细且无备注，不需要保存!");
inline const QString emptyBillNo = QStringLiteral("单号不能为空!");
inline const QString billNoTaken = QStringLiteral("已有相同的单号存在,请输入新的单号!");
inline const QString billNoExists = QStringLiteral("此单号已存在！");
inline const QString saved = QStringLiteral("数据保存完毕!");
inline const QString remarkEmpty = QStringLiteral("备注不能为空!");
inline const QString scanFirst = QStringLiteral("请先输入条码!");
inline const QString askScrap = QStringLiteral("确实要报废该产品吗?");
inline const QString scrapped = QStringLiteral("该产品已报废!");
inline const QString referenced = QStringLiteral("此维修通知单已被引用过，不可删除！");
inline const QString noSuchMan = QStringLiteral("没有此人员，请重新扫描");
inline const QString askChanged = QStringLiteral("维修后处理单发生变化，是否保存？");
// Same word as typeRepair but a separate constant, so changing one leaves the other as it was.
inline const QString repairToWork = QStringLiteral("维修");
inline const QString repairRouting = QStringLiteral("WX00001");
inline const QString workshop = QStringLiteral("生产车间");
inline const QString typeRepair = QStringLiteral("维修");
inline const QString typeScrap = QStringLiteral("报废");
inline const QString scrapToWork = QStringLiteral("无");
// Differs from nothingToSave only by the missing comma; a change of wording has to be made in
// both.
inline const QString nothingToSaveAfterSales = QStringLiteral("单据无明细且无备注不需要保存!");
inline const QString notOnReceipt = QStringLiteral("条码不存在请重新输入");
inline const QString scanNotOnReceipt = QStringLiteral("条码输入错误！通知单中没有此条码!");
inline const QString noRight = QStringLiteral("您无此权限！");
}  // namespace mes::repair::text
