// The product box offscreen over a real database: look-up on leaving, the
// window's own filter, the three answers to no match, Enter and '+'.
#include "dialog_capture.h"
#include "dialogs.h"
#include "pickers/product_box.h"
#include "pickers/product_picker.h"
#include "sql.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace mes;

namespace {

// The tests drive a real product box without a user: they set its text, raise its edit signal and
// call its handlers directly, then read back the product taken, the state of the drop-down and the
// callback's arguments. Dialog texts are captured, so a message the box should not show can be
// noticed. Each test has its own database with the same five products.
class ProductBoxTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The numbers are chosen to collide: MT-200 is a prefix of MT-2000, and A_ would also
        // match AB1 if the underscore acted as a LIKE wildcard. RAW-1 is the one row the raw
        // material filter hides.
        db::exec(t.db(), "INSERT INTO tabProduct (ProductNO, ProductName, CUnit, DuctClass) VALUES "
                         "('MT-200', '电机总成', '台', '成品'), ('MT-2000', '电机总成大', '台', '成品'), "
                         "('A_1', '支架', '个', '组件'), ('AB1', '底板', '个', '组件'), "
                         "('RAW-1', '铜线', '米', '原材料')");
    }
    // Types TEXT as a user would and leaves the box.
    void type(ProductBox& box, const QString& text) {
        // QLineEdit::setText clears the modified flag and does not emit textEdited, so the next
        // two lines supply both, and the flag must come after the text.
        box.setText(text);
        box.setModified(true);
        emit box.textEdited(text);
        box.leave();
    }
    // sendEvent delivers the key before it returns, so the event may live on the stack and the
    // caller can check the result at once.
    static void press(QWidget* w, int key, const QString& text = {}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &e);
    }
    test::TestDatabase t{GetParam()};
    test::DialogCapture dialogs;
    // A reference into the capture above, so it must stay declared after it: members are
    // initialised in order of declaration.
    QStringList& shown = dialogs.texts;
};

TEST_P(ProductBoxTest, LeavingTheBoxLooksTheTextUpAsAPrefix) {
    using NoMatch = ProductBox::NoMatch;
    // COALESCE lets a product without a class pass; a bare NULL <> :raw would yield NULL and drop
    // the row.
    const QString notRaw = "COALESCE(DuctClass, '') <> :raw";
    struct Row {
        const char* note;
        QString filter;
        NoMatch noMatch;
        const char* field;
        const char* typed;
        const char* taken;     // empty: none taken
        bool dropped;
        QStringList offered;   // checked when dropped
        const char* narrowed;
    } rows[] = {
        {"one row is taken", {}, NoMatch::Nothing, "ProductNo", "RAW", "RAW-1", false, {}, "RAW"},
        {"several rows take the exact match", {}, NoMatch::Nothing, "ProductNo", "MT-200", "MT-200", false, {}, "MT-200"},
        {"several, none exact: the list drops down", {}, NoMatch::Nothing, "ProductNo", "MT-2", "", true,
         {"MT-200", "MT-2000"}, "MT-2"},
        {"letter case aside", {}, NoMatch::Nothing, "ProductNo", "mt-2000", "MT-2000", false, {}, "mt-2000"},
        {"wildcards are taken literally", {}, NoMatch::Nothing, "ProductNo", "A_", "A_1", false, {}, "A_"},
        {"by name", {}, NoMatch::Nothing, "ProductName", "铜", "RAW-1", false, {}, "铜"},
        {"the filter holds; none found does nothing", notRaw, NoMatch::Nothing, "ProductNo", "RAW", "", false, {},
         "RAW"},
        {"none found drops the empty narrowed list", notRaw, NoMatch::OpenNarrowed, "ProductNo", "RAW", "", true, {},
         "RAW"},
        {"none found widens back to the filter", notRaw, NoMatch::OpenAll, "ProductNo", "RAW", "", true,
         {"AB1", "A_1", "MT-200", "MT-2000"}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        // A new box for each row, so no narrowing, filter or taken product carries over from the
        // row before.
        ProductBox box(t.db());
        // The parameter is bound just when the filter text uses it.
        box.setFilter(r.filter, r.filter.isEmpty() ? db::Params{} : db::Params{{":raw", "原材料"}});
        box.setNoMatch(r.noMatch);
        box.setLookupField(r.field);
        int chosen = 0;
        box.onChosen = [&](const ProductHit&, bool fromDropDown) {
            EXPECT_FALSE(fromDropDown);
            ++chosen;
        };
        type(box, QString::fromUtf8(r.typed));
        EXPECT_EQ(box.product().no, QString::fromUtf8(r.taken));
        // An empty expected text starts with its terminating zero, so *r.taken is 0 and no call is
        // expected; "RAW-1" expects exactly one.
        EXPECT_EQ(chosen, *r.taken ? 1 : 0);
        EXPECT_EQ(box.picker()->isVisible(), r.dropped);
        if (r.dropped) {
            // By ProductNO, in the engine's collation: compared as sets.
            QStringList offered = box.offered();
            // Sorting goes by character code, so the expected lists must too: AB1 stands before
            // A_1 because 'B' (0x42) is below '_' (0x5F).
            offered.sort();
            EXPECT_EQ(offered, r.offered);
        }
        // The narrowing stays at the typed text even when a product was taken or nothing was
        // found; widening back to the whole filter is the case that empties it.
        EXPECT_EQ(box.narrowedTo(), QString::fromUtf8(r.narrowed));
    }
    // Checked once after the loop: none of the rows may have raised a dialog, not even those that
    // found nothing.
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}

TEST_P(ProductBoxTest, DropDownChoiceTypingAndShownText) {
    ProductBox box(t.db());
    box.setShowName(true);
    ProductHit got;
    bool fromDropDown = false;
    box.onChosen = [&](const ProductHit& p, bool dd) {
        got = p;
        fromDropDown = dd;
    };
    type(box, "MT-2");  // narrows the list to the prefix
    ASSERT_TRUE(box.picker()->isVisible());
    // Rows count from 0, so this is the second of the two offered, MT-2000.
    box.picker()->productGrid->setCurrentCell(1, 1);
    box.picker()->choose();
    EXPECT_TRUE(fromDropDown);
    EXPECT_EQ(got.no, "MT-2000");
    EXPECT_EQ(got.unit, "台");
    // With the name shown, the box text is no longer the bare number, so code that needs the
    // number must take it from the product.
    EXPECT_EQ(box.text(), "MT-2000[电机总成大]");
    // The clear flag is what lets the next leave() pass without looking up the number and name as
    // if they were typed.
    EXPECT_FALSE(box.isModified());

    box.leave();  // nothing typed since: no second look-up
    EXPECT_EQ(box.product().no, "MT-2000");
    // The signal alone counts as typing, even though the text is the same.
    emit box.textEdited(box.text());
    EXPECT_FALSE(box.hasProduct()) << "typing drops the taken product";

    box.openDropDown();
    // Still the two rows for MT-2, the text last looked up, and not a search for the longer text
    // now in the box.
    EXPECT_EQ(box.offered(), QStringList({"MT-200", "MT-2000"})) << "the narrowing stays for the drop-down";
    // The filter was empty before as well; setting it is enough to bring back all five rows.
    box.setFilter({});
    box.openDropDown();
    EXPECT_EQ(box.offered().size(), 5) << "a new filter undoes the narrowing";
    box.picker()->cancel();
    EXPECT_FALSE(box.picker()->isVisible());
    EXPECT_FALSE(box.hasProduct());
}

TEST_P(ProductBoxTest, EnterMovesOnAndPlusMovesBack) {
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    // Qt's focus chain follows the order in which widgets are created, so the three must be made
    // in this order for Enter and '+' to have a neighbour on each side.
    auto* before = new QLineEdit(&w);
    auto* box = new ProductBox(t.db(), &w);
    auto* after = new QLineEdit(&w);
    for (QWidget* c : {static_cast<QWidget*>(before), static_cast<QWidget*>(box), static_cast<QWidget*>(after)})
        lay->addWidget(c);
    w.show();
    box->setFocus();
    box->setText("MT-2000");
    // Set after setText, which clears it; without the flag Enter would have no typed text to look
    // up.
    box->setModified(true);
    press(box, Qt::Key_Return);
    EXPECT_EQ(box->product().no, "MT-2000") << "Enter looks typed text up";
    // The window's own focusWidget() is asked because it does not depend on the window being
    // active, as QApplication's does.
    EXPECT_EQ(w.focusWidget(), after);

    box->setFocus();
    // The key carries its text, which a plain QLineEdit would insert; the unchanged text below
    // shows that the box took the key for itself.
    press(box, Qt::Key_Plus, "+");
    EXPECT_EQ(w.focusWidget(), before);
    EXPECT_EQ(box->text(), "MT-2000") << "'+' is no text of the box";
}

MES_INSTANTIATE_ENGINES(ProductBoxTest);

}  // namespace
