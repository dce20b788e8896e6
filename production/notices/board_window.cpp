#include "board_window.h"

#include "action.h"
#include "board_picture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QVBoxLayout>

namespace mes::notices {
namespace {

// The "有消息" button. While it blinks it paints its text red and bold (lit)
// or gray (dim) with one of two palettes made once from its own: the
// widget's palette, font and style sheet never change, and the style's
// cached button pictures (keyed by the palette) stay two.
class BlinkButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    // ON: blink with LIT; off: the plain button.
    void setBlink(bool on, bool lit) {
        if (on == blink_ && lit == lit_) return;
        blink_ = on;
        lit_ = lit;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        if (blink_) {
            makePalettes();
            option.palette = lit_ ? litPalette_ : dimPalette_;
            if (lit_) {
                p.setFont(boldFont_);
                option.fontMetrics = QFontMetrics(boldFont_);
            }
        }
        p.drawControl(QStyle::CE_PushButton, option);
    }

private:
    // Made again only when the button's own palette changed (the
    // application's palette or style), never per tick.
    void makePalettes() {
        if (made_ && paletteKey_ == palette().cacheKey() && madeFor_ == font()) return;
        made_ = true;
        paletteKey_ = palette().cacheKey();
        madeFor_ = font();
        litPalette_ = palette();
        dimPalette_ = palette();
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            litPalette_.setColor(g, QPalette::ButtonText, Qt::red);
            dimPalette_.setColor(g, QPalette::ButtonText, Qt::gray);
        }
        boldFont_ = font();
        boldFont_.setBold(true);
    }

    bool blink_ = false;
    bool lit_ = true;
    bool made_ = false;
    qint64 paletteKey_ = 0;
    QFont madeFor_;
    QFont boldFont_;
    QPalette litPalette_;
    QPalette dimPalette_;
};

}  // namespace

Tfrmboard::Tfrmboard(db::Database& db, const QString& home, const QString& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), store_(db), host_(host) {
    setWindowTitle(QStringLiteral("公告牌"));
    resize(480, 320);
    sound_ = [] { QApplication::beep(); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new PicturePanel(boardPicture(home), this);
    outer->addWidget(panel);
    auto* col = new QVBoxLayout(panel);
    titleLabel = new QLabel(QStringLiteral("信息提示"), panel);
    titleLabel->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    col->addWidget(titleLabel);
    noticeMemo = new QPlainTextEdit(panel);
    noticeMemo->setReadOnly(true);
    col->addWidget(noticeMemo, 1);
    auto* row = new QHBoxLayout;
    browsing_ = new NoticeBrowsing(noticeMemo, panel);
    previousButton = browsing_->previousButton();
    nextButton = browsing_->nextButton();
    messageButton = new BlinkButton(QStringLiteral("有消息"), panel);
    messageButton->setEnabled(false);
    hideButton = new QPushButton(QStringLiteral("隐藏"), panel);
    row->addWidget(previousButton);
    row->addWidget(nextButton);
    row->addStretch(1);
    row->addWidget(messageButton);
    row->addWidget(hideButton);
    col->addLayout(row);

    pollTimer = new QTimer(this);
    pollTimer->setInterval(30000);
    blinkTimer = new QTimer(this);
    blinkTimer->setInterval(500);
    connect(pollTimer, &QTimer::timeout, this, [this] { poll(); });
    connect(blinkTimer, &QTimer::timeout, this, [this] { blink(); });
    connect(messageButton, &QPushButton::clicked, this, [this] { acknowledge(); });
    connect(hideButton, &QPushButton::clicked, this, [this] { hide(); });

    runAction(this, QStringLiteral("读取公告失败"), [&] {
        const qint64 mark = store_.mark(host_);
        const std::optional<Notice> marked = mark > 0 ? store_.notice(mark) : std::nullopt;
        logic_ = BoardLogic(mark, marked ? marked->sendDate : QString());
        const std::optional<Notice> newest = store_.newest();
        if (logic_.poll(newest ? newest->id : 0, newest ? newest->sendDate : QString())) {
            showNew();
            return;
        }
        if (const auto n = store_.notice(logic_.known()))
            noticeMemo->setPlainText(noticeText(*n, QStringLiteral("  ")));
        loadList();
    });
    pollTimer->start();
}

bool Tfrmboard::blinking() const { return blinkTimer->isActive(); }

void Tfrmboard::poll() {
    try {
        const std::optional<Notice> newest = store_.newest();
        if (logic_.poll(newest ? newest->id : 0, newest ? newest->sendDate : QString())) showNew();
        pollFailed_ = false;
    } catch (...) {
        if (!pollFailed_) reportActionError(this, {QStringLiteral("公告查询失败")}, std::current_exception());
        pollFailed_ = true;
    }
}

void Tfrmboard::showNew() {
    const std::optional<Notice> n = store_.notice(logic_.known());
    if (!n) return;
    noticeMemo->setPlainText(noticeText(*n, QStringLiteral("  ")));
    lit_ = true;
    unread_ = true;
    messageButton->setText(QStringLiteral("有消息"));
    messageButton->setEnabled(true);
    static_cast<BlinkButton*>(messageButton)->setBlink(true, lit_);
    loadList();
    show();
    raise();
    blinkTimer->start();  // showEvent starts it too; a board already shown gets no showEvent
}

void Tfrmboard::blink() {
    // The button stays clickable in both phases; only its look blinks, and
    // the tone is started, never waited for.
    lit_ = !lit_;
    static_cast<BlinkButton*>(messageButton)->setBlink(true, lit_);
    if (!lit_ && sound_) sound_();
}

void Tfrmboard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (unread_) blinkTimer->start();
}

void Tfrmboard::hideEvent(QHideEvent* event) {
    // Nobody sees a hidden board blink: no ticks, no tones until it shows.
    blinkTimer->stop();
    QDialog::hideEvent(event);
}

void Tfrmboard::acknowledge() {
    if (!unread_) return;
    runAction(this, QStringLiteral("写入接收记录失败"), [&] { store_.acknowledge(host_, logic_.known()); });
    unread_ = false;
    blinkTimer->stop();
    lit_ = true;
    static_cast<BlinkButton*>(messageButton)->setBlink(false, lit_);
    messageButton->setText(QStringLiteral("已接收"));
    messageButton->setEnabled(false);
}

void Tfrmboard::loadList() { browsing_->setList(store_.all()); }

}  // namespace mes::notices
