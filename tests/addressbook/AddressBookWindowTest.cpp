// The windows of the address book: the address book window with its transaction, the entry
// dialog's postal code box, the customer import dialog, and the main window's commands that open
// them and the header editing dialog.
#include "../browser/SeriesDb.h"

#include "addressbook/AddressBook.h"
#include "addressbook/CustomerId.h"
#include "addressbook/ui/AddressEntryDialog.h"
#include "addressbook/ui/AdressForm.h"
#include "addressbook/ui/BaseUsersForm.h"
#include "addressbook/ui/CustomerPicker.h"
#include "app/Commands.h"
#include "app/ui/MainForm.h"
#include "browser/ui/EditHeaderForm.h"
#include "browser/ui/SeriesTreePane.h"
#include "browser/ui/TChildForm.h"
#include "common/Csv.h"
#include "common/SettingsStore.h"
#include "common/ui/SortHeaderView.h"
#include "help/ui/HelpWindow.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Each test gets a fresh address book file in its own temporary directory. The scripted prompts
// record the questions and messages the windows show and hand out answers and file names in the
// order they are queued.
class AddressWindowTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("adress.mdb"));
    ScriptedPrompts prompts;
    // Declared after path because it is built from it; the members are initialised in declaration
    // order.
    std::unique_ptr<TAddressBook> book = std::make_unique<TAddressBook>(path);

    QString Insert(const QString& name, const QString& ort = {}) {
        const QString id = NewGuidText();
        // The values follow the column order user_id, name, street, PLZ, ort, telephon, fax, so
        // ort goes fifth. The row is written through the connection, bypassing the book's edit
        // state, and Reread makes the book's rows include it.
        book->Connection().Execute(InsertUserStatement(), InsertUserParams({id, name, {}, {}, ort, {}, {}}));
        book->Reread();
        return id;
    }
    // Rows of the file as another connection reads it.
    qint64 StoredRows() {
        // A second connection counts what the file holds, so after a window closes the result
        // shows whether its work was committed or rolled back.
        DbConnection other(path);
        return other.SelectValue(QStringLiteral("select count(*) from users")).toLongLong();
    }
    // Reads the display text through the grid's model, so the list follows the order the grid
    // shows.
    static QStringList Column(QTableView* grid, int column) {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }
};

TEST_F(AddressWindowTest, AddThenExitWithYesLeavesTheFileWithoutTheAddress) {
    TAdressForm form(*book, prompts);
    form.show();
    ModalDriver driver;
    // Registered before the click because the entry dialog runs modally inside click(); the
    // callback fills the name and accepts.
    driver.Expect(QStringLiteral("addressbookdialogForm"), [](QWidget* w) {
        auto* dialog = static_cast<TaddressbookdialogForm*>(w);
        dialog->Edit(QStringLiteral("name"))->setText(QStringLiteral("Kovács Ödön"));
        dialog->accept();
    });
    form.AddButton()->click();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(form.Changed());
    EXPECT_EQ(form.Grid()->model()->rowCount(), 1);
    EXPECT_TRUE(form.EditButton()->isEnabled());

    // No keeps the window open; Yes rolls the transaction back.
    prompts.answers = {Prompts::Answer::No, Prompts::Answer::Yes};
    // The answers are used in order: the first exit question gets No and the window stays; the
    // second gets Yes and the window closes.
    form.reject();
    EXPECT_TRUE(form.isVisible());
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(prompts.questions.value(1), QStringLiteral("Adatok módosítva. Az adatbankból mentés nélkül kilépni?"));
    // Zero stored rows shows that the added address lived only in the window's transaction, which
    // Yes rolled back.
    EXPECT_EQ(StoredRows(), 0);
}

// Export, then import a file with one known and one new customer: the question names what is
// added and skipped; "No" adds nothing, "Yes" adds the new one into the window's transaction,
// which "&OK" commits. A malformed file is refused with its line and adds nothing.
TEST_F(AddressWindowTest, CsvExportAndImportShowWhatTheyAddBeforeTheyDo) {
    const QString anna = Insert(QStringLiteral("Anna"), QStringLiteral("Szeged"));
    TAdressForm form(*book, prompts);
    form.show();
    auto* exportButton = form.findChild<QPushButton*>(QStringLiteral("ExportCsvButton"));
    auto* importButton = form.findChild<QPushButton*>(QStringLiteral("ImportCsvButton"));
    ASSERT_TRUE(exportButton && importButton);
    // Saves a screenshot only when the variable is set; the assertions do not depend on it.
    if (const QByteArray shot = qgetenv("TAMVIK_SHOT_DIR"); !shot.isEmpty())
        form.grab().save(QString::fromLocal8Bit(shot) + "/address_csv.png");
    // The separator is taken from the locale, so reading and rewriting the file use the same
    // separator the export wrote.
    const QChar separator = TCsvFormat::ForLocale().separator;
    const QString csv = dir.filePath(QStringLiteral("cimek.csv"));
    prompts.fileNames.push_back(csv);
    exportButton->click();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << prompts.messages.join('\n').toStdString();
    QList<QStringList> rows = ReadCsv(file.readAll(), separator);
    file.close();
    // Two rows: the header and Anna.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(0), anna);

    const QString bela = NewGuidText();
    // Adds a row with a new id next to Anna's existing one, so the import finds one new customer
    // and one known one, which the question counts as "1 új …, 1 kimarad".
    rows << QStringList{bela, QStringLiteral("Béla"), {}, QStringLiteral("6720"), QStringLiteral("Szeged"), {}, {}};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CsvBytes(rows, separator));
    file.close();
    // One file name for each of the two imports. The first question gets No, so the grid stays at
    // 1 row and nothing counts as changed; the second gets Yes.
    prompts.fileNames = {csv, csv};
    prompts.answers = {Prompts::Answer::No, Prompts::Answer::Yes};
    importButton->click();
    EXPECT_EQ(form.Grid()->model()->rowCount(), 1);
    EXPECT_FALSE(form.Changed());
    importButton->click();
    ASSERT_EQ(prompts.questions.size(), 2);
    EXPECT_TRUE(prompts.questions[1].startsWith(QStringLiteral("1 új megrendelő kerül a címjegyzékbe, 1 kimarad")))
        << prompts.questions[1].toStdString();
    EXPECT_TRUE(prompts.questions[1].contains(QStringLiteral("Béla")));
    EXPECT_EQ(form.Grid()->model()->rowCount(), 2);
    EXPECT_TRUE(form.Changed());

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file holding only a short header line; the import must report it as a message starting
    // with its line number and add nothing.
    file.write("user_id,name\r\n");
    file.close();
    prompts.fileNames = {csv};
    importButton->click();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("Line 1 "))) << prompts.messages[0].toStdString();
    // Still 2 rows: the refused file neither adds rows nor undoes the earlier accepted import.
    EXPECT_EQ(form.Grid()->model()->rowCount(), 2);

    form.accept();
    // Accepting commits both Anna and Béla.
    EXPECT_EQ(StoredRows(), 2);
}

TEST_F(AddressWindowTest, OkCommitsAndExitWithoutChangeAsksNothing) {
    {
        TAdressForm form(*book, prompts);
        form.reject();
        EXPECT_TRUE(prompts.questions.isEmpty());
    }
    TAdressForm form(*book, prompts);
    ModalDriver driver;
    driver.Expect(QStringLiteral("addressbookdialogForm"), [](QWidget* w) {
        static_cast<TaddressbookdialogForm*>(w)->Edit(QStringLiteral("name"))->setText(QStringLiteral("Szabó"));
        static_cast<QDialog*>(w)->accept();
    });
    // Same path as the add button; the driver answers the modal entry dialog.
    form.AddExecute();
    form.accept();
    EXPECT_EQ(StoredRows(), 1);
}

TEST_F(AddressWindowTest, DeletingTheLastAddressDisablesTheCommandsAndTheGrid) {
    Insert(QStringLiteral("Nagy"));
    TAdressForm form(*book, prompts);
    EXPECT_TRUE(form.DeleteButton()->isEnabled());
    // The first delete is answered No and leaves the row; the second is answered Yes, and its
    // question lists the address's fields joined by ", ".
    prompts.answers = {Prompts::Answer::No, Prompts::Answer::Yes};
    form.DeleteExecute();
    EXPECT_EQ(book->RowCount(), 1);
    form.DeleteExecute();
    EXPECT_EQ(prompts.questions.value(1),
              QStringLiteral("Ezeket a bejegyzésket valóban törölni akarja?\r\nNagy, , , "));
    EXPECT_TRUE(book->IsEmpty());
    EXPECT_FALSE(form.DeleteButton()->isEnabled());
    EXPECT_FALSE(form.EditButton()->isEnabled());
    // With no rows left, only Add stays usable.
    EXPECT_FALSE(form.Grid()->isEnabled());
    EXPECT_TRUE(form.AddButton()->isEnabled());
}

TEST_F(AddressWindowTest, TitlesSortTheRows) {
    Insert(QStringLiteral("Zoltán"), QStringLiteral("Eger"));
    Insert(QStringLiteral("Ödön"), QStringLiteral("Győr"));
    Insert(QStringLiteral("Anna"), QStringLiteral("Pécs"));
    TAdressForm form(*book, prompts);
    // The window starts in the order its markers show: name, street, PLZ, place ascending.
    EXPECT_EQ(Column(form.Grid(), 0), QStringList({"Anna", "Ödön", "Zoltán"}));
    // A click on a sorted title turns its direction and makes it the only sort column.
    form.SortHeader()->ClickTitle(3, false);
    // Column 3 is ort. The initial order already includes ort ascending, so the click turns it
    // descending and drops the other columns: Pécs, Győr, Eger.
    EXPECT_EQ(Column(form.Grid(), 3), QStringList({"Pécs", "Győr", "Eger"}));
    EXPECT_EQ(book->Query().Lines()[TAddressBook::OrderLine], QStringLiteral("order by ort DESC"));
    form.SortHeader()->ClickTitle(3, false);
    // A second click sorts ascending: Eger, Győr, Pécs, which reads Zoltán, Ödön, Anna in the name
    // column.
    EXPECT_EQ(Column(form.Grid(), 0), QStringList({"Zoltán", "Ödön", "Anna"}));
    // Control-click adds a column.
    form.SortHeader()->ClickTitle(0, true);
    EXPECT_EQ(book->Query().Lines()[TAddressBook::OrderLine], QStringLiteral("order by ort, name"));
}

TEST_F(AddressWindowTest, PostalCodeBoxTakesAtMostSixDigits) {
    book->Append();
    TaddressbookdialogForm dialog(*book, prompts);
    QLineEdit* plz = dialog.Edit(QStringLiteral("PLZ"));
    // Letters, the dash and the space are refused and digits are kept up to six, so 1 to 6 remain
    // and 7 and 8 are dropped.
    QTest::keyClicks(plz, QStringLiteral("12ab-3 45678"));
    EXPECT_EQ(plz->text(), QStringLiteral("123456"));
    QTest::keyClick(plz, Qt::Key_Backspace);
    EXPECT_EQ(plz->text(), QStringLiteral("12345"));
    EXPECT_EQ(plz->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Tab order: the six boxes one after the other.
    QStringList order;
    // Walks the focus chain from the name box and collects the first six line edits.
    for (QWidget* w = dialog.Edit(QStringLiteral("name")); order.size() < 6; w = w->nextInFocusChain())
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            order << edit->objectName();
    EXPECT_EQ(order, QStringList({"nameEdit", "streetEdit", "PLZEdit", "ortEdit", "telephonEdit", "faxEdit"}));
    dialog.reject();
    // Rejecting the entry dialog cancels the Append made above and returns the book to browsing.
    EXPECT_EQ(book->State(), TAddressBook::rsBrowse);
}

// The job holds three customers, two of them with the same address under different ids. The book
// already holds `known`, so only `twin` and `other` are new to it.
class ImportDialogTest : public AddressWindowTest {
protected:
    SeriesDb job;
    QString known, twin, other;
    void SetUp() override {
        known = job.AddCustomer(1, QStringLiteral("Kovács"), QStringLiteral("Fő u. 1"));
        twin = job.AddCustomer(2, QStringLiteral("Kovács"), QStringLiteral("Fő u. 1"));
        other = job.AddCustomer(3, QStringLiteral("Szabó"));
        book->Connection().Execute(InsertUserStatement(), InsertUserParams({known, QStringLiteral("Kovács")}));
        book->Reread();
    }
    void Select(TBaseUsersForm& form, const QList<int>& rows) {
        form.SourceList()->clearSelection();
        for (int row : rows)
            form.SourceList()->selectionModel()->select(form.SourceList()->model()->index(row, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(ImportDialogTest, AddSelectedSkipsKnownIdsSilentlyAndOkCommits) {
    TBaseUsersForm form(*job.connection, *book, nullptr);
    EXPECT_EQ(form.SourceList()->model()->rowCount(), 3); // never "Ismeretlen"
    // With nothing selected, the target keeps only the one address the book already had.
    form.AddSelected();                                   // nothing selected
    EXPECT_EQ(form.TargetList()->model()->rowCount(), 1);
    Select(form, {0, 1});
    form.AddSelected();
    // Two selected rows raise the count by one, with no message: the known id is dropped silently.
    EXPECT_EQ(form.TargetList()->model()->rowCount(), 2);
    EXPECT_TRUE(prompts.messages.isEmpty());
    form.accept();
    EXPECT_EQ(StoredRows(), 2);
}

TEST_F(ImportDialogTest, CancelLeavesTheAddressBookUnchanged) {
    TBaseUsersForm form(*job.connection, *book, nullptr);
    // 1 existing row plus the two new customers gives 3.
    form.AddAll();
    EXPECT_EQ(form.TargetList()->model()->rowCount(), 3);
    // Reject rolls back, so both the reread book and the file still hold 1 row.
    form.reject();
    book->Reread();
    EXPECT_EQ(book->RowCount(), 1);
    EXPECT_EQ(StoredRows(), 1);
}

TEST_F(ImportDialogTest, OnlyADragFromTheSourceListIsAccepted) {
    TBaseUsersForm form(*job.connection, *book, nullptr);
    QWidget stranger;
    EXPECT_FALSE(form.TargetList()->AcceptsDragFrom(&stranger));
    EXPECT_FALSE(form.TargetList()->AcceptsDragFrom(form.TargetList()));
    EXPECT_TRUE(form.TargetList()->AcceptsDragFrom(form.SourceList()));
    // A drop copies the source list's selection as "Hozzáadás >" does.
    Select(form, {2});
    // The signal is emitted directly in place of a real drop; the selected row adds one customer.
    emit form.TargetList()->SourceRowsDropped();
    EXPECT_EQ(form.TargetList()->model()->rowCount(), 2);
    form.reject();
}

// The main window opens the address book at its creation and offers its commands.
class MainFormAddressTest : public ::testing::Test {
protected:
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    // Built from dir, which is declared before it.
    SettingsStore settings{dir.filePath(QStringLiteral("settings.conf"))};
};

TEST_F(MainFormAddressTest, StartCreatesTheAddressBookAndTheCommandOpensTheWindow) {
    // Removed so that the main window's start has to create the file.
    QFile::remove(TAddressBook::DefaultPath());
    TMainForm form(prompts, settings);
    ASSERT_TRUE(form.AddressBook());
    EXPECT_TRUE(QFileInfo::exists(TAddressBook::DefaultPath()));
    EXPECT_TRUE(form.AddressBook()->IsEmpty());
    ModalDriver driver;
    driver.Expect(QStringLiteral("AdressForm"), [](QWidget* w) {
        // The entry dialog opens from the window's own event loop, where the driver meets it.
        QTimer::singleShot(0, static_cast<TAdressForm*>(w)->AddButton(), &QPushButton::click);
    });
    driver.Expect(QStringLiteral("addressbookdialogForm"), [](QWidget* w) {
        static_cast<TaddressbookdialogForm*>(w)->Edit(QStringLiteral("name"))->setText(QStringLiteral("Bíró"));
        static_cast<QDialog*>(w)->accept();
        // Back in the address book window: close it with OK.
        QTimer::singleShot(0, [] {
            if (auto* window = qobject_cast<TAdressForm*>(QApplication::activeModalWidget()))
                window->accept();
        });
    });
    form.Action(CommandId::EditAdress)->trigger();
    EXPECT_TRUE(driver.Done());
    // No dialog appeared that the driver had not been told to expect.
    EXPECT_TRUE(driver.Unexpected.isEmpty());
    ASSERT_EQ(form.AddressBook()->RowCount(), 1);
    EXPECT_EQ(form.AddressBook()->Address(0).name, QStringLiteral("Bíró"));
}

// "&OK" with another customer rebuilds the tree with the series' new group selected; "&OK"
// without a customer change leaves the tree as it was.
TEST_F(MainFormAddressTest, EditHeaderRebuildsTheTreeOnlyForAnotherCustomer) {
    SeriesDb job;
    const qint64 series = job.AddSeries(kUnknownId, At(2024, 5, 6), QStringLiteral("P7"));
    // Closed so the main window can open the file itself.
    job.Close();
    QFile::remove(TAddressBook::DefaultPath());
    TMainForm form(prompts, settings);
    const QString nagy = NewGuidText();
    form.AddressBook()->Connection().Execute(InsertUserStatement(),
                                             InsertUserParams({nagy, QStringLiteral("Nagy Éva"), {}, {}, {}, {}, {}}));
    form.AddressBook()->Reread();
    TChildForm* child = form.OpenChildWindow(job.path, omOpen);
    ASSERT_TRUE(child);
    // The node selected right after opening, used as the baseline for the comment-only edit.
    const QString all = child->TreePane()->SelectedNode()->Text;

    ModalDriver driver;
    driver.Expect(QStringLiteral("EditheaderForm"), [](QWidget* w) {
        auto* dialog = static_cast<TEditheaderForm*>(w);
        dialog->CommentMemo()->setPlainText(QStringLiteral("csak megjegyzés"));
        dialog->accept();
    });
    form.Action(CommandId::EditHeader)->trigger();
    EXPECT_TRUE(driver.Done());
    // A change to the comment alone leaves the selection as it was, although the child counts as
    // modified.
    EXPECT_EQ(child->TreePane()->SelectedNode()->Text, all);
    EXPECT_TRUE(child->Modified());

    driver.Expect(QStringLiteral("EditheaderForm"), [nagy](QWidget* w) {
        auto* dialog = static_cast<TEditheaderForm*>(w);
        dialog->Picker()->Pick(nagy);
        dialog->accept();
    });
    form.Action(CommandId::EditHeader)->trigger();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(driver.Unexpected.isEmpty());
    const TSeriesNode* selected = child->TreePane()->SelectedNode();
    ASSERT_TRUE(selected);
    // The path runs root, customer name, series date as day.month.year, series name, so At(2024,
    // 5, 6) shows as 06.05.2024.
    EXPECT_EQ(TSeriesTree::NodePath(selected), QStringLiteral("Összes/Nagy Éva/06.05.2024/P7"));
    EXPECT_EQ(child->CurrentHeaderId(), QString::number(series));
    // Cleared so that closing the subwindows below does not meet a modified database.
    child->Database().SetModified(false);
    form.MdiArea()->closeAllSubWindows();
}
} // namespace

TEST_F(ImportDialogTest, HelpButtonOpensTheTopicOfTheImport) {
    TBaseUsersForm form(*job.connection, *book, nullptr);
    auto* help = form.findChild<QPushButton*>(QStringLiteral("HelpButton"));
    ASSERT_TRUE(help && help->isEnabled());
    QTest::mouseClick(help, Qt::LeftButton);
    ASSERT_TRUE(THelpWindow::Existing());
    // Scheme and authority are removed so that only the page path and its anchor are compared.
    EXPECT_EQ(THelpWindow::Existing()->CurrentPage().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority),
              "/doc/cimjegyzek.html#import");
    // Deleted so that no help window is left over for later tests.
    delete THelpWindow::Existing();
}
