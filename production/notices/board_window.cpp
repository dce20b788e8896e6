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
    Label1 = new QLabel(QStringLiteral("信息提示"), panel);
    Label1->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    col->addWidget(Label1);
    BoardMemo = new QPlainTextEdit(panel);
    BoardMemo->setReadOnly(true);
    col->addWidget(BoardMemo, 1);
    auto* row = new QHBoxLayout;
    btnPrevious = new QPushButton(QStringLiteral("<"), panel);
    btnPrevious->setToolTip(QStringLiteral("前一条"));
    btnNext = new QPushButton(QStringLiteral(">"), panel);
    btnNext->setToolTip(QStringLiteral("后一条"));
    sbtnOk = new BlinkButton(QStringLiteral("有消息"), panel);
    sbtnOk->setEnabled(false);
    btnHide = new QPushButton(QStringLiteral("隐藏"), panel);
    row->addWidget(btnPrevious);
    row->addWidget(btnNext);
    row->addStretch(1);
    row->addWidget(sbtnOk);
    row->addWidget(btnHide);
    col->addLayout(row);

    pollTimer = new QTimer(this);
    pollTimer->setInterval(30000);
    Activetime = new QTimer(this);
    Activetime->setInterval(500);
    connect(pollTimer, &QTimer::timeout, this, [this] { poll(); });
    connect(Activetime, &QTimer::timeout, this, [this] { blink(); });
    connect(sbtnOk, &QPushButton::clicked, this, [this] { acknowledge(); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { prevClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(btnHide, &QPushButton::clicked, this, [this] { hide(); });

    runAction(this, QStringLiteral("读取公告失败"), [&] {
        const qint64 mark = store_.mark(host_);
        const std::optional<Notice> marked = mark > 0 ? store_.notice(mark) : std::nullopt;
        logic_ = BoardLogic(mark, marked ? marked->sendDate : QString());
        const std::optional<Notice> newest = store_.newest();
        if (logic_.poll(newest ? newest->id : 0, newest ? newest->sendDate : QString())) {
            showNew();
            return;
        }
        if (const auto n = store_.notice(logic_.known())) BoardMemo->setPlainText(noticeText(*n, QStringLiteral("  ")));
        loadList();
    });
    pollTimer->start();
}

bool Tfrmboard::blinking() const { return Activetime->isActive(); }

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
    BoardMemo->setPlainText(noticeText(*n, QStringLiteral("  ")));
    lit_ = true;
    unread_ = true;
    sbtnOk->setText(QStringLiteral("有消息"));
    sbtnOk->setEnabled(true);
    static_cast<BlinkButton*>(sbtnOk)->setBlink(true, lit_);
    loadList();
    show();
    raise();
    Activetime->start();  // showEvent starts it too; a board already shown gets no showEvent
}

void Tfrmboard::blink() {
    // The button stays clickable in both phases; only its look blinks, and
    // the tone is started, never waited for.
    lit_ = !lit_;
    static_cast<BlinkButton*>(sbtnOk)->setBlink(true, lit_);
    if (!lit_ && sound_) sound_();
}

void Tfrmboard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (unread_) Activetime->start();
}

void Tfrmboard::hideEvent(QHideEvent* event) {
    // Nobody sees a hidden board blink: no ticks, no tones until it shows.
    Activetime->stop();
    QDialog::hideEvent(event);
}

void Tfrmboard::acknowledge() {
    if (!unread_) return;
    runAction(this, QStringLiteral("写入接收记录失败"), [&] { store_.acknowledge(host_, logic_.known()); });
    unread_ = false;
    Activetime->stop();
    lit_ = true;
    static_cast<BlinkButton*>(sbtnOk)->setBlink(false, lit_);
    sbtnOk->setText(QStringLiteral("已接收"));
    sbtnOk->setEnabled(false);
}

void Tfrmboard::loadList() {
    list_ = store_.all();
    browser_.reset(static_cast<int>(list_.size()));
    btnPrevious->setEnabled(true);
    btnNext->setEnabled(true);
}

void Tfrmboard::showBrowsed() { showBrowsedNotice(browser_, list_, btnPrevious, btnNext, BoardMemo); }

void Tfrmboard::prevClick() {
    browser_.prev();
    showBrowsed();
}

void Tfrmboard::nextClick() {
    browser_.next();
    showBrowsed();
}

}  // namespace mes::notices
