/*
 * Shows lines and stations in two tables, lets one row of each be ticked, and hands the ticked ids
 * to rewriteStationFile. The constructor builds the tables and then calls fill, which reads both
 * lists and ticks the rows whose ids stand in the file. From then on the tick state lives in two
 * TickLists: showTicks copies it into column 0 after a click, and confirm reads it from there, not
 * from the cells. Table row, tick index and id index must stay equal.
 */
#include "station_setup_dialog.h"

#include "action.h"
#include "dialogs.h"
#include "line_store.h"
#include "station_file.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mes::production {

namespace {

QTableWidget* makeTable(QWidget* parent, const QStringList& headers) {
    auto* t = new QTableWidget(parent);
    t->setColumnCount(int(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setColumnHidden(1, true);
    t->setColumnWidth(0, 60);
    return t;
}
}  // namespace

// A value that is not a whole number from 0 to 4 comes back as its own text: 3 gives 生产维修, 7 gives
// "7", and a null gives an empty text.
QString stationClassWord(const QVariant& wholeNo) {
    static const QStringList words{QStringLiteral("生产装配"), QStringLiteral("生产检验"), QStringLiteral("生产维护"),
                                   QStringLiteral("生产维修"), QStringLiteral("生产完成")};
    bool ok = false;
    const int n = wholeNo.toString().toInt(&ok);
    if (ok && n >= 0 && n < words.size()) return words[n];
    return wholeNo.toString();
}

TfrminiSet::TfrminiSet(WindowContext ctx, QString path, QWidget* parent)
    : QDialog(parent), ctx_(std::move(ctx)), path_(std::move(path)) {
    setWindowTitle(QStringLiteral("初始设定"));
    lines_ = makeTable(this, {QStringLiteral("选择"), QStringLiteral("ID"), QStringLiteral("流水线编号"),
                              QStringLiteral("流水线名称"), QStringLiteral("流水线描述"), QStringLiteral("负责人")});
    stations_ = makeTable(this, {QStringLiteral("选择"), QStringLiteral("Id"), QStringLiteral("工位名称"),
                                 QStringLiteral("工序分类"), QStringLiteral("工位描述")});
    connect(lines_, &QTableWidget::cellClicked, this, [this](int r, int) { clickLine(r); });
    connect(stations_, &QTableWidget::cellClicked, this, [this](int r, int) { clickStation(r); });
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &TfrminiSet::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lines_);
    lay->addWidget(stations_);
    lay->addLayout(buttons);
    resize(640, 480);
    fill();
}

// Runs once, from the constructor: ids are appended without clearing, so a second run would leave
// the old ids in front of the new ones.
void TfrminiSet::fill() {
    const StationFile ids = readStationFile(path_);
    auto put = [](QTableWidget* t, int r, int c, const QString& s) { t->setItem(r, c, new QTableWidgetItem(s)); };
    runAction(this, QStringLiteral("数据读取失败！"), [&] {
        const db::ResultSet ls = setupLines(*ctx_.db);
        lines_->setRowCount(ls.size());
        // Must come before the loop: with the size still 0, tick would mark nothing.
        lineTicks_.resize(ls.size());
        for (int r = 0; r < ls.size(); ++r) {
            lineIds_ << ls.text(r, 0);
            put(lines_, r, 1, ls.text(r, 0));
            put(lines_, r, 2, ls.text(r, 1));
            put(lines_, r, 3, ls.text(r, 2));
            put(lines_, r, 4, ls.text(r, 3));
            put(lines_, r, 5, QString());
            // An id that is not in the list leaves no row ticked. Should two rows match, the later
            // one wins, since tick clears the rest.
            if (ls.text(r, 0) == ids.lineText) lineTicks_.tick(r);
        }
        const db::ResultSet ss = setupStations(*ctx_.db);
        stations_->setRowCount(ss.size());
        stationTicks_.resize(ss.size());
        for (int r = 0; r < ss.size(); ++r) {
            stationIds_ << ss.text(r, 0);
            put(stations_, r, 1, ss.text(r, 0));
            put(stations_, r, 2, ss.text(r, 1));
            put(stations_, r, 3, stationClassWord(ss.value(r, 2)));
            put(stations_, r, 4, ss.text(r, 3));
            if (ss.text(r, 0) == ids.stationId) stationTicks_.tick(r);
        }
    });
    showTicks();
}

// setItem deletes the cell item it replaces, so repeated calls do not pile up items.
void TfrminiSet::showTicks() {
    for (int r = 0; r < lines_->rowCount(); ++r)
        lines_->setItem(r, 0, new QTableWidgetItem(lineTicks_.isTicked(r) ? QStringLiteral("1") : QStringLiteral("0")));
    for (int r = 0; r < stations_->rowCount(); ++r)
        stations_->setItem(r, 0,
                           new QTableWidgetItem(stationTicks_.isTicked(r) ? QStringLiteral("1") : QStringLiteral("0")));
}

void TfrminiSet::clickLine(int row) {
    lineTicks_.click(row);
    showTicks();
}

void TfrminiSet::clickStation(int row) {
    stationTicks_.click(row);
    showTicks();
}

void TfrminiSet::confirm() {
    // firstTicked gives -1 when nothing is ticked, and an empty text is then passed on for that
    // id.
    const int l = lineTicks_.firstTicked(), s = stationTicks_.firstTicked();
    const QString line = l >= 0 ? lineIds_[l] : QString();
    const QString station = s >= 0 ? stationIds_[s] : QString();
    // Only Written closes the dialog; the other results leave it open with the ticks kept, so
    // confirm can be tried again.
    switch (rewriteStationFile(path_, line, station)) {
    case StationFileResult::Written:
        accept();
        return;
    case StationFileResult::Missing:
        Dialogs::critical(this, QStringLiteral("错误"), QStringLiteral("配置文件inifile.txt不存在！"));
        return;
    case StationFileResult::Failed:
        Dialogs::critical(this, QStringLiteral("错误"), QStringLiteral("配置文件inifile.txt无法写入！"));
        return;
    }
}

}  // namespace mes::production
