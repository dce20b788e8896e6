#include "dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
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

}  // namespace mes
