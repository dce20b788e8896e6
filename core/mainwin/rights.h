// Rights by function number: the rights text of an account, which commands
// it revokes, and how the function-number box resolves a typed number.
// Plain logic over the command table, no widgets.
#pragma once

#include "command_table.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace mes {

// The pieces of a rights text that a comma ends ("401,402" holds only 401;
// "401,402," both). Pieces are kept as they stand, blanks included.
QStringList parseRights(const QString& rightsText);

class Rights {
public:
    // Takes the account's rights text. Every command of TABLE whose right
    // number is not in it is revoked for the rest of the run: a later
    // apply() never gives a revoked command back.
    void apply(const QString& rightsText, const CommandTable& table);

    bool contains(const QString& number) const { return list_.contains(number); }
    const QStringList& list() const { return list_; }
    bool revoked(int commandIndex) const { return revoked_.contains(commandIndex); }

private:
    QStringList list_;
    QSet<int> revoked_;
};

// What the function-number box does with a text.
struct NumberBoxResult {
    enum Outcome {
        Empty,    // "请输入功能模块编号！"
        NoRight,  // the number is not in the rights: "您无此权限！"
        Trigger,  // trigger command `index`
        NotHeld,  // in the rights but held by no command: nothing happens
    };
    Outcome outcome = Empty;
    int index = -1;
};
NumberBoxResult resolveNumberBox(const QString& text, const Rights& rights, const CommandTable& table);

}  // namespace mes
