#include "dialog_buttons.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace mes {

DialogButtons layOutWithButtons(QDialog* dialog, QLayout* content, const QString& okText,
                                std::function<void()> onOk, const QString& closeText) {
    auto* ok = new QPushButton(okText, dialog);
    auto* close = new QPushButton(closeText, dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, [onOk = std::move(onOk)] { onOk(); });
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* lay = new QVBoxLayout(dialog);
    lay->addLayout(content);
    lay->addLayout(buttons);
    return {ok, close};
}

namespace {

// Eats an Enter that a box of the dialog passed on to the dialog, which
// would press its default button (a button box makes its first OK button
// the default whenever it is shown).
class EnterKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void keepEnterFromButtons(QDialog* dialog) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        b->setDefault(false);
        b->setAutoDefault(false);
    }
    dialog->installEventFilter(new EnterKeeper(dialog));
}

}  // namespace mes
