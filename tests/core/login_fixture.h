// Fixture of the login tests: a data module on a fresh database of each
// engine, settings in a private folder, and a DialogCapture that records
// every message and answers questions from a queue (No when it is empty).
#pragma once

#include "dialog_capture.h"
#include "dialogs.h"
#include "dm_public.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <vector>

namespace mes::test {

class LoginTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    void TearDown() override;

    // A tabPower row; returns its ID as text.
    QString addAccount(const QString& acct, const QString& pwd, const QString& qx = {});
    void addStaff(const QString& manId, const QString& name, const QString& barcode);
    QString storedPwd(const QString& id);

    // Messages shown so far, as "caption|text".
    QStringList shownTexts() const;
    int questionsAsked() const;

    // The Argon2id hash of "secret", made once for all tests.
    static const QString& secretHash();

    std::unique_ptr<TestDatabase> t;
    QTemporaryDir home;
    std::unique_ptr<TdmPublic> dm;
    DialogCapture dialogs;
    QList<Dialogs::Message>& shown = dialogs.messages;
    std::deque<Dialogs::Answer>& answers = dialogs.answers;
};

}  // namespace mes::test
