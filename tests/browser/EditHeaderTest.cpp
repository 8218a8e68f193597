// The header editing dialog and its logic: the customer picked from the address book and copied
// into the job database when it lacks it, the comment, the result, the labels by test kind and
// the close question.
#include "SeriesDb.h"

#include "addressbook/AddressBook.h"
#include "addressbook/CustomerId.h"
#include "addressbook/ui/AddressEntryDialog.h"
#include "addressbook/ui/CustomerPicker.h"
#include "browser/HeaderEdit.h"
#include "browser/ui/EditHeaderForm.h"
#include "common/AppError.h"
#include "common/SettingsStore.h"
#include "help/ui/HelpWindow.h"
#include "jobdb/JobDatabase.h"
#include "support/ModalDriver.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {
TEST(HeaderEditLogicTest, LabelsByTestKind) {
    struct Case {
        int paramId;
        const char* first;
        const char* second;
        bool result;
    };
    // Kinds 30 and 33 share their labels and 40 differs in the first one. 52 and 11 share their
    // labels, but only 52 hides the result.
    const Case cases[] = {
        {30, "Alapanyag:", "Vizsgálati közeg:", true},
        {33, "Alapanyag:", "Vizsgálati közeg:", true},
        {40, "Vizsgálat:", "Vizsgálati közeg:", true},
        {52, "Mérés jellege:", "Vezeték / Vizsgálat jellege:", false},
        {11, "Mérés jellege:", "Vezeték / Vizsgálat jellege:", true},
    };
    for (const Case& c : cases) {
        const THeaderLabels labels = HeaderLabels(c.paramId);
        EXPECT_EQ(labels.first, QString::fromUtf8(c.first)) << c.paramId;
        EXPECT_EQ(labels.second, QString::fromUtf8(c.second)) << c.paramId;
        EXPECT_EQ(labels.resultVisible, c.result) << c.paramId;
    }
    // The comment limit is 255 characters, so 5 used leaves 250.
    EXPECT_EQ(RemainingCharsText(5), QStringLiteral("Megadható jelek még: 250"));
    // Line breaks, CR and LF alike, are removed without putting a space in their place.
    EXPECT_EQ(OneParagraph(QStringLiteral("a\r\nb\nc")), QStringLiteral("abc"));
}

// A job database with two customers and three series, an address book with two customers (one
// of them also in the job database), and the job database opened as a window opens it.
class EditHeaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SeriesDb job;
    QString kovacs, szabo; // in the job database; Kovács is in the address book too
    QString nagy;          // only in the address book
    // Header ids of the three series created in SetUp.
    qint64 unknownSeries = 0, kovacsSeries = 0, kind52Series = 0;
    std::unique_ptr<TAddressBook> book;
    ScriptedPrompts prompts;
    TJobDatabaseHost host;
    // Built after `dir`, whose path it uses. The declaration order of these members is what makes
    // that hold.
    SettingsStore settings{dir.filePath(QStringLiteral("settings.conf"))};
    std::unique_ptr<TJobDatabase> db;

    void SetUp() override {
        kovacs = job.AddCustomer(1, QStringLiteral("Kovács Ödön"), QStringLiteral("Fő u. 1"), QStringLiteral("1051"),
                                 QStringLiteral("Budapest"));
        szabo = job.AddCustomer(2, QStringLiteral("Szabó"));
        // One series has the unknown customer and two belong to Kovács, the last one with test
        // kind 52.
        unknownSeries = job.AddSeries(kUnknownId, At(2024, 3, 1), QStringLiteral("P1"));
        kovacsSeries = job.AddSeries(kovacs, At(2024, 3, 2), QStringLiteral("P2"), 1);
        // A test kind 52 (the schema does not list it; the dialog knows it all the same).
        job.connection->Execute(QStringLiteral("insert into PrufParams (param_id, m_param_id, g_param_id, prufung, "
                                               "leitung) values (52, '9', '0', 'Próba', 'Víz')"));
        kind52Series = job.AddSeries(kovacs, At(2024, 3, 3), QStringLiteral("P3"), 2, 52);
        // The job database is closed here and then opened again below through TJobDatabase, as the
        // program opens it.
        job.Close();
        book = std::make_unique<TAddressBook>(dir.filePath(QStringLiteral("adress.mdb")));
        // Kovács is entered with the same id as in the job database, so picking him must not copy
        // a row.
        book->Connection().Execute(InsertUserStatement(), InsertUserParams({kovacs, QStringLiteral("Kovács Ödön"),
                                                                            QStringLiteral("Fő u. 1")}));
        nagy = NewGuidText();
        book->Connection().Execute(InsertUserStatement(), InsertUserParams({nagy,
                                                                            QStringLiteral("Nagy Éva"),
                                                                            QStringLiteral("Kossuth tér 2"),
                                                                            QStringLiteral("7621"),
                                                                            QStringLiteral("Pécs"),
                                                                            {},
                                                                            {}}));
        // The address book is read again so that its list holds both rows inserted above.
        book->Reread();
        db = std::make_unique<TJobDatabase>(prompts, host, settings);
        ASSERT_TRUE(db->OpenJobDatabase(job.path, omOpen));
    }
    void TearDown() override {
        // Clearing the modified flag first means TryClose meets no unsaved changes.
        db->SetModified(false);
        db->TryClose();
    }

    // The dialog on the series `headerId`, shown.
    std::unique_ptr<TEditheaderForm> Open(qint64 headerId) {
        // The dialog edits the current row of HeadersQuery, so the row with `headerId` is made
        // current first. If no row has that id, the position is left as it was.
        DbQuery& headers = db->HeadersQuery;
        const int f = headers.FieldIndex(QStringLiteral("header_id"));
        for (int row = 0; row < headers.RecordCount(); ++row)
            if (headers.Value(row, f).toLongLong() == headerId)
                headers.MoveTo(row);
        auto form = std::make_unique<TEditheaderForm>(*db, *book, prompts);
        form->show();
        return form;
    }
    qint64 Users() { return db->Connection()->SelectValue(QStringLiteral("select count(*) from users")).toLongLong(); }
    QString HeaderUser(qint64 headerId) {
        return db->Connection()
            ->SelectValue(QStringLiteral("select user_id from headers where header_id=:h"), {{"h", headerId}})
            .toString();
    }
};

TEST_F(EditHeaderTest, UnknownCustomerShowsIsmeretlenAndTheDetailsOfTheCustomer) {
    auto form = Open(unknownSeries);
    EXPECT_EQ(form->Picker()->Text(), QStringLiteral("Ismeretlen"));
    EXPECT_FALSE(form->Changed());
    form = Open(kovacsSeries);
    EXPECT_EQ(form->Picker()->Text(), QStringLiteral("Kovács Ödön"));
    EXPECT_EQ(form->ValueLabel(QStringLiteral("StreetValue"))->text(), QStringLiteral("Fő u. 1"));
    // The date label follows day.month.year and then the time. 255 characters left means the
    // comment is empty.
    EXPECT_EQ(form->ValueLabel(QStringLiteral("DateValue"))->text(), QStringLiteral("02.03.2024 - 10:00"));
    EXPECT_EQ(form->RemainingLabel()->text(), QStringLiteral("Megadható jelek még: 255"));
    EXPECT_TRUE(form->ResultGroup()->isVisible());
    // For kind 52 the result group stays hidden, as HeaderLabels says.
    EXPECT_FALSE(Open(kind52Series)->ResultGroup()->isVisible());
}

TEST_F(EditHeaderTest, PickCopiesTheAddressOnlyWhenTheJobDatabaseLacksIt) {
    const qint64 before = Users();
    auto form = Open(unknownSeries);
    // Kovács is already in the job database, so no row is copied.
    form->Picker()->Pick(kovacs); // the job database holds it
    EXPECT_EQ(Users(), before);
    // Nagy is only in the address book, so her row, with ort "Pécs", is copied into the job
    // database. Picking her a second time adds nothing more.
    form->Picker()->Pick(nagy);
    EXPECT_EQ(Users(), before + 1);
    EXPECT_EQ(db->Connection()
                  ->SelectValue(QStringLiteral("select ort from users where user_id=:u"), {{"u", nagy}})
                  .toString(),
              QStringLiteral("Pécs"));
    EXPECT_EQ(form->ValueLabel(QStringLiteral("OrtValue"))->text(), QStringLiteral("Pécs"));
    form->Picker()->Pick(nagy);
    EXPECT_EQ(Users(), before + 1);
    // OK writes the header and marks the job database modified.
    form->accept();
    EXPECT_EQ(HeaderUser(unknownSeries), nagy);
    EXPECT_TRUE(db->Modified());
}

TEST_F(EditHeaderTest, ExistingJobDatabaseRowIsNeverChanged) {
    // The address book's copy of Kovács changes. Picking him still leaves the job database row as
    // it was, since a row that exists is never overwritten.
    book->Connection().Execute(QStringLiteral("update users set street='Új utca 9' where user_id=:u"), {{"u", kovacs}});
    book->Reread();
    auto form = Open(unknownSeries);
    form->Picker()->Pick(kovacs);
    EXPECT_EQ(db->Connection()
                  ->SelectValue(QStringLiteral("select street from users where user_id=:u"), {{"u", kovacs}})
                  .toString(),
              QStringLiteral("Fő u. 1"));
}

TEST_F(EditHeaderTest, CancelAfterPickKeepsTheCopiedRowAndTheHeader) {
    auto form = Open(unknownSeries);
    form->Picker()->Pick(nagy);
    // Yes closes the dialog without writing the header. The row copied at the pick stays in the
    // job database all the same, and the database is not marked modified.
    prompts.answers.push_back(Prompts::Answer::Yes); // discard the changes
    form->reject();
    EXPECT_EQ(prompts.questions, QStringList({"Adatok módosítva. Akarja a módosításokat elvetni?"}));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(HeaderUser(unknownSeries), kUnknownId);
    EXPECT_EQ(
        db->Connection()->SelectValue(QStringLiteral("select count(*) from users where user_id=:u"), {{"u", nagy}}), 1);
    EXPECT_FALSE(db->Modified());
}

TEST_F(EditHeaderTest, CommentChangeAsksOnExitAndNoKeepsTheText) {
    auto form = Open(kovacsSeries);
    form->CommentMemo()->setFocus();
    QTest::keyClicks(form->CommentMemo(), QStringLiteral("szivargas"));
    // Return adds no line break: "szivargas" and " ok" make 12 characters, which leaves 255 - 12 =
    // 243.
    QTest::keyClick(form->CommentMemo(), Qt::Key_Return);
    QTest::keyClicks(form->CommentMemo(), QStringLiteral(" ok"));
    EXPECT_EQ(form->CommentMemo()->toPlainText(), QStringLiteral("szivargas ok"));
    EXPECT_EQ(form->RemainingLabel()->text(), QStringLiteral("Megadható jelek még: 243"));
    // No keeps the dialog open with its text, and a later accept writes that text into the header.
    prompts.answers.push_back(Prompts::Answer::No);
    form->reject();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CommentMemo()->toPlainText(), QStringLiteral("szivargas ok"));
    form->accept();
    EXPECT_EQ(db->Connection()
                  ->SelectValue(QStringLiteral("select comment from headers where header_id=:h"), {{"h", kovacsSeries}})
                  .toString(),
              QStringLiteral("szivargas ok"));
}

TEST_F(EditHeaderTest, CommentStopsAt255Characters) {
    auto form = Open(kovacsSeries);
    form->CommentMemo()->setPlainText(QString(254, QLatin1Char('x')));
    // 254 characters plus "yz" gives 255: "y" fits and "z" is dropped.
    QTest::keyClicks(form->CommentMemo(), QStringLiteral("yz"));
    EXPECT_EQ(form->CommentMemo()->toPlainText().size(), 255);
    EXPECT_EQ(form->RemainingLabel()->text(), QStringLiteral("Megadható jelek még: 0"));
    // Pasted text beyond the limit and line breaks are dropped.
    form->CommentMemo()->setPlainText(QStringLiteral("a\nb") + QString(300, QLatin1Char('c')));
    // Setting the text also keeps only one paragraph and the limit: "a\nb" becomes "ab", leaving
    // 253 of the 300 "c".
    EXPECT_EQ(form->CommentMemo()->toPlainText(), QStringLiteral("ab") + QString(253, QLatin1Char('c')));
}

TEST_F(EditHeaderTest, TypedNamesAndTheNotInListQuestion) {
    // The header's own customer name, missing from the address book: no question.
    auto form = Open(kovacsSeries);
    // Kovács is deleted from the address book after the dialog opened. His name, still the
    // header's own, asks nothing.
    book->Connection().Execute(QStringLiteral("delete from users where user_id=:u"), {{"u", kovacs}});
    book->Reread();
    form->Picker()->SetText(QStringLiteral("Kovács Ödön"));
    form->PickerLeft();
    EXPECT_TRUE(prompts.questions.isEmpty());

    // The name of a customer in the list picks it.
    form->Picker()->SetText(QStringLiteral("nagy éva"));
    form->PickerLeft();
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_EQ(form->Edit().UserId.toString(), nagy);

    // A new name, declined: nothing added.
    form->Picker()->SetText(QStringLiteral("Fekete Péter"));
    prompts.answers.push_back(Prompts::Answer::No);
    form->PickerLeft();
    EXPECT_EQ(prompts.questions, QStringList({"Új megrendelo \"Fekete Péter\"\r\nbevitele a címlistába?"}));
    // With Kovács deleted and the answer No, the address book still holds only Nagy.
    EXPECT_EQ(book->RowCount(), 1);
}

TEST_F(EditHeaderTest, TypingOpensTheDropDownOnTheMatchesAndEscapeRestoresTheName) {
    auto form = Open(unknownSeries);
    TCustomerPicker* picker = form->Picker();
    picker->LineEdit()->clear();
    QTest::keyClicks(picker->LineEdit(), QStringLiteral("na"));
    // Typing "na" opens the drop-down on the matches, and only Nagy Éva matches. Column 1 of the
    // drop-down is the street.
    ASSERT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->DropDown()->model()->rowCount(), 1);
    EXPECT_EQ(picker->DropDown()->width(), TCustomerPicker::DropDownWidth);
    EXPECT_EQ(picker->DropDown()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Utca"));
    picker->DropDown()->hide();
    // Hiding the drop-down marks the dialog changed, so the Escape below asks before it closes.
    EXPECT_TRUE(form->Changed()); // a closed drop-down counts as a change

    // Escape with an empty text puts the customer's name back, selected. With the drop-down
    // closed it is also the dialog's "&Kilépés", which asks first.
    picker->LineEdit()->clear();
    // No keeps the dialog open. The picker then puts the customer's name back and selects it, and
    // QTRY_COMPARE waits for that.
    prompts.answers.push_back(Prompts::Answer::No);
    QTest::keyClick(picker->LineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    QTRY_COMPARE(picker->Text(), QStringLiteral("Ismeretlen"));
    EXPECT_TRUE(picker->LineEdit()->hasSelectedText());
}

// Yes to the question: the name goes into the address book through the entry dialog, is stored at
// once, and becomes the picked customer, copied into the job database.
TEST_F(EditHeaderTest, NewNameEnteredIntoTheAddressBookBecomesTheCustomer) {
    auto form = Open(unknownSeries);
    form->Picker()->SetText(QStringLiteral("Fekete Péter"));
    prompts.answers.push_back(Prompts::Answer::Yes);
    ModalDriver driver;
    // The driver answers the address entry dialog, found by its object name, when it opens. It
    // checks the typed name, fills in the town and accepts.
    driver.Expect(QStringLiteral("addressbookdialogForm"), [](QWidget* w) {
        auto* dialog = static_cast<TaddressbookdialogForm*>(w);
        EXPECT_EQ(dialog->Edit(QStringLiteral("name"))->text(), QStringLiteral("Fekete Péter"));
        dialog->Edit(QStringLiteral("ort"))->setText(QStringLiteral("Sopron"));
        dialog->accept();
    });
    form->PickerLeft();
    EXPECT_TRUE(driver.Done());
    // The book now holds three rows: Kovács, Nagy and the new name. The new key is a GUID, set as
    // the header's customer and copied with its town.
    ASSERT_EQ(book->RowCount(), 3);
    const QString id = form->Picker()->Key();
    EXPECT_TRUE(IsGuidText(id));
    EXPECT_EQ(form->Edit().UserId.toString(), id);
    EXPECT_EQ(
        db->Connection()->SelectValue(QStringLiteral("select ort from users where user_id=:u"), {{"u", id}}).toString(),
        QStringLiteral("Sopron"));
    // Stored in the address book whatever becomes of the header edit.
    prompts.answers.push_back(Prompts::Answer::Yes);
    form->reject();
    // A separate connection still counts three rows after the dialog was cancelled. The entry was
    // written to the address book file at once.
    DbConnection other(book->Connection().Path());
    EXPECT_EQ(other.SelectValue(QStringLiteral("select count(*) from users")).toInt(), 3);
}

TEST(AssignCustomerTest, RefusesAnIdNobodyHoldsAndCopiesFromTheAddressBook) {
    SeriesDb job;
    const qint64 series = job.AddSeries(kUnknownId, At(2024, 1, 1), QStringLiteral("P"));
    QTemporaryDir dir;
    TAddressBook book(dir.filePath(QStringLiteral("adress.mdb")));
    const QString nagy = NewGuidText();
    book.Connection().Execute(InsertUserStatement(), InsertUserParams({nagy, QStringLiteral("Nagy")}));
    book.Reread();
    const QString id = QString::number(series);
    // A customer id held by neither database throws, and so does a header id that does not exist.
    // Neither adds a user row.
    EXPECT_THROW(AssignCustomer(*job.connection, &book, id, NewGuidText()), EAppError);
    EXPECT_THROW(AssignCustomer(*job.connection, &book, QStringLiteral("999"), nagy), EAppError);
    EXPECT_EQ(job.Count(QStringLiteral("users")), 1);
    // The first valid call also writes the comment and the result, and returns true. The repeat
    // returns false, and the user count rose only by Nagy's one row.
    EXPECT_TRUE(AssignCustomer(*job.connection, &book, id, nagy, QStringLiteral("rendben"), ResultOk));
    EXPECT_FALSE(AssignCustomer(*job.connection, &book, id, nagy));
    EXPECT_EQ(job.Count(QStringLiteral("users")), 2);
    EXPECT_EQ(job.connection->SelectValue(QStringLiteral("select result_id from headers")).toInt(), ResultOk);
    EXPECT_EQ(job.connection->SelectValue(QStringLiteral("select comment from headers")).toString(),
              QStringLiteral("rendben"));
}
} // namespace

TEST_F(EditHeaderTest, HelpButtonOpensTheTopicOfEditingASeries) {
    auto form = Open(kovacsSeries);
    auto* help = form->findChild<QPushButton*>(QStringLiteral("HelpButton"));
    ASSERT_TRUE(help && help->isEnabled());
    // Clicking the help button opens the topic of editing a series. The help window is deleted at
    // the end, since this test has no fixture teardown for it.
    QTest::mouseClick(help, Qt::LeftButton);
    ASSERT_TRUE(THelpWindow::Existing());
    EXPECT_EQ(THelpWindow::Existing()->CurrentPage().fileName(), "sorozat-szerkesztes.html");
    delete THelpWindow::Existing();
}
