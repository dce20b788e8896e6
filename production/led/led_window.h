// TfrmLED: the LED board dialog of the office program. While it is open it
// keeps the workshop's board showing a greeting and the month's and today's
// figures of one product, page after page, and logs what the board answers.
#pragma once

#include "database.h"
#include "lumacast.h"

#include <QDate>
#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace mes {
class ProductBox;
}

namespace mes::production {

class TfrmLED : public QDialog {
    Q_OBJECT
public:
    // CONTROLLER is the board's network address (a setting); GREETING the
    // greeting page's text. Opens the link and switches the board on.
    TfrmLED(db::Database& db, QString controller, const QString& greeting, QWidget* parent = nullptr);
    ~TfrmLED() override;

    // The day the figures count from; the PC's date unless a test sets it.
    void setClock(std::function<QDate()> clock) { clock_ = std::move(clock); }

    // 建立通讯 and 打开电源.
    void openLink();
    void powerOn();
    // One tick of the page cycle: greeting, month, today in turn.
    void sendNextPage();
    // 发送字符串: the greeting page now; the cycle is left where it is.
    void sendGreeting();
    // 发送 and the refresh timer: the figures again, in automatic mode only.
    void refreshFigures();
    void setAutomatic(bool on);
    void setRefreshMinutes(int minutes);

    static int linkIndex() { return link_; }
    int pageCounter() const { return pages_; }
    const std::array<QLineEdit*, 4>& monthLines() const { return month_; }
    const std::array<QLineEdit*, 4>& todayLines() const { return today_; }
    QLineEdit* dateLine() const { return dateEdit_; }
    QLineEdit* greetingLine() const { return greetingEdit_; }
    ProductBox* productBox() const { return productBox_; }
    QStringList logLines() const;
    QTimer* pageTimer() const { return pageTimer_; }
    QTimer* refreshTimer() const { return refreshTimer_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onNotify(const LedNotify& rec);
    void appendLog(const QString& line);
    void sendFigurePage(bool month);
    void followTheDay();

    db::Database& db_;
    QString controller_;
    std::function<QDate()> clock_;
    QDate shownDay_;  // the day the date line was last set to
    int pages_ = 0;
    // One link per program: kept after the window closes, got back next time.
    static int link_;

    QPlainTextEdit* log_;
    QComboBox* portBox_;
    QLineEdit* dateEdit_;
    QLineEdit* greetingEdit_;
    ProductBox* productBox_;
    QLineEdit* productName_;
    std::array<QLineEdit*, 4> month_{};
    std::array<QLineEdit*, 4> today_{};
    QRadioButton* manual_;
    QRadioButton* automatic_;
    QSpinBox* minutes_;
    QTimer* pageTimer_;
    QTimer* refreshTimer_;
};

// Registers TfrmLED with the main window (menu item LED输出, function 110).
void registerLedWindow();

}  // namespace mes::production
