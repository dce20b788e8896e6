// Runs an action of a window and shows any error it throws: no exception
// ever leaves a Qt slot.
#pragma once

#include "dialogs.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace mes {

// Runs FN; an exception is shown in a message box (caption "系统提示").
// Returns false when FN threw.
template <class Fn>
bool guarded(QWidget* parent, Fn&& fn) {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const std::exception& e) {
        Dialogs::critical(parent, QStringLiteral("系统提示"), QString::fromUtf8(e.what()));
    } catch (...) {
        Dialogs::critical(parent, QStringLiteral("系统提示"), QStringLiteral("未知错误"));
    }
    return false;
}

}  // namespace mes
