// Notices and the read marks of the computers that show them, shared by the
// boards of both programs and the publishing window. Plain functions over a
// connection; database failures throw db::DbError.
#pragma once

#include "database.h"
#include "result_set.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace mes::notices {

struct Notice {
    qint64 id = 0;
    QString sendDate;  // 'yyyy-MM-dd HH:mm:ss'
    QString message;
};

// A computer's acknowledgement of a notice.
struct Receipt {
    QString host;
    QString sendDate;
};

class BoardStore {
public:
    explicit BoardStore(db::Database& db) : db_(db) {}
    db::Database& database() const { return db_; }

    // The newest notice's id; 0 when there is none.
    qint64 newestId();
    // The newest notice (the largest id); nothing when there is none.
    std::optional<Notice> newest();
    // The notice HOST acknowledged last; 0 when it has no mark.
    qint64 mark(const QString& host);
    std::optional<Notice> notice(qint64 id);
    // Every notice, oldest first.
    QList<Notice> all();

    // Publishes MESSAGE as it stands, dated by the server's clock; returns
    // the notice. A text of blanks only is the caller's to refuse.
    Notice publish(const QString& message);
    // Records that HOST has read notice ID: one mark per computer.
    void acknowledge(const QString& host, qint64 id);
    // The computers whose mark is notice ID.
    QList<Receipt> receipts(qint64 id);
    // The marks of the notices sent in the ten days before TODAY (sent after
    // that day began), oldest first, as the receipt list shows them:
    // "发送时间", "发送内容" (the message's first 40 characters, counted as
    // characters on both engines), "接送主机".
    db::ResultSet recentReceipts(const QDate& today);
    // Removes every computer's mark.
    void clearMarks();

private:
    db::Database& db_;
};

// The memo text of a notice: "发布消息时间：" with its date as "MM-dd HH:mm:ss",
// then INDENT and the message on the next line.
QString noticeText(const Notice& n, const QString& indent);

// What a board knows of the newest notice: poll() says when a newer one
// has come since the last look. Ids only grow, except when a restore puts
// an older tabBoard back: its ids then go back and are given again. The
// board notices that by the newest id falling below the one it knows, or by
// the notice under the known id being another (dated differently).
class BoardLogic {
public:
    // KNOWN_DATE is the SendDate of notice KNOWN ("" when not known).
    explicit BoardLogic(qint64 known = 0, QString knownDate = {}) : known_(known), knownDate_(std::move(knownDate)) {}
    qint64 known() const { return known_; }
    const QString& knownDate() const { return knownDate_; }
    // The newest notice of the store (id NEWEST, dated NEWEST_DATE; id 0 for
    // none). True when it is one this board has not seen: a larger id, or
    // after ids went back a notice published after the known one. The
    // newest becomes the known notice either way.
    bool poll(qint64 newest, const QString& newestDate = {});

private:
    qint64 known_;
    QString knownDate_;
};

// Browsing a list of COUNT notices with 前一条 and 后一条, starting on the
// last one.
class NoticeBrowser {
public:
    void reset(int count);
    int position() const { return pos_; }
    bool prevEnabled() const { return prev_; }
    bool nextEnabled() const { return next_; }
    // The buttons: each moves one notice, or at its end of the list
    // disables itself; leaving an end enables the other one again.
    void prev();
    void next();

private:
    int count_ = 0;
    int pos_ = -1;
    bool prev_ = true;
    bool next_ = true;
};

}  // namespace mes::notices
