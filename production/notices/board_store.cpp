/*
 * Stores notices in tabBoard and the computers' read marks in tabBoardsub, where Pid holds the id
 * of the notice last acknowledged. BoardLogic and NoticeBrowser work without the database: the
 * first compares the newest notice with the one already known, the second keeps a position and two
 * button flags. A board starts BoardLogic from its mark, feeds it newest() at each poll and hands
 * the known id to acknowledge().
 */
#include "board_store.h"

#include "sql.h"
#include "transaction.h"

#include <QDateTime>

namespace mes::notices {

qint64 BoardStore::newestId() {
    // MAX over an empty table yields NULL, which toLongLong() turns into 0.
    return db::scalar(db_, QStringLiteral("SELECT MAX(Id) FROM tabBoard")).toLongLong();
}

std::optional<Notice> BoardStore::newest() {
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT Id, SendDate, Message FROM tabBoard WHERE Id = (SELECT MAX(Id) FROM tabBoard)"));
    if (r.isEmpty()) return std::nullopt;
    return Notice{r.integer(0, QStringLiteral("Id")), r.text(0, QStringLiteral("SendDate")),
                  r.text(0, QStringLiteral("Message"))};
}

qint64 BoardStore::mark(const QString& host) {
    return db::scalar(db_, QStringLiteral("SELECT MAX(Pid) FROM tabBoardsub WHERE HostName = :h"), {{":h", host}})
        .toLongLong();
}

std::optional<Notice> BoardStore::notice(qint64 id) {
    const db::ResultSet r = db::query(db_, QStringLiteral("SELECT Id, SendDate, Message FROM tabBoard WHERE Id = :id"),
                                      {{":id", id}});
    if (r.isEmpty()) return std::nullopt;
    return Notice{r.integer(0, QStringLiteral("Id")), r.text(0, QStringLiteral("SendDate")),
                  r.text(0, QStringLiteral("Message"))};
}

QList<Notice> BoardStore::all() {
    const db::ResultSet r = db::query(db_, QStringLiteral("SELECT Id, SendDate, Message FROM tabBoard ORDER BY Id"));
    QList<Notice> out;
    for (int i = 0; i < r.size(); ++i)
        out << Notice{r.integer(i, QStringLiteral("Id")), r.text(i, QStringLiteral("SendDate")),
                      r.text(i, QStringLiteral("Message"))};
    return out;
}

Notice BoardStore::publish(const QString& message) {
    // The server's clock dates every notice alike, whatever the PC's says.
    const db::ResultSet r = db::query(
        db_, QStringLiteral("INSERT INTO tabBoard (SendDate, Message) VALUES (") + db_.dialect().serverNow() +
                 QStringLiteral(", :m) RETURNING Id, SendDate"),
        {{":m", message}});
    return Notice{r.integer(0, QStringLiteral("Id")), r.text(0, QStringLiteral("SendDate")), message};
}

void BoardStore::acknowledge(const QString& host, qint64 id) {
    // Each computer writes only its own row, so an update-else-insert in one
    // transaction keeps one mark per computer.
    db::inTransaction(db_, [&] {
        if (db::exec(db_, QStringLiteral("UPDATE tabBoardsub SET Pid = :p WHERE HostName = :h"),
                     {{":p", id}, {":h", host}}) == 0)
            db::exec(db_, QStringLiteral("INSERT INTO tabBoardsub (HostName, Pid) VALUES (:h, :p)"),
                     {{":h", host}, {":p", id}});
    });
}

// A computer has a single mark, so once it acknowledges a later notice it drops out of the list
// for this one. SendDate is when the notice was sent, not when it was read.
QList<Receipt> BoardStore::receipts(qint64 id) {
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT tabBoardsub.HostName, tabBoard.SendDate FROM tabBoardsub INNER JOIN tabBoard "
                            "ON tabBoardsub.Pid = tabBoard.Id WHERE tabBoardsub.Pid = :id ORDER BY tabBoardsub.HostName"),
        {{":id", id}});
    QList<Receipt> out;
    for (int i = 0; i < r.size(); ++i)
        out << Receipt{r.text(i, QStringLiteral("HostName")), r.text(i, QStringLiteral("SendDate"))};
    return out;
}

db::ResultSet BoardStore::recentReceipts(const QDate& today) {
    return db::query(
        db_,
        QStringLiteral("SELECT tabBoard.SendDate AS \"发送时间\", substr(tabBoard.Message, 1, 40) AS \"发送内容\", "
                       "tabBoardsub.HostName AS \"接送主机\" FROM tabBoardsub INNER JOIN tabBoard "
                       "ON tabBoardsub.Pid = tabBoard.Id WHERE tabBoard.SendDate > :d ORDER BY tabBoard.SendDate"),
        {{":d", today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd"))}});
}

// Afterwards mark() gives 0 for every computer until it acknowledges a notice again.
void BoardStore::clearMarks() { db::exec(db_, QStringLiteral("DELETE FROM tabBoardsub")); }

QString noticeText(const Notice& n, const QString& indent) {
    const QDateTime t = QDateTime::fromString(n.sendDate, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // 2024-03-05 08:15:00 is shown as 03-05 08:15:00; a date that does not parse is shown as
    // stored.
    const QString when = t.isValid() ? t.toString(QStringLiteral("MM-dd HH:mm:ss")) : n.sendDate;
    return QStringLiteral("发布消息时间：") + when + QLatin1Char('\n') + indent + n.message;
}

// A larger id is new at once; dates matter only when the id is equal or smaller and both dates are
// known. Knowing id 10 of 2 May, a newest id 7 of 3 May is new, while id 7 of 1 May is not.
// Comparing dates as text works because yyyy-MM-dd HH:mm:ss sorts in time order.
bool BoardLogic::poll(qint64 newest, const QString& newestDate) {
    bool isNew = newest > known_;
    if (!isNew && !knownDate_.isEmpty() && !newestDate.isEmpty()) {
        if (newest == known_)
            isNew = newestDate != knownDate_;  // the same id given again
        else
            isNew = newestDate > knownDate_;  // ids went back: newer by date
    }
    // Taken over even when smaller, so that after a restore to id 7 the next notice, id 8, counts
    // as new.
    known_ = newest;
    // An emptied table clears the date as well, so the first notice published later is judged by
    // its id alone.
    if (!newestDate.isEmpty() || newest == 0) knownDate_ = newestDate;
    return isNew;
}

void NoticeBrowser::reset(int count) {
    count_ = count;
    // An empty list gives -1, which callers must check before indexing.
    pos_ = count - 1;
    prev_ = next_ = true;
}

// The button goes off on the press after the end is reached, not on arrival. With 3 notices, two
// presses move from 2 to 0 with the button still enabled, and the third disables it and stays at
// 0.
void NoticeBrowser::prev() {
    if (count_ == 0) return;
    if (pos_ == count_ - 1) next_ = true;
    if (pos_ == 0)
        prev_ = false;
    else
        --pos_;
}

void NoticeBrowser::next() {
    if (count_ == 0) return;
    // Done before the move, while the position still tells that the first notice is being left.
    // With a single notice both ends coincide, so each button disables itself and enables the
    // other.
    if (pos_ == 0) prev_ = true;
    if (pos_ == count_ - 1)
        next_ = false;
    else
        ++pos_;
}

}  // namespace mes::notices
