/*
 * Compares two bill snapshots by value, leaving a new bill's header out.
 */
#include "bill_snapshot.h"

namespace mes::bills {

bool billChanged(const BillSnapshot& taken, const BillSnapshot& now, bool newBill) {
    if (!newBill && taken.header != now.header) return true;
    return taken.rows != now.rows;
}

}  // namespace mes::bills
