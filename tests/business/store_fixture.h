// A small store: a supplier (ERP partner 2) and a client (ERP partner 1001),
// the ERP goods 1001 and 1003, two products, product barcodes
// SN0001..SN0004 of the first product, SN0009 scrapped, and a packing code
// PK0001 holding SN0003 and SN0004.
#pragma once

#include "action.h"
#include "database.h"
#include "store_bill.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace mes::test {

struct StoreFixture {
    qint64 supplier = 0;
    qint64 client = 0;
    qint64 meter = 0;  // product M100 "智能电表", CostPrice 120
    qint64 shell = 0;  // product S200 "外壳", CostPrice 3.5

    static StoreFixture build(db::Database& db);
    stores::StoreLine line(qint64 product, double quantity, const QString& barcode = {}) const;
};

// Two PCs saving one bill at once: each save goes through, or is refused
// because the other PC changed the bill first.
struct SaveRace {
    std::atomic<int> saved{0}, refused{0}, winner{-1};

    // Runs PC's SAVE: counted as saved (PC the winner) or, refused with
    // "该单据已被其他电脑修改或删除", as refused. Any other refusal or failure
    // escapes to the round's errors.
    void save(int pc, const std::function<void()>& fn) {
        try {
            fn();
            ++saved;
            winner = pc;
        } catch (const Refusal& e) {
            if (e.text() != QStringLiteral("该单据已被其他电脑修改或删除")) throw;
            ++refused;
        }
    }
    // One save went through and the other was refused.
    ::testing::AssertionResult oneSavedOneRefused() const {
        if (saved == 1 && refused == 1) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << saved << " saved, " << refused << " refused";
    }
};

}  // namespace mes::test
