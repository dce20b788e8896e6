/*
 * Builds one form page per record kind in a stack and moves entries between the controls and a
 * name-to-text map, which is what loading, checking and saving work on. The object names given in
 * the build functions are the keys of that map. The dialog relies on a fixed order: record and
 * kind first, then the lookups, then ClearPage or LoadRecord, because an entry can only be
 * selected in a filled combo. confirm checks, saves and logs, then closes the dialog or keeps it
 * open for further entries, all on one shared edit state.
 */
#include "edit_dialog.h"

#include "action.h"
#include "dialog_buttons.h"
#include "dialogs.h"
#include "grid_model.h"
#include "list_specs.h"
#include "pickers/picker_store.h"
#include "pickers/product_box.h"
#include "staff/org_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace mes::dbtab {

namespace {

// Whole window heights of the pages; the client area is 302 wide.
int pageHeight(int kind) {
    // A kind without a case of its own, such as the defective-goods bill, gets the default height.
    switch (kind) {
    case kClient: return 530;
    case kPartner: return 510;
    case kStation: return 236;
    case kRouting: return 250;
    default: return 420;
    }
}

// Combos that give their entry's text (and its key as "<name>.id"), not its position.
const char* const kTextCombo = "mesTextCombo";
const QString kQty = QStringLiteral(",0.00;-,0.00");

QLineEdit* line(QFormLayout* f, const QString& label, const QString& name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    f->addRow(label, e);
    return e;
}

QPlainTextEdit* memo(QFormLayout* f, const QString& label, const QString& name) {
    auto* e = new QPlainTextEdit;
    e->setObjectName(name);
    // Tab leaves the memo instead of being typed into it. Enter still starts a new line there,
    // because the constructor installs its event filter on line edits and combos only.
    e->setTabChangesFocus(true);
    e->setMaximumHeight(60);
    f->addRow(label, e);
    return e;
}

// An editable combo is marked as a text combo whatever asText says, since typed text need not have
// a position in the list. With f null the combo gets neither row nor parent, and the caller must
// give it one.
QComboBox* combo(QFormLayout* f, const QString& label, const QString& name, bool editable, bool asText) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(editable);
    c->setProperty(kTextCombo, asText || editable);
    if (f) f->addRow(label, c);
    return c;
}

// Digits, '-', '.' (the fax and credit boxes).
void numericKeys(QLineEdit* e) {
    // Limits the characters, not their order: "1-2.3" and an empty text also match, so a value
    // from such a box need not be a number.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), e));
}

// Commas are removed first, so text that is already formatted can be passed in again: "1,234.5" is
// read as 1234.5 and then formatted. Text that is no number, the empty one included, comes back
// unchanged.
QString quantityText(const QString& v) {
    bool ok = false;
    const double d = QString(v).remove(QLatin1Char(',')).toDouble(&ok);
    return ok ? grid::formatNumber(kQty, d) : v;
}

}  // namespace

// All pages are built here whichever kind is shown later, so ctx_.db must not be null even for a
// client or station: buildBillPage dereferences it.
TfrmDBEdit::TfrmDBEdit(WindowContext ctx, QWidget* parent) : QDialog(parent), ctx_(std::move(ctx)) {
    pages_ = new QStackedWidget(this);
    pageOf_[kClient] = buildPartnerPage(true);
    pageOf_[kPartner] = buildPartnerPage(false);
    pageOf_[kStation] = buildStationPage();
    pageOf_[kRouting] = buildRoutingPage();
    pageOf_[kErrBill] = buildBillPage();
    for (QWidget* p : {pageOf_[kClient], pageOf_[kPartner], pageOf_[kStation], pageOf_[kRouting], pageOf_[kErrBill]})
        pages_->addWidget(p);
    auto* lay = new QVBoxLayout;
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(pages_);
    layOutWithButtons(this, lay, QStringLiteral("确定(&O)"), [this] { confirm(); }, QStringLiteral("取消(&C)"));
    // Runs after the pages and buttons exist, because findChildren sees only what is already
    // there. It also reaches the line edits inside editable combos.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) w->installEventFilter(this);
}

// Clients and partners share this layout and differ in the name prefix: "NO" becomes "edtCNO" for
// a client and "edtSNO" for a partner. Only the client page has the credit box.
QWidget* TfrmDBEdit::buildPartnerPage(bool client) {
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    const QString p = client ? QStringLiteral("edtC") : QStringLiteral("edtS");
    line(f, client ? QStringLiteral("客户编号：") : QStringLiteral("单位编号："), p + QStringLiteral("NO"));
    line(f, client ? QStringLiteral("客户名称：") : QStringLiteral("单位名称："), p + QStringLiteral("Name"));
    line(f, QStringLiteral("信誉等级："), p + QStringLiteral("Level"));
    if (client) numericKeys(line(f, QStringLiteral("信誉额度："), QStringLiteral("edtCCreditDegree")));
    line(f, client ? QStringLiteral("代    表：") : QStringLiteral("企业代表："), p + QStringLiteral("Man"));
    line(f, QStringLiteral("电    话："), p + QStringLiteral("Phone"));
    numericKeys(line(f, QStringLiteral("传    真："), p + QStringLiteral("Fax")));
    // Go by the label, not the name: this box holds the e-mail address. The name is the key of the
    // value, so renaming it here alone would cut it off from loading and saving.
    line(f, QStringLiteral("电子信箱："), p + QStringLiteral("Mobile"));
    line(f, QStringLiteral("开 户 行："), p + QStringLiteral("info"));
    line(f, QStringLiteral("帐    号："), p + QStringLiteral("AccountNo"));
    // One key suffix with two meanings: the tax number of a client, but the barcode number of a
    // partner.
    line(f, client ? QStringLiteral("税    号：") : QStringLiteral("条码编号："), p + QStringLiteral("DutiesNo"));
    line(f, QStringLiteral("送货地址："), p + QStringLiteral("Address"));
    line(f, QStringLiteral("商务地址："), p + QStringLiteral("Commerce"));
    combo(f, QStringLiteral("类    型："), client ? QStringLiteral("cbCType") : QStringLiteral("cbSType"), false, false);
    memo(f, client ? QStringLiteral("备\u3000\u3000注：") : QStringLiteral("备    注："),
         client ? QStringLiteral("moCRemark") : QStringLiteral("moSupplyRemark"));
    return page;
}

QWidget* TfrmDBEdit::buildStationPage() {
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    line(f, QStringLiteral("工序名称："), QStringLiteral("edtInSubNo"));
    // The page value is the position in the list, so reordering stationClasses() changes what a
    // given number means.
    combo(f, QStringLiteral("工序分类："), QStringLiteral("edtInSubPrdtName"), false, false)->addItems(stationClasses());
    memo(f, QStringLiteral("工序描述："), QStringLiteral("edtInSubPlace"));
    // Never shown, but values() still reports its state, so a setting loaded into it goes along
    // when the record is saved.
    auto* hidden = new QCheckBox(QStringLiteral("需排班"), page);
    hidden->setObjectName(QStringLiteral("radBtn"));
    hidden->hide();
    return page;
}

QWidget* TfrmDBEdit::buildRoutingPage() {
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    line(f, QStringLiteral("工艺条码："), QStringLiteral("Edt_RoutBarcode"));
    line(f, QStringLiteral("工艺名称:"), QStringLiteral("EdtRoutname"));
    memo(f, QStringLiteral("工艺描述:"), QStringLiteral("RoutRemark"));
    combo(f, QStringLiteral("转向工序:"), QStringLiteral("CmbTowork"), false, true);
    combo(f, QStringLiteral("状    态:"), QStringLiteral("Cmbstate"), false, false)->addItems(routingStates());
    // Hidden companion of CmbTowork with its own value. It has no form row, so it is given the
    // page as parent by hand; without that, control() and values() would not find it.
    QComboBox* step = combo(nullptr, {}, QStringLiteral("CmbWproc"), false, true);
    step->setParent(page);
    step->hide();
    return page;
}

QWidget* TfrmDBEdit::buildBillPage() {
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    line(f, QStringLiteral("单    号："), QStringLiteral("edtNo"));
    product_ = new ProductBox(*ctx_.db, page);
    product_->setObjectName(QStringLiteral("deptDuct"));
    product_->setNoMatch(ProductBox::NoMatch::OpenNarrowed);
    f->addRow(QStringLiteral("编    号："), product_);
    for (const auto& [label, name] : {std::pair{QStringLiteral("总 数 量："), QStringLiteral("ComeNum")},
                                      std::pair{QStringLiteral("不合格数量："), QStringLiteral("errnum")}}) {
        QLineEdit* e = line(f, label, name);
        numericKeys(e);
        connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(quantityText(e->text())); });
    }
    // Description, treatment and person in charge accept free text beside the listed entries. The
    // partner combo is not editable, so a partner can only be picked from the list, with its key.
    combo(f, QStringLiteral("不合格描述："), QStringLiteral("edtDiscr"), true, true);
    combo(f, QStringLiteral("处理意见："), QStringLiteral("edtDeal"), true, true);
    combo(f, QStringLiteral("往来单位："), QStringLiteral("cobClient"), false, true);
    combo(f, QStringLiteral("责 任 人："), QStringLiteral("ComMan"), true, true);
    line(f, QStringLiteral("条码或批次："), QStringLiteral("edtCodebar"));
    return page;
}

// Has to run before LoadRecord, which reads the row with this id. ClearPage overwrites both values
// with those of a new record.
void TfrmDBEdit::setRecord(qint64 id, bool isNew) {
    state_.id = id;
    state_.isNew = isNew;
}

// Must come before anything that looks up a control, as control() searches the page of kind_ only.
// A kind without a page leaves the shown page as it is. The title set here also goes into the log
// when confirm saves, unless the caller changes it.
void TfrmDBEdit::SetEditType(int kind) {
    kind_ = kind;
    if (QWidget* p = pageOf_.value(kind)) pages_->setCurrentWidget(p);
    setWindowTitle(editCaption(kind));
    setFixedSize(302, pageHeight(kind));
}

QWidget* TfrmDBEdit::page() const { return pageOf_.value(kind_); }

// Gives null while the kind has no page or when the page has no control of that name; callers that
// cast the result without a check rely on the name being on the current page.
QWidget* TfrmDBEdit::control(const QString& name) const {
    QWidget* p = page();
    return p ? p->findChild<QWidget*>(name) : nullptr;
}

void TfrmDBEdit::fillCategory(const QString& name, int typeId) {
    auto* c = qobject_cast<QComboBox*>(control(name));
    if (!c) return;
    c->clear();
    runAction(this, QStringLiteral("读取代码失败！"), [&] { c->addItems(codeTexts(*ctx_.db, typeId)); });
    // Qt selects the first entry when an empty combo is filled; this takes that choice back, so no
    // type is preset.
    c->setCurrentIndex(-1);
}

// KIND must be the one given to SetEditType, because the combos are looked up on the current page
// and used without a null check.
void TfrmDBEdit::FillLookups(int kind) {
    runAction(this, QStringLiteral("读取列表失败！"), [&] {
        if (kind == kClient) fillCategory(QStringLiteral("cbCType"), 0);
        if (kind == kPartner) fillCategory(QStringLiteral("cbSType"), 1);
        if (kind == kRouting) {
            const PickList steps = stepList(*ctx_.db);
            auto* to = qobject_cast<QComboBox*>(control(QStringLiteral("CmbTowork")));
            auto* step = qobject_cast<QComboBox*>(control(QStringLiteral("CmbWproc")));
            to->clear();
            step->clear();
            for (int i = 0; i < steps.keys.size(); ++i) {
                // Each entry carries its key as item data, since the text alone may not tell two
                // steps apart.
                to->addItem(steps.texts.at(i), steps.keys.at(i));
                step->addItem(steps.texts.at(i), steps.keys.at(i));
            }
            // The extra choice stands last, under the key -1, and is offered only as a target:
            // CmbWproc does not get it.
            to->addItem(nextStationText(), qint64(-1));
        }
        if (kind == kErrBill) {
            const PickList partners = partnersByName(*ctx_.db);
            auto* client = qobject_cast<QComboBox*>(control(QStringLiteral("cobClient")));
            client->clear();
            for (int i = 0; i < partners.keys.size(); ++i) client->addItem(partners.texts.at(i), partners.keys.at(i));
            // These lists carry no keys, so values() gives only their text and no ".id" entry.
            auto fill = [&](const char* name, const QStringList& items) {
                auto* c = qobject_cast<QComboBox*>(control(QString::fromLatin1(name)));
                c->clear();
                c->addItems(items);
            };
            fill("ComMan", staffNamesByDepartment(*ctx_.db));
            fill("edtDiscr", codeTexts(*ctx_.db, 25));
            fill("edtDeal", codeTexts(*ctx_.db, 26));
        }
    });
}

// Serves a new record at opening and again after each saved new one, when confirm readies the page
// for the next. It leaves state_.classId alone, so clients entered in a row keep the class the
// caller set.
void TfrmDBEdit::ClearPage(int kind) {
    state_.isNew = true;
    state_.id = 0;
    state_.loadedNo.clear();
    state_.loadedName.clear();
    state_.audited = false;
    state_.stamp.clear();
    // The line edit inside an editable combo is skipped; it is reset with its combo below.
    for (QLineEdit* e : page()->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget())) e->clear();
    for (QPlainTextEdit* e : page()->findChildren<QPlainTextEdit*>()) e->clear();
    for (QCheckBox* b : page()->findChildren<QCheckBox*>()) b->setChecked(false);
    // The first entry is the general default, and an empty list gets no selection. The kinds below
    // undo this where nothing should be preset.
    for (QComboBox* c : page()->findChildren<QComboBox*>()) c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    if (kind == kClient || kind == kPartner) {
        const QString p = kind == kClient ? QStringLiteral("edtC") : QStringLiteral("edtS");
        setValue(p + QStringLiteral("Level"), QStringLiteral("0"));
        if (kind == kClient) setValue(QStringLiteral("edtCCreditDegree"), QStringLiteral("0"));
        // "-1" lies outside the list, so setValue leaves the type unselected.
        setValue(kind == kClient ? QStringLiteral("cbCType") : QStringLiteral("cbSType"), QStringLiteral("-1"));
        state_.csFlag = kind == kClient ? 0 : 1;
        control(p + QStringLiteral("NO"))->setFocus();
    } else if (kind == kRouting) {
        setValue(QStringLiteral("Cmbstate"), QStringLiteral("-1"));
        // The barcode can be typed for a new routing code only; LoadRecord locks it for a stored
        // one.
        qobject_cast<QLineEdit*>(control(QStringLiteral("Edt_RoutBarcode")))->setReadOnly(false);
        control(QStringLiteral("Edt_RoutBarcode"))->setFocus();
    } else if (kind == kErrBill) {
        product_->clearProduct();
        setValue(QStringLiteral("ComeNum"), quantityText(QStringLiteral("0")));
        setValue(QStringLiteral("errnum"), quantityText(QStringLiteral("0")));
        // The proposed number depends on the database and the day, so it is fetched for each new
        // bill. If that fails, the box stays empty from the clearing above and a number can be
        // typed.
        runAction(this, QStringLiteral("单号生成失败！"),
                  [&] { setValue(QStringLiteral("edtNo"), proposeErrDuctNo(*ctx_.db, ctx_.today())); });
        product_->setFocus();
    }
}

// Fills the page from the row whose id setRecord stored. It returns false when the read fails or
// the row is not found, and the controls are then untouched.
bool TfrmDBEdit::LoadRecord(int kind) {
    PageValues v;
    bool found = false;
    // Copied first because state_ itself is handed to loadRecord in the same call.
    const qint64 id = state_.id;
    if (!runAction(this, QStringLiteral("读取记录失败！"), [&] { found = loadRecord(*ctx_.db, kind, id, v, state_); }))
        return false;
    if (!found) return false;
    // A client opened from the partner list keeps its types in its own category.
    if (kind == kPartner && state_.csFlag == 0) fillCategory(QStringLiteral("cbSType"), 0);
    // Comes after any refill of the type list: the type is set by position, and fillCategory would
    // clear the selection again.
    setValues(v);
    if (kind == kRouting) qobject_cast<QLineEdit*>(control(QStringLiteral("Edt_RoutBarcode")))->setReadOnly(true);
    if (kind == kErrBill) {
        setValue(QStringLiteral("ComeNum"), quantityText(v.value(QStringLiteral("ComeNum"))));
        setValue(QStringLiteral("errnum"), quantityText(v.value(QStringLiteral("errnum"))));
        product_->clearProduct();
        product_->setText(v.value(QStringLiteral("deptDuct")));
        // A missing or unreadable key converts to 0, and the box then gets the text but no
        // product.
        const qint64 productId = v.value(QStringLiteral("deptDuct.id")).toLongLong();
        if (productId > 0) product_->setProduct(ProductHit(productId, v.value(QStringLiteral("deptDuct")), QString()));
    }
    return true;
}

// Sets a control by its name and does nothing when the name is not on the page. A text combo looks
// for the entry; unknown text is typed into an editable combo and clears the selection of a fixed
// one.
void TfrmDBEdit::setValue(const QString& name, const QString& value) {
    QWidget* w = control(name);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->property(kTextCombo).toBool()) {
            int i = c->findText(value);
            if (c->isEditable() && i < 0) c->setEditText(value);
            else c->setCurrentIndex(i);
        } else {
            bool ok = false;
            const int i = value.toInt(&ok);
            // With three entries "2" selects the last one, while "3", "-1" and "abc" all select
            // nothing.
            c->setCurrentIndex(ok && i >= 0 && i < c->count() ? i : -1);
        }
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(value);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(value);
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        b->setChecked(value == QLatin1String("1"));
    }
}

void TfrmDBEdit::setValues(const PageValues& v) {
    for (auto it = v.begin(); it != v.end(); ++it)
        if (!it.key().endsWith(QLatin1String(".id"))) setValue(it.key(), it.value());
    // Entries with keys are chosen by key alone: step names repeat across
    // products, partner names may too. A key no entry has chooses nothing.
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!it.key().endsWith(QLatin1String(".id"))) continue;
        // Cuts off ".id", so "CmbTowork.id" leads to CmbTowork; its value "-1" then selects the
        // next-station entry. Editable combos are passed over and keep the text from the first
        // pass.
        auto* c = qobject_cast<QComboBox*>(control(it.key().chopped(3)));
        if (c && !c->isEditable()) c->setCurrentIndex(c->findData(it.value().toLongLong()));
    }
}

// The reverse of setValues: collects the named controls of the current page as text. A text combo
// gives its text, another combo its position, with "-1" for no selection, and a check box "1" or
// "0".
PageValues TfrmDBEdit::values() const {
    PageValues v;
    QWidget* p = page();
    if (!p) return v;
    for (QWidget* w : p->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Skips labels and other unnamed children as well as the helper widgets Qt names "qt_...".
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->property(kTextCombo).toBool()) {
                v[name] = c->currentText();
                // An editable combo can keep its old index while other text is typed over it. The
                // key is added only if the shown text still is that of the selected entry;
                // otherwise new text would be saved with the key of another entry.
                if (c->currentIndex() >= 0 && c->itemText(c->currentIndex()) == c->currentText() &&
                    c->currentData().isValid())
                    v[name + QStringLiteral(".id")] = c->currentData().toString();
            } else {
                v[name] = QString::number(c->currentIndex());
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // This text was already read through the combo.
            if (qobject_cast<QComboBox*>(e->parentWidget())) continue;
            v[name] = e->text();
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            v[name] = m->toPlainText();
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            v[name] = b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        }
    }
    // The box's text alone does not carry the key, so it is added here, and only when a product is
    // taken.
    if (kind_ == kErrBill && product_->hasProduct()) v[QStringLiteral("deptDuct.id")] = QString::number(product_->product().id);
    return v;
}

bool TfrmDBEdit::confirm() {
    if (kind_ == kErrBill) {
        // Typed text that does not name the taken product is looked up now.
        const QString typed = product_->text().trimmed();
        if (!typed.isEmpty() && (!product_->hasProduct() || product_->product().no != typed)) product_->lookUp();
        // Worked out after the lookup, which may have changed text and product. An empty box
        // counts as found; the flag is false only for text that is not the number of the taken
        // product.
        state_.productFound = product_->text().trimmed().isEmpty() ||
                              (product_->hasProduct() && product_->product().no == product_->text().trimmed());
    }
    // Read once, after the lookup, so that the check, the save and the new loaded values all use
    // the same entries.
    const PageValues v = values();
    db::Database& db = *ctx_.db;
    // A check that cannot read the database says so; it never passes for "taken".
    BrokenRule r;
    if (!runAction(this, QStringLiteral("数据读取失败！"), [&] {
            // The rules reach the database only through this callback, which asks whether a value
            // is already taken.
            r = validatePage(kind_, v, state_, [&db](const QString& what, const QString& value, const EditState& s) {
                return valueTaken(db, what, value, s);
            });
        }))
        return false;
    if (!r.isEmpty()) {
        Dialogs::warning(this, r.caption, r.message);
        if (QWidget* w = control(r.focus)) w->setFocus();
        return false;
    }
    // Kept for the log text and the choice below, because state_ is replaced after the save.
    const bool wasNew = state_.isNew;
    // The save works on a copy. If it fails, state_ still describes the record as it was before,
    // and OK can be pressed again.
    EditState next = state_;
    QString remark;
    // A failed or refused save keeps the entries and writes no log; a
    // refusal (a row changed or taken by another PC) says so in its words.
    if (!runChecked(this, QStringLiteral("数据保存失败！"), Dialogs::Kind::Warning,
                    [&] { remark = saveRecord(db, kind_, v, next, ctx_.today()); }))
        return false;
    state_ = next;
    // An empty remark means there is nothing to log.
    if (!remark.isEmpty() && ctx_.log)
        ctx_.log(wasNew ? QStringLiteral("增加") : QStringLiteral("修改"), windowTitle(), remark);
    // Called while the dialog is still open, so the caller's list is already up to date when
    // several records are entered in a row.
    if (afterSave_) afterSave_();
    // A station closes the dialog after saving, new or changed. The other kinds stay open: a new
    // record gives way to an empty page, a changed one remains shown.
    if (kind_ == kStation) {
        accept();
    } else if (wasNew) {
        ClearPage(kind_);
    } else {
        // The dialog stays on the changed row, so the loaded number moves on to the one just
        // saved; another OK would otherwise start from the number read at opening.
        state_.loadedNo = v.value(kind_ == kRouting ? QStringLiteral("Edt_RoutBarcode")
                                  : kind_ == kClient ? QStringLiteral("edtCNO")
                                  : kind_ == kErrBill ? QStringLiteral("edtNo")
                                                      : QStringLiteral("edtSNO")).trimmed();
        state_.loadedName = v.value(kind_ == kRouting ? QStringLiteral("EdtRoutname")
                                    : kind_ == kClient ? QStringLiteral("edtCName")
                                                       : QStringLiteral("edtSName")).trimmed();
    }
    return true;
}

bool TfrmDBEdit::eventFilter(QObject* watched, QEvent* event) {
    // Enter walks to the next control; the product box walks on its own.
    if (event->type() == QEvent::KeyPress && watched != product_) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            // Swallows the key. Passed on, Enter could reach the dialog's default button and
            // confirm a half-filled page.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The result does not tell whether anything was saved: after a new client is saved the page is
// cleared and the dialog may then be cancelled. Callers that need to know must use afterSave.
int editRecord(const WindowContext& ctx, QWidget* parent, int kind, bool isNew, qint64 id,
               std::function<void()> afterSave, qint64 clientClass) {
    TfrmDBEdit dlg(ctx, parent);
    dlg.setRecord(id, isNew);
    dlg.setClientClass(clientClass);
    dlg.setAfterSave(std::move(afterSave));
    dlg.SetEditType(kind);
    dlg.setWindowTitle(dlg.GetEditCaption(kind));
    dlg.FillLookups(kind);
    if (isNew) dlg.ClearPage(kind);
    else if (!dlg.LoadRecord(kind)) return QDialog::Rejected;
    return Dialogs::run(dlg);
}

}  // namespace mes::dbtab
