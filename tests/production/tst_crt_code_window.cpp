// The window "打印条码" and the dialog "条码登记", offscreen, on every
// engine: codes made, registered and printed through the real widgets.
#include "add_code_dialog.h"
#include "dialog_capture.h"
#include "crt_code_window.h"
#include "crtcode_fixture.h"
#include "dialogs.h"
#include "label_recorder.h"
#include "pickers/product_box.h"
#include "pickers/product_picker.h"
#include "settings_values.h"
#include "tsc_print.h"
#include "tspl_job.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

using mes::Dialogs;
using mes::production::TfrmAddCode;
using mes::production::TfrmCrtCode;
using mes::test::LabelRecorder;

// Gives each test a visible window dated 6 May 2024, day 127 of the year, over the fixture's
// database. The helpers work the real widgets: typeProduct() fills the product box, make() goes
// from a kind to a list of codes, and click() fires a tool-bar action. Dialog texts collect in
// messages, so a test can check what the user was told, and the register is read back through the
// base fixture.
class CrtCodeWindow : public mes::test::CrtCodeTest {
protected:
    void SetUp() override {
        // The base goes first, since the window is built on the database it prepares.
        CrtCodeTest::SetUp();
        w = std::make_unique<TfrmCrtCode>(t_.db(), QDate(2024, 5, 6));
        w->show();
    }
    void TearDown() override {
        // The window goes while the database and the dialog capture it works with still exist.
        w.reset();
    }
    // Triggers the tool-bar button CAPTION, as a click does.
    void click(const QString& caption) {
        // Buttons are matched by their exact caption. A missing one fails the test, but FAIL
        // returns only from this helper, so the test's later lines still run.
        for (QAction* a : w->findChild<QToolBar*>()->actions())
            if (a->text() == caption) return a->trigger();
        FAIL() << "no button " << caption.toStdString();
    }
    // Types TEXT into the product box and leaves it.
    void typeProduct(const QString& text) {
        // QLineEdit's setText neither marks the text as modified nor emits textEdited, so both are
        // done by hand to look like typing. leave() then runs the lookup.
        w->productBox()->setText(text);
        w->productBox()->setModified(true);
        emit w->productBox()->textEdited(text);
        w->productBox()->leave();
    }
    // Chooses kind item KIND and product NO, asks for COUNT codes and makes them.
    QStringList make(int kind, const QString& no, int count) {
        // The kind comes before the product because its class narrows the product lookup. When the
        // window refuses to make codes, the returned list is empty and the reason is in messages.
        w->chooseKind(kind);
        typeProduct(no);
        w->countBox()->setValue(count);
        click(u"生成条码"_qs);
        return w->codes();
    }

    mes::test::DialogCapture dialogs;
    // An alias of the capture's list, so it has to be declared after dialogs. Each entry reads
    // title, bar, text.
    QStringList& messages = dialogs.shown;
    std::unique_ptr<TfrmCrtCode> w;
};

TEST_P(CrtCodeWindow, FiveProductCodesMadeRegisteredAndPrinted) {
    const QStringList codes = make(3, u"P001"_qs, 5);
    ASSERT_EQ(codes.size(), 5) << messages.join(u'\n').toStdString();
    for (int i = 0; i < 5; ++i) {
        // The code splits into 01, 45678, U, 127 and a four-digit serial. Three zeros are part of
        // the fixed text, so this form holds only up to nine codes.
        EXPECT_EQ(codes[i], u"0145678U127000"_qs + QString::number(i + 1));
        // Kind item 3 is registered as kind 1. No client was chosen in this test, so client A is
        // the one the window starts with.
        EXPECT_EQ(row(codes[i]), (QStringList{u"2024-05-06 00:00:00"_qs, QString::number(meterId), u"1"_qs,
                                              QString::number(clientA)}));
    }
    // Saving a picture does not create its directory, so it is made first.
    QDir().mkpath(QStringLiteral(MES_TEST_OUTPUT_DIR));
    w->resize(900, 420);
    w->grab().save(QStringLiteral(MES_TEST_OUTPUT_DIR "/crtcode_window.png"));
    // The listed codes fix the kind their labels are printed with.
    EXPECT_FALSE(w->kindGroup()->isEnabled());
    // With codes in the list the choice is ignored and item 3 stays.
    w->chooseKind(4);
    EXPECT_EQ(w->kind(), 3);

    LabelRecorder rec;
    // The copies list starts at 1, so index 1 means two copies, seen below as print 2.
    w->copiesBox()->setCurrentIndex(1);
    click(u"TEC"_qs);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // Each label takes four recorded calls: load, two fields and print. Label i therefore starts
    // at call 4 * i.
    ASSERT_EQ(rec.prints(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rec.calls.mid(4 * i, 4),
                  (QStringList{u"load ZvTecFinDuct.ini"_qs, u"field 1="_qs + codes[i], u"field 2="_qs + codes[i],
                               u"print 2"_qs}));
    // Printed: the window starts again.
    EXPECT_TRUE(w->codes().isEmpty());
    EXPECT_TRUE(w->productBox()->text().isEmpty());
    EXPECT_EQ(w->product().id, 0);
    EXPECT_EQ(w->countBox()->value(), 1);
    EXPECT_EQ(w->copiesBox()->currentText(), u"1"_qs);
    EXPECT_TRUE(w->kindGroup()->isEnabled());
}

TEST_P(CrtCodeWindow, TscLabelsGoToAFilePrinter) {
    QTemporaryDir dir;
    const QString out = QDir(dir.path()).filePath(u"tsc.prn"_qs);
    // The file: prefix sends the job to that path instead of a printer queue, so its bytes can be
    // compared.
    mes::writeSettingText(u"Printers"_qs, u"TscPrinter"_qs, u"file:"_qs + out);
    const QStringList codes = make(4, u"P001"_qs, 2);
    ASSERT_EQ(codes.size(), 2);
    EXPECT_EQ(row(codes[1]).value(2), u"2"_qs);  // a packing code
    w->copiesBox()->setCurrentIndex(2);
    click(u"TSC"_qs);
    // Cleared before the file is opened, because a failed ASSERT there would return and leave the
    // setting to later tests.
    mes::writeSettingText(u"Printers"_qs, u"TscPrinter"_qs, QString());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // Each label is its own job; the file holds the last one.
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(),
              mes::production::tsplLabelJob(u"智能电表"_qs, codes[1], 3).toStdString());
    EXPECT_TRUE(w->codes().isEmpty());
}

// A printer that stops in the middle of a batch: the labels that went out
// are marked, the window says how many, and the retry starts at the first
// label that did not go out, so every code is printed exactly once.
TEST_P(CrtCodeWindow, AFailedBatchGoesOnWhereItStopped) {
    // failAt counts labels from zero, so it is also the number that went out before the failure: 2
    // means that labels 0 and 1 were printed.
    struct Row { const char* button; int failAt; const char* note; };
    const Row rows[] = {
        {"TEC", 2, "the third of five labels fails"},
        {"TSC", 2, "the TSC queue refuses the third job"},
        {"TEC", 0, "the first label fails: nothing went out"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        messages.clear();
        const QStringList codes = make(3, u"P001"_qs, 5);
        ASSERT_EQ(codes.size(), 5);
        LabelRecorder rec;
        rec.failAtPrint = r.failAt;
        QStringList tscPrinted;
        int tscCalls = 0;
        // Stands in for the TSC queue: a non-empty return is the error text, an empty one means
        // accepted. The counter rises on every call, so with failAt 2 the first two codes are
        // logged and the third is refused.
        w->setTscPrint([&](int, const QString&, const QString& code) {
            if (tscCalls++ == r.failAt) return u"Too many active jobs"_qs;
            tscPrinted << code;
            return QString();
        });
        // Both print paths are checked by the same lines below, each through its own log of
        // printed codes.
        QStringList& printed = QString::fromLatin1(r.button) == u"TSC"_qs ? tscPrinted : rec.printedCodes;

        click(QString::fromLatin1(r.button));
        // One message only: the batch stops at the first failure and does not go on to report
        // every remaining label.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(codes[r.failAt])) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("已打印 %1 个，共 5 个").arg(r.failAt)))
            << messages[0].toStdString();
        EXPECT_EQ(printed, codes.mid(0, r.failAt));
        // The full list stays, including labels already out; printedCount() marks where the retry
        // begins.
        EXPECT_EQ(w->codes(), codes);
        EXPECT_EQ(w->printedCount(), r.failAt);
        EXPECT_EQ(w->product().id, meterId);

        // The printer is back: the retry sends the rest, once each.
        messages.clear();
        rec.failAtPrint = -1;
        // Moves the counter past any failAt in the table, so the retry is never refused.
        tscCalls = 100;
        click(QString::fromLatin1(r.button));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        // The log was not cleared between the two clicks, so equality shows that the retry added
        // only the rest: two codes, then three, with none repeated.
        EXPECT_EQ(printed, codes);
        EXPECT_TRUE(w->codes().isEmpty()) << "the whole batch printed: the window starts again";
        // The pointer difference is the row's index, so the register should hold 5, 10 and then 15
        // codes. The retry must not register anything.
        EXPECT_EQ(registered(), 5 * (&r - rows + 1));
    }
}

TEST_P(CrtCodeWindow, ACustomCodeIsRegisteredFirstAndPrintedAfter) {
    w->chooseKind(4);
    typeProduct(u"P001"_qs);
    w->clientBox()->setCurrentIndex(w->clientBox()->findText(u"南方电网"_qs));
    w->customTick()->setChecked(true);
    // The blanks are deliberate: the register gets the trimmed CUST-1, while the box keeps the
    // text as typed.
    w->customCode()->setText(u" CUST-1 "_qs);

    LabelRecorder rec;
    rec.failAt = 3;  // the label's print
    click(u"TEC"_qs);
    ASSERT_EQ(messages.size(), 1);
    // Registering comes before printing, so a failed print leaves a registered code, and the
    // message has to say so.
    EXPECT_TRUE(messages[0].contains(u"已登记"_qs)) << messages[0].toStdString();
    EXPECT_EQ(row(u"CUST-1"_qs).mid(1), (QStringList{QString::number(meterId), u"2"_qs, QString::number(clientB)}));
    EXPECT_EQ(w->customCode()->text(), u" CUST-1 "_qs);  // no reset after a failure

    // The retry prints the code this window registered, without
    // registering it again.
    messages.clear();
    rec.calls.clear();
    rec.failAt = -1;
    click(u"TEC"_qs);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(rec.printedCodes, QStringList{u"CUST-1"_qs});
    EXPECT_EQ(registered(), 1);

    // Registered already (here, or at another PC): neither printed nor
    // registered again.
    typeProduct(u"P001"_qs);
    // This is the same text as before, but the successful print has reset the window, so the code
    // no longer counts as its own pending one and is refused as a duplicate.
    w->customCode()->setText(u"CUST-1"_qs);
    messages.clear();
    rec.calls.clear();
    click(u"TEC"_qs);
    EXPECT_EQ(messages, QStringList{u"系统提示|有相同的条码存在"_qs});
    EXPECT_TRUE(rec.calls.isEmpty());

    messages.clear();
    w->customCode()->setText(u"CUST-2"_qs);
    // The refusal did not reset the window, so the product typed above still applies and only the
    // code is new.
    click(u"TEC"_qs);
    EXPECT_TRUE(messages.isEmpty());
    // The packing label has a third field, the product name, which the product label in the
    // earlier test lacks.
    EXPECT_EQ(rec.calls, (QStringList{u"load ZvTecPutUp.ini"_qs, u"field 1=CUST-2"_qs, u"field 2=CUST-2"_qs,
                                      u"field 3=智能电表"_qs, u"print 1"_qs}));
    EXPECT_EQ(registered(), 2);
    EXPECT_TRUE(w->customTick()->isChecked());  // the tick stays
    EXPECT_TRUE(w->customCode()->text().isEmpty());
}

// An empty taken means that no product is chosen and the picker must open. P001 also matches
// P0011, yet the exact number wins; P00 matches three finished products under item 3 but only P002
// under item 1.
TEST_P(CrtCodeWindow, ProductLookupWhenTheBoxIsLeft) {
    struct Row { int kind; const char* typed; const char* taken; QStringList offered; const char* note; };
    const Row rows[] = {
        {3, "P009", "P009", {}, "one row is taken"},
        {3, "P001", "P001", {}, "several rows: the exact number is taken"},
        {3, "P00", "", {"P001", "P0011", "P009"}, "several, none exact: the picker opens on the prefix"},
        {3, "ZZ", "", {}, "none: the picker opens"},
        {1, "P00", "P002", {}, "the kind's class narrows the lookup"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        // Hidden before each row, so that a picker opened by the row before cannot pass for this
        // one's.
        w->picker()->hide();
        w->chooseKind(r.kind);
        typeProduct(QString::fromUtf8(r.typed));
        EXPECT_EQ(w->product().productNo, QString::fromUtf8(r.taken));
        EXPECT_EQ(w->picker()->isVisible(), *r.taken == 0);
        QStringList offered;
        offered = w->productBox()->offered();
        // The offered list is compared only where the picker should open; in the other rows it is
        // not part of the rule.
        if (*r.taken == 0) {
            EXPECT_EQ(offered, r.offered);
        }
    }
    // The picker's choice is shown as number[name].
    w->chooseKind(1);
    w->productBox()->openDropDown();
    ASSERT_EQ(w->productBox()->offered(), QStringList{u"P002"_qs});
    w->picker()->choose();
    EXPECT_EQ(w->product().productNo, u"P002"_qs);
    EXPECT_EQ(w->productBox()->text(), u"P002[电源板]"_qs);
}

TEST_P(CrtCodeWindow, ClientFoundByTextOrPinyinInitials) {
    for (const char* typed : {"南方", "NFDW", "nf"}) {
        // Starts from the other client each time, so the result must come from this lookup and not
        // from the pass before.
        w->clientBox()->setCurrentIndex(w->clientBox()->findText(u"北方电力"_qs));
        w->clientBox()->setEditText(QString::fromUtf8(typed));
        w->clientBoxEnter();
        EXPECT_EQ(w->clientBox()->currentText(), u"南方电网"_qs) << typed;
    }
}

TEST_P(CrtCodeWindow, ChecksBeforeMaking) {
    click(u"生成条码"_qs);  // no product: it says why (it made nothing, silently, before)
    EXPECT_EQ(messages, QStringList{u"系统提示|请选择商品"_qs});
    EXPECT_EQ(registered(), 0);
    messages.clear();
    // P009 can be picked but has no product code to build from. Two codes were asked for, yet one
    // message appears and nothing is registered.
    make(3, u"P009"_qs, 2);
    EXPECT_EQ(messages, QStringList{u"错误！|商品条码没有定义"_qs});
    EXPECT_EQ(registered(), 0);
}

TEST_P(CrtCodeWindow, AWrappedSerialPassesOverTheCodeItMadeBefore) {
    // The serial keeps its last four digits, so id 10003 makes the code that
    // id 3 made years before: the maker passes over it to the next free one.
    mes::db::exec(t_.db(), QStringLiteral(
        "INSERT INTO tabCrtCode (ID, TmpCode, CrtDate, DuctID, iflag) "
        "VALUES (10001, '0145678U1270003', '2024-05-06 00:00:00', 1, 1)"));
    const QStringList codes = make(3, u"P001"_qs, 3);
    // The seeded row has ID 10001 and holds serial 0003. The next serial is 0002, then 0003 is
    // found taken and passed over, and 0004 and 0005 complete the three codes asked for.
    EXPECT_EQ(codes, (QStringList{u"0145678U1270002"_qs, u"0145678U1270004"_qs, u"0145678U1270005"_qs}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The seeded row and three new ones.
    EXPECT_EQ(registered(), 4);
}

TEST_P(CrtCodeWindow, DeleteForgetsCodesButKeepsThemRegistered) {
    make(0, u"AB123"_qs, 3);
    // Only the middle of three codes is selected, so two must remain in the window while the
    // register still has all three.
    w->codeList()->item(1)->setSelected(true);
    click(u"删除"_qs);
    EXPECT_EQ(w->codes().size(), 2);
    EXPECT_EQ(registered(), 3);
}

TEST_P(CrtCodeWindow, PreviewAlwaysUsesTheMaterialLabel) {
    const QStringList codes = make(4, u"P001"_qs, 2);
    LabelRecorder rec;
    click(u"预览"_qs);
    // Two packing codes are listed, but only the first is previewed, on the material label and
    // with no print call.
    EXPECT_EQ(rec.calls, (QStringList{u"load ZvTecMaterial.ini"_qs, u"field 1="_qs + codes[0],
                                      u"field 2="_qs + codes[0], u"field 3="_qs, u"field 4=test.bmp"_qs,
                                      u"preview"_qs}));
}

TEST_P(CrtCodeWindow, AnEmptyListPrintsNothingAndResets) {
    typeProduct(u"AB123"_qs);
    ASSERT_EQ(w->product().id, materialId);
    LabelRecorder rec;
    click(u"TEC"_qs);
    EXPECT_TRUE(rec.calls.isEmpty());
    // A product without codes is no error for the print button: nothing is sent, no message
    // appears, and the window resets.
    EXPECT_EQ(w->product().id, 0);
    // That reset is why this second click finds no product and asks for one. The single message
    // also proves that the first click was silent.
    click(u"TSC"_qs);
    EXPECT_EQ(messages, QStringList{u"系统提示|请选择商品"_qs});
}

// ---- 条码登记 -------------------------------------------------------------------------------

class AddCodeDialog : public CrtCodeWindow {};

TEST_P(AddCodeDialog, RegistersScannedCodesOneAfterAnother) {
    int refreshed = 0;
    // The dialog takes the date it writes to the register and a callback, which must run once for
    // each code registered and not for a refused one.
    TfrmAddCode d(t_.db(), QDate(2024, 7, 8), [&] { ++refreshed; });
    d.show();
    d.productBox()->setText(u"P001"_qs);
    d.productBox()->lookUp();
    EXPECT_EQ(d.productId(), meterId);
    EXPECT_EQ(d.nameBox()->text(), u"智能电表"_qs);
    EXPECT_EQ(d.unitBox()->currentText(), u"个"_qs);
    // Nobody set the kind; the lookup did, from the finished product P001.
    EXPECT_EQ(d.kind(), 1);

    d.codeBox()->setText(u"  S-1 "_qs);
    // Goes through the Return key's signal, while the duplicate below calls registerCode()
    // directly.
    emit d.codeBox()->returnPressed();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The blanks around S-1 are trimmed, the date is the dialog's own, and this path stores no
    // client.
    EXPECT_EQ(row(u"S-1"_qs), (QStringList{u"2024-07-08 00:00:00"_qs, QString::number(meterId), u"1"_qs, u"NULL"_qs}));
    EXPECT_TRUE(d.codeBox()->text().isEmpty());
    EXPECT_EQ(refreshed, 1);

    d.codeBox()->setText(u"S-1"_qs);
    d.registerCode();
    EXPECT_EQ(messages, QStringList{u"错误|条码已经进入系统！请关闭对话框，然后在进行扫描"_qs});
    EXPECT_FALSE(d.duplicateLabel()->isHidden());
    // The box is emptied after a refusal too, so the next code does not get appended to the
    // refused one.
    EXPECT_TRUE(d.codeBox()->text().isEmpty());
    EXPECT_EQ(refreshed, 1);
}

TEST_P(AddCodeDialog, KindFollowsTheProductUnlessPacking) {
    struct Row { int before; const char* product; int after; const char* note; };
    const Row rows[] = {
        {1, "AB123", 0, "a material switches to 原料"},
        {0, "P009", 1, "a finished product switches to 成品"},
        {2, "AB123", 2, "包装 chosen first stays"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        // A new dialog for each row, so that no kind carries over from the row before.
        TfrmAddCode d(t_.db(), QDate(2024, 7, 8));
        // The kind is set before the lookup because the rule depends on it: 0 and 1 follow the
        // product found, while 2 is left alone.
        d.setKind(r.before);
        d.productBox()->setText(QString::fromUtf8(r.product));
        d.productBox()->lookUp();
        EXPECT_EQ(d.kind(), r.after);
    }
}

TEST_P(AddCodeDialog, RefusesAnEmptyCodeOrNoProduct) {
    TfrmAddCode d(t_.db(), QDate(2024, 7, 8));
    // Code and product are both missing here, but only the code is reported, as it is checked
    // first. The second call has a code and so reaches the product check.
    d.registerCode();
    d.codeBox()->setText(u"S-2"_qs);
    d.registerCode();
    EXPECT_EQ(messages, (QStringList{u"错误|录入条码不能为空"_qs, u"错误|请选择商品"_qs}));
    EXPECT_EQ(registered(), 0);
}

MES_INSTANTIATE_ENGINES(CrtCodeWindow);
// Deriving from CrtCodeWindow shares its setup and helpers but not its engine list, so this suite
// has to be instantiated by its own name for its tests to run.
MES_INSTANTIATE_ENGINES(AddCodeDialog);

}  // namespace
