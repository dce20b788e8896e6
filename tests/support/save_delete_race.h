// A save that names a row against a delete of that row, as many rounds on
// two PCs: exactly one goes through each round; a save that came second is
// told in words and writes nothing, a delete that came second finds the use.
#pragma once

#include "action.h"
#include "pc_rounds.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

namespace mes::test {

// One kind of race: a fresh row each round, one PC saving what names it
// while another deletes it.
struct SaveDeleteRace {
    const char* kind;
    std::function<qint64(db::Database&, int round)> make;  // the row both PCs go for
    std::function<void(db::Database&, qint64 id, int round)> save;
    std::function<bool(db::Database&, qint64 id, QString* refusal)> remove;
    const char* namedBy;  // a count of the rows naming :id
    const char* gone;     // what the save says when it came second
};

inline void runSaveDeleteRaces(const TestDatabase& t, db::Database& db, std::span<const SaveDeleteRace> races,
                               int rounds) {
    for (const SaveDeleteRace& race : races) {
        SCOPED_TRACE(race.kind);
        std::vector<qint64> ids(rounds);
        std::vector<int> saved(rounds), deleted(rounds);
        std::vector<QString> saveRefusal(rounds), deleteRefusal(rounds);
        const QStringList errors = inRounds(
            t, 2, rounds, [&](int r, db::Database& d) { ids[r] = race.make(d, r); },
            [&](int pc, int r, db::Database& d) {
                if (pc == 0) {
                    try {
                        race.save(d, ids[r], r);
                        saved[r] = 1;
                    } catch (const Refusal& refusal) {
                        saveRefusal[r] = refusal.text();
                    }
                } else {
                    deleted[r] = race.remove(d, ids[r], &deleteRefusal[r]) ? 1 : 0;
                }
            });
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        for (int r = 0; r < rounds; ++r) {
            SCOPED_TRACE(r);
            const qint64 named = db::scalar(db, race.namedBy, {{":id", ids[r]}}).toLongLong();
            if (saved[r] == deleted[r]) {
                ADD_FAILURE() << "saved and deleted both, or neither: " << deleteRefusal[r].toStdString()
                              << saveRefusal[r].toStdString();
                continue;
            }
            if (deleted[r]) {
                EXPECT_EQ(named, 0) << "a saved row names the deleted row";
                EXPECT_EQ(saveRefusal[r], QString(race.gone));
            } else {
                EXPECT_GT(named, 0);
                EXPECT_FALSE(deleteRefusal[r].isEmpty());
            }
        }
    }
}

}  // namespace mes::test
