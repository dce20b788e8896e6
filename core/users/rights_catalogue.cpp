#include "rights_catalogue.h"

#include "command_table.h"

#include <QSet>

namespace mes {
namespace {

struct Row {
    const char* caption;
    const char* number;
    bool rare;
};
struct Page {
    const char* name;
    std::initializer_list<Row> rows;
};

// The boxes page by page, as users have always found them. "rare" marks the
// boxes of commands that stand in no shown menu; they are shown all the same,
// so every right can be granted.
const Page kPages[] = {
    {"系统",
     {{"数据备份", "102", false}, {"数据恢复", "103", false}, {"创建任务数据库", "104", false},
      {"ERP接口", "10009", true}, {"发布公告", "107", false}, {"查看公告", "108", false},
      {"用户管理", "100", false}, {"修改密码", "106", false}, {"LED输出", "10010", true},
      {"初始设定", "101", false}}},
    {"基础设置",
     {{"供应商类型定义", "2121", true}, {"入库类型定义", "2122", true}, {"出库类型定义", "2123", true},
      {"生产方式", "2124", true}, {"物料类别", "2125", true}, {"采购类别", "2126", true},
      {"销售类别", "2127", true}, {"车间人事管理", "201", false}, {"商品资料表", "202", false},
      {"供应商资料表", "204", false}, {"客户资料表", "203", false}, {"不合格品描述定义", "205", false},
      {"不合格品处理意见定义", "206", false}, {"维修工位定义", "207", true}, {"不合格项定义", "208", true},
      {"焊接缺陷工位定义", "209", false}, {"焊接缺陷工艺定义", "210", false}, {"焊接责任归属定义", "211", false}}},
    {"工艺定义",
     {{"生产流水线定义", "301", false}, {"生产工位定义", "302", false}, {"工位功能参数定义", "303", false},
      {"生产工艺路线定义", "305", false}, {"产品工艺文件定义", "304", false}, {"工艺文件审核", "307", false},
      {"工艺文件归档", "3320", true}, {"停用的工艺文件", "308", false}}},
    {"生产管理",
     {{"生产排产", "401", false}, {"生产排班", "402", false}, {"生产排班一览表", "409", false},
      {"生产上料", "403", false}, {"生产退料", "404", false}, {"生产上料一览表", "410", false},
      {"车间库存明细", "4310", true}, {"工位物料库存表", "412", false}, {"打印条码", "405", false},
      {"登记条码", "406", false}, {"批次物料一览表", "411", false}, {"重打条码", "407", false}}},
    {"质量管理",
     {{"售后维修入库单", "508", false}, {"售后维修出库单", "510", false}, {"售后维修记录单", "509", false},
      {"售后维修记录单流水", "512", false}, {"售后维修通入库单流水", "511", false},
      {"售后维修出库单流水", "513", false}, {"维修库库存一览表", "514", false}, {"维修月统计", "5330", true},
      {"不合格品单", "501", false}, {"增加子条码", "502", false}, {"成品条码替换", "503", false},
      {"非成品条码替换", "504", false}, {"非成品条码替换一览表", "506", false},
      {"成品条码替换一览表", "505", false}, {"生产维修记录", "507", false}, {"生产维修记录一览表", "515", false}}},
    {"ERP接口",
     {{"采购入库单", "604", false}, {"销售出库单", "605", false}, {"采购入库单明细表", "606", false},
      {"销售出库单明细表", "607", false}, {"更新商品资料", "601", false}, {"更新往来单位资料", "602", false},
      {"更新全部基础资料", "603", false}}},
    {"业务查询",
     {{"生产状态查询", "703", true}, {"随工单查询", "702", false}, {"在制品查询", "701", false},
      {"包装入库明细", "7210", true}, {"随工单流水", "704", false}, {"随工单一览表", "706", false},
      {"生产工位汇总", "705", false}, {"成品条码替换汇总", "7310", true}, {"非成品条码替换汇总", "7320", true},
      {"入库产品一览表", "707", false}}},
    {"质量分析",
     {{"产品销售追溯", "801", false}, {"产品质量追溯", "802", false}, {"一次合格率统计", "804", false},
      {"开箱合格率统计", "803", false}, {"开箱合格率统计", "8220", true}, {"整机检验统计", "8310", true},
      {"过程检合格率统计(整机)", "8320", true}, {"过程检合格率统计(组件)", "8330", true},
      {"初调合格率统计", "8340", true}, {"老化合格率统计", "8350", true}, {"客户返修机维修情况", "8360", true},
      {"不合格品单汇总", "805", false}, {"产品缺陷分析", "807", false}, {"设备产能分析", "8430", true},
      {"人员绩效分析", "8440", true}, {"物料损耗分析", "8450", true}, {"返修机统计表", "806", false}}},
    {"特殊权限", {{"通讯设置(客户端)", "10001", false}}},
};

const char kOtherPage[] = "其他权限";

// Rights that windows test and no command carries.
const Row kWindowRights[] = {{"维修单据审核", "11001", false},
                             {"采购入库新增明细", "100001", false},
                             {"采购入库单审核", "100002", false},
                             {"采购入库单销审", "100003", false}};

// A command caption without its number and dots: "ERP接口", "LED输出".
QString plainCaption(QString caption) {
    const int bracket = caption.indexOf(QLatin1Char('['));
    if (bracket > 0) caption.truncate(bracket);
    while (caption.endsWith(QLatin1Char('.'))) caption.chop(1);
    return caption.trimmed();
}

QList<RightBox> buildBoxes() {
    QList<RightBox> out;
    QSet<QString> numbers;
    for (const Page& p : kPages)
        for (const Row& r : p.rows) {
            out.push_back({QString::fromUtf8(p.name), QString::fromUtf8(r.caption), QString::fromLatin1(r.number), r.rare});
            numbers.insert(out.back().number);
        }
    const QString other = QString::fromUtf8(kOtherPage);
    for (const Command& c : CommandTable::standard().commands()) {
        const QString no = c.rightNo;
        if (no.isEmpty() || numbers.contains(no)) continue;
        numbers.insert(no);
        out.push_back({other, plainCaption(c.caption), no, c.placement != Placement::Shown});
    }
    for (const Row& r : kWindowRights) {
        const QString no = QString::fromLatin1(r.number);
        if (numbers.contains(no)) continue;
        numbers.insert(no);
        out.push_back({other, QString::fromUtf8(r.caption), no, r.rare});
    }
    return out;
}

}  // namespace

const QList<RightBox>& rightBoxes() {
    static const QList<RightBox> boxes = buildBoxes();
    return boxes;
}

QStringList rightPages() {
    QStringList pages;
    for (const RightBox& b : rightBoxes())
        if (!pages.contains(b.page)) pages.push_back(b.page);
    return pages;
}

QString firstRightPage() { return QStringLiteral("特殊权限"); }

QStringList rightNumbers(const QString& rightsText) {
    QStringList pieces = rightsText.split(QLatin1Char(','));
    pieces.removeLast();  // what follows the last comma is no right
    QStringList out;
    for (const QString& p : pieces) {
        const QString n = p.trimmed();
        if (!n.isEmpty()) out.push_back(n);
    }
    return out;
}

QString buildRightsText(const QStringList& checked, const QString& oldText) {
    QSet<QString> known;
    for (const RightBox& b : rightBoxes()) known.insert(b.number);
    QString out = QStringLiteral("");  // never NULL: Qx is NOT NULL
    QSet<QString> written;
    for (const RightBox& b : rightBoxes())
        if (checked.contains(b.number) && !written.contains(b.number)) {
            out += b.number + QLatin1Char(',');
            written.insert(b.number);
        }
    for (const QString& n : rightNumbers(oldText))
        if (!known.contains(n) && !written.contains(n)) {
            out += n + QLatin1Char(',');
            written.insert(n);
        }
    return out;
}

QString buildIdList(const QList<qint64>& ids) {
    QString out = QStringLiteral("");
    for (qint64 id : ids) out += QString::number(id) + QLatin1Char(',');
    return out;
}

QList<qint64> idListNumbers(const QString& text) {
    QList<qint64> out;
    for (const QString& n : rightNumbers(text)) {
        bool ok = false;
        const qint64 id = n.toLongLong(&ok);
        if (ok) out.push_back(id);
    }
    return out;
}

}  // namespace mes
