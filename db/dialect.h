// What differs between the two engines, said once. Every SQL text of the
// system is one text for both; where they part, it asks the Dialect.
#pragma once

#include <QString>

namespace mes::db {

enum class Engine { SQLite, PostgreSQL };

class Dialect {
public:
    explicit Dialect(Engine engine) : engine_(engine) {}

    Engine engine() const { return engine_; }
    bool isPostgres() const { return engine_ == Engine::PostgreSQL; }

    // Column clause of an id the database hands out.
    QString identityPrimaryKey() const;
    // Column type of binary data.
    QString blobType() const;
    // Expression giving the server's local time as 'yyyy-MM-dd HH:mm:ss'.
    // An embedded SQLite database has no server: it is this PC's clock.
    QString serverNow() const;
    // Suffix that locks the selected rows until the transaction ends.
    QString forUpdate() const;
    // Suffix that holds the selected rows against a delete, a key change or
    // a FOR UPDATE of another transaction until this one ends, without
    // keeping other writers of their plain columns waiting.
    QString forKeyShare() const;
    // Statement that opens a write transaction.
    QString beginWrite() const;
    // Quotes an identifier that is user text (station names as columns).
    // Throws DbError(Misuse) on a text no engine could take as a name: empty,
    // with a NUL, or longer than kMaxIdentifierBytes in UTF-8.
    static QString quoteIdentifier(const QString& name);
    // The longest name PostgreSQL keeps whole (it cuts longer ones); both
    // engines take names up to this length only.
    static constexpr int kMaxIdentifierBytes = 63;
    // True for a plain unquoted name of ours: letters, digits, underscore.
    static bool isPlainIdentifier(const QString& name);
    // Escapes LIKE wildcards in user text; use with "ESCAPE '\'".
    static QString escapeLike(const QString& text);

private:
    Engine engine_;
};

}  // namespace mes::db
