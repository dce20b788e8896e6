// The ERP of the tests: an SQLite file holding the ERP tables the ERP link
// reads (fixtures/erp/erp.sql), and a Config.ini line that points at it.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace mes::test {

class ErpFixture {
public:
    ErpFixture();
    // The ERP database file.
    const QString& file() const { return file_; }
    // A Config.ini in the fixture's folder naming the file (and PASSWORD).
    QString writeConfig(const QString& password = QStringLiteral("erp-secret")) const;
    // Runs SQL on the ERP file (to change the ERP between imports).
    void exec(const QString& sql) const;
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString file_;
};

}  // namespace mes::test
