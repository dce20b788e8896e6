// The office windows' and services' side of the one retired-code check
// (db/retired_codes.h): a retired barcode is refused as a rule's refusal,
// with the stations' message, never as a database failure.
#pragma once

#include "action.h"
#include "database.h"
#include "retired_codes.h"

#include <QString>

#include <utility>

namespace mes {

// Throws REFUSED (a Refusal, or a subsystem's kind of it) built from the
// stations' message and ARGS when CODE is a barcode retired by a
// replacement. Call it inside the transaction that writes CODE, so the
// check holds until the write is committed. Throws db::DbError on a failed
// read.
template <class Refused = Refusal, class... Args>
void refuseRetiredCode(db::Database& db, const QString& code, Args&&... args) {
    if (const QString why = db::retiredCodeRefusal(db, code); !why.isEmpty())
        throw Refused(why, std::forward<Args>(args)...);
}

}  // namespace mes
