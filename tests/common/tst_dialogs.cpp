// The boxes of the dialog seam as a user meets them: Enter on a question
// never answers Yes by itself; Esc gives the same safe answer.
#include "dialog_box.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace mes;

namespace {

struct BoxCase {
    Dialogs::Kind kind;
    bool withCancel;
    QMessageBox::StandardButton preset;  // default and focused
    Dialogs::Answer onEnter;
    const char* note;
};

TEST(DialogBoxes, EnterAndEscTakeThePresetButton) {
    const BoxCase cases[] = {
        {Dialogs::Kind::Question, false, QMessageBox::No, Dialogs::Answer::No, "a delete question"},
        {Dialogs::Kind::Question, true, QMessageBox::Cancel, Dialogs::Answer::Cancel, "a save-or-discard question"},
        {Dialogs::Kind::Warning, false, QMessageBox::Ok, Dialogs::Answer::Ok, "a warning"},
        {Dialogs::Kind::Information, false, QMessageBox::Ok, Dialogs::Answer::Ok, "a message"},
    };
    for (const BoxCase& c : cases) {
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
            SCOPED_TRACE(std::string(c.note) + " key " + std::to_string(key));
            const Dialogs::Message m{c.kind, "警告!", "是否要删除该记录?", c.withCancel};
            const std::unique_ptr<QMessageBox> box = messageBox(nullptr, m);
            ASSERT_NE(box->button(c.preset), nullptr);
            EXPECT_EQ(box->defaultButton(), box->button(c.preset));
            box->open();
            ASSERT_TRUE(box->isVisible());
            EXPECT_EQ(box->focusWidget(), box->button(c.preset));
            // The key goes where a user's would: to the focused button, else the box.
            QWidget* target = box->focusWidget() ? box->focusWidget() : box.get();
            QTest::keyClick(target, Qt::Key(key));
            EXPECT_FALSE(box->isVisible());
            EXPECT_EQ(box->clickedButton(), box->button(c.preset));
            EXPECT_EQ(answerOf(*box, m), c.onEnter);
        }
    }
}

// Yes stays one deliberate press away.
TEST(DialogBoxes, ClickingYesAnswersYes) {
    const Dialogs::Message m{Dialogs::Kind::Question, "系统提示", "删除此人员，确认删除吗？"};
    const std::unique_ptr<QMessageBox> box = messageBox(nullptr, m);
    box->open();
    box->button(QMessageBox::Yes)->click();
    EXPECT_EQ(answerOf(*box, m), Dialogs::Answer::Yes);
}

}  // namespace
