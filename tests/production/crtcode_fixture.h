// Register data for the barcode tests: products of every class and two
// clients, on a fresh database of each engine.
#pragma once

#include "crt_code_service.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

namespace mes::test {

// Seeds a database for the engine named by the test parameter with five products and two clients,
// then lets tests look at what code under test wrote to tabCrtCode. SetUp inserts through two
// lambdas and keeps the generated ids that later calls need. The two readers go back to the table
// itself, so a test compares stored values and not what a service returned.
class CrtCodeTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        auto product = [&](const char* no, const char* name, const char* code, const char* cls) {
            // A null code pointer is stored as SQL NULL, not as an empty text. RETURNING ID hands
            // back the generated key from the insert itself.
            return db::scalar(t_.db(), QStringLiteral(
                "INSERT INTO tabProduct (ProductNO, ProductName, BarCode, CUnit, DuctClass) "
                "VALUES (:no, :n, :c, '个', :cl) RETURNING ID"),
                {{":no", QString::fromUtf8(no)}, {":n", QString::fromUtf8(name)},
                 {":c", code ? QVariant(QString::fromUtf8(code)) : db::nullText()}, {":cl", QString::fromUtf8(cls)}})
                .toLongLong();
        };
        materialId = product("AB123", "外壳", nullptr, "原材料");
        meterId = product("P001", "智能电表", "12345678", "成品");
        // P001 is a prefix of P0011, so a prefix match on the number hits both products and an
        // exact match only one.
        product("P0011", "智能电表二型", "22345", "成品");
        product("P002", "电源板", "33345", "组件");
        nocodeId = product("P009", "无码成品", nullptr, "成品");
        auto client = [&](const char* name, const char* duties) {
            return db::scalar(t_.db(), QStringLiteral(
                "INSERT INTO tabClient (ClientNO, ClientName, DutiesNo) VALUES ('C', :n, :d) RETURNING ID"),
                {{":n", QString::fromUtf8(name)}, {":d", QString::fromUtf8(duties)}}).toLongLong();
        };
        clientA = client("北方电力", "01");
        clientB = client("南方电网", "02");
    }

    // Register rows of CODE: date, product, kind, client ("" for NULL).
    QStringList row(const QString& code) {
        const auto rs = db::query(t_.db(), QStringLiteral(
            "SELECT CrtDate, DuctID, iflag, ClientNo FROM tabCrtCode WHERE TmpCode = :c"), {{":c", code}});
        // An unregistered code gives an empty list. A NULL client comes back as the text NULL.
        if (rs.isEmpty()) return {};
        return {rs.text(0, QStringLiteral("CrtDate")), rs.text(0, QStringLiteral("DuctID")),
                rs.text(0, QStringLiteral("iflag")),
                rs.isNull(0, QStringLiteral("ClientNo")) ? QStringLiteral("NULL") : rs.text(0, QStringLiteral("ClientNo"))};
    }
    int registered() { return db::scalar(t_.db(), QStringLiteral("SELECT COUNT(*) FROM tabCrtCode")).toInt(); }

    TestDatabase t_{GetParam()};
    qint64 materialId = 0, meterId = 0, nocodeId = 0, clientA = 0, clientB = 0;
};

}  // namespace mes::test
