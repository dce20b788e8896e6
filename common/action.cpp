/*
 * Turns a caught exception into two texts, a short one for the user and a full one for the trace.
 * Both come from rethrowing the exception_ptr and sorting it by type. reportActionError goes
 * through failureText, which traces the error before any box opens, so the trace does not wait for
 * the user.
 */
#include "action.h"

#include "db_error.h"
#include "sql_trace.h"

#include <atomic>

namespace mes {
namespace {

// Not owned: nothing here deletes it, so the trace must stay alive while it is installed. Null
// means no tracing.
std::atomic<SqlTrace*> g_trace{nullptr};

}  // namespace

void setActionTrace(SqlTrace* trace) { g_trace.store(trace); }
SqlTrace* actionTrace() { return g_trace.load(); }

QString actionErrorText(std::exception_ptr error) {
    try {
        // A null pointer throws nothing and falls through to the unknown-error text at the end.
        if (error) std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        // The server's reason in one line; its statement and context lines
        // mean nothing to an operator and go to the trace only.
        const QString text = e.userText();
        return text.isEmpty() ? QString::fromUtf8(e.what()) : text;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("未知错误");
}

QString actionErrorTrace(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        QString line = e.text().isEmpty() ? QString::fromUtf8(e.what()) : e.text();
        if (!e.nativeCode().isEmpty()) line += QStringLiteral(" [%1]").arg(e.nativeCode());
        // simplified() folds line breaks and runs of spaces, so a statement written over several
        // lines stays on one trace line: reason [code] | statement.
        if (!e.sql().isEmpty()) line += QStringLiteral(" | ") + e.sql().simplified();
        return line;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("未知错误");
}

void traceActionError(const QString& message, std::exception_ptr error) {
    if (SqlTrace* trace = actionTrace()) {
        QString line = actionErrorTrace(error);
        if (!message.isEmpty()) line = message + QStringLiteral(": ") + line;
        trace->write(false, line);
    }
}

QString failureText(const QString& message, std::exception_ptr error) {
    const QString detail = actionErrorText(error);
    traceActionError(message, error);
    return message.isEmpty() ? detail : message + QLatin1Char('\n') + detail;
}

void reportActionError(QWidget* parent, const ActionError& how, std::exception_ptr error) {
    const QString text = failureText(how.message, error);
    switch (how.kind) {
    case Dialogs::Kind::Information: Dialogs::information(parent, how.caption, text); break;
    case Dialogs::Kind::Warning: Dialogs::warning(parent, how.caption, text); break;
    default: Dialogs::critical(parent, how.caption, text); break;
    }
}

}  // namespace mes
