// The address book without its windows: the file made at start, rows added, edited (new id only
// for a real change) and deleted, the order from the markers, and the copy of customers from a
// job database.
#include "addressbook/AddressBook.h"
#include "addressbook/CustomerId.h"
#include "addressbook/CustomerImport.h"
#include "browser/SeriesDb.h"
#include "common/AppError.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class AddressBookTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("adress.mdb"));

    static QString Add(TAddressBook& book, const QString& name, const QString& ort = {}) {
        book.Append();
        book.SetValue(QStringLiteral("name"), name);
        if (!ort.isNull())
            book.SetValue(QStringLiteral("ort"), ort);
        const QString id = book.Value(QStringLiteral("user_id")).toString();
        book.PostEntry();
        return id;
    }
    static QStringList Names(const TAddressBook& book) {
        QStringList names;
        for (int row = 0; row < book.RowCount(); ++row)
            names << book.Address(row).name;
        return names;
    }
};

TEST_F(AddressBookTest, StartWithoutFileCreatesEmptyTableWithTheSevenColumns) {
    ASSERT_FALSE(QFileInfo::exists(path));
    TAddressBook book(path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(book.IsEmpty());
    EXPECT_EQ(book.Query().FieldNames(), QStringList({"user_id", "name", "street", "PLZ", "ort", "telephon", "fax"}));
    EXPECT_EQ(book.Query().Lines().size(), 11);
    // A second start connects to the file as it is.
    const QString id = Add(book, QStringLiteral("Kovács"));
    TAddressBook again(path);
    EXPECT_EQ(again.RowCount(), 1);
    EXPECT_EQ(again.Address(0).userId, id);
}

TEST_F(AddressBookTest, NewRowGetsFreshGuidText) {
    TAddressBook book(path);
    const QString a = Add(book, QStringLiteral("A"));
    const QString b = Add(book, QStringLiteral("B"));
    EXPECT_TRUE(IsGuidText(a)) << a.toStdString();
    EXPECT_TRUE(IsGuidText(b));
    EXPECT_NE(a, b);
    EXPECT_FALSE(IsGuidText(QStringLiteral("{0000000-0000-0000-0000-000000000000}")));
    EXPECT_TRUE(IsGuidText(UnknownCustomerId));
}

// The entry dialog's "&OK" on a stored address: a new id exactly when one of the six columns
// changed, NULL counting as empty text.
TEST_F(AddressBookTest, EntryOkGivesNewIdOnlyForARealChange) {
    struct Case {
        const char* what;
        QVariant storedFax; // the rest holds text
        QString field;      // the column the user edits, empty for none
        QVariant edited;
        bool newId;
    };
    const Case cases[] = {
        {"no change", QStringLiteral("1"), {}, {}, false},
        {"name changed", QStringLiteral("1"), QStringLiteral("name"), QStringLiteral("Kovács Bt."), true},
        {"fax changed", QStringLiteral("1"), QStringLiteral("fax"), QStringLiteral("2"), true},
        {"fax emptied", QStringLiteral("1"), QStringLiteral("fax"), QString(""), true},
        // A stored NULL used to make every "&OK" re-key the address.
        {"NULL kept", QVariant(), {}, {}, false},
        {"NULL given as empty text", QVariant(), QStringLiteral("fax"), QString(""), false},
        {"NULL filled", QVariant(), QStringLiteral("fax"), QStringLiteral("3"), true},
    };
    for (const Case& c : cases) {
        QTemporaryDir caseDir;
        TAddressBook book(caseDir.filePath(QStringLiteral("adress.mdb")));
        const QString id = NewGuidText();
        book.Connection().Execute(QStringLiteral("insert into users values (:id, 'Kovács', 'Fő u. 1', '1051', "
                                                 "'Budapest', '06-1', :fax)"),
                                  {{"id", id}, {"fax", c.storedFax}});
        book.Reread();
        book.Edit();
        if (!c.field.isEmpty())
            book.SetValue(c.field, c.edited);
        book.PostEntry();
        ASSERT_EQ(book.RowCount(), 1) << c.what;
        const QString now = book.Address(0).userId;
        EXPECT_EQ(now != id, c.newId) << c.what;
        EXPECT_TRUE(IsGuidText(now)) << c.what;
        EXPECT_EQ(book.CurrentRow(), 0) << c.what;
    }
}

TEST_F(AddressBookTest, DeleteAndCancel) {
    TAddressBook book(path);
    Add(book, QStringLiteral("A"));
    Add(book, QStringLiteral("B"));
    book.Append();
    book.SetValue(QStringLiteral("name"), QStringLiteral("C"));
    book.Cancel();
    EXPECT_EQ(book.RowCount(), 2);
    ASSERT_TRUE(book.Locate(book.Address(1).userId));
    book.Delete();
    EXPECT_EQ(book.RowCount(), 1);
    EXPECT_EQ(book.CurrentRow(), 0);
    book.Delete();
    EXPECT_TRUE(book.IsEmpty());
    EXPECT_EQ(book.CurrentRow(), -1);
    book.Delete(); // nothing to delete
}

TEST_F(AddressBookTest, OrderFollowsTheMarkers) {
    TAddressBook book(path);
    Add(book, QStringLiteral("Ödön"), QStringLiteral("Pécs"));
    Add(book, QStringLiteral("Oszkár"), QStringLiteral("Győr"));
    Add(book, QStringLiteral("Zoltán"), QStringLiteral("Eger"));
    Add(book, QStringLiteral("Anna"), QStringLiteral("Pécs"));
    book.SetOrder(InitialAddressMarkers());
    EXPECT_EQ(book.Query().Lines()[TAddressBook::OrderLine], QStringLiteral("order by name, street, PLZ, ort"));
    EXPECT_EQ(Names(book), QStringList({"Anna", "Oszkár", "Ödön", "Zoltán"}));
    book.SetOrder(ParseAddressOrder(QStringLiteral("ort DESC, name")));
    EXPECT_EQ(book.Query().Lines()[TAddressBook::OrderLine], QStringLiteral("order by ort DESC, name"));
    EXPECT_EQ(Names(book), QStringList({"Anna", "Ödön", "Oszkár", "Zoltán"}));
    // The current customer stays current when the order changes.
    book.Locate(book.Address(3).userId);
    const QString current = book.Address(book.CurrentRow()).userId;
    book.SetOrder({{0, true}});
    EXPECT_EQ(book.Address(book.CurrentRow()).userId, current);
    for (const char* bad : {"telephon", "name,name", "ort UP"})
        EXPECT_THROW(ParseAddressOrder(QLatin1String(bad)), EAppError) << bad;
}

// Copying the customers of a job database: the unknown customer is never offered, an id the
// address book holds is skipped, the same address under another id is copied.
TEST_F(AddressBookTest, ImportSkipsKnownIdsAndCopiesTheRest) {
    SeriesDb job;
    const QString known = job.AddCustomer(1, QStringLiteral("Kovács"), QStringLiteral("Fő u. 1"));
    const QString twin = job.AddCustomer(2, QStringLiteral("Kovács"), QStringLiteral("Fő u. 1"));
    job.AddCustomer(3, QStringLiteral("Szabó"));
    TAddressBook book(path);
    book.Connection().Execute(InsertUserStatement(), InsertUserParams({known, QStringLiteral("Kovács (saját)")}));

    DbQuery source(job.connection.get(), ImportSourceQueryLines());
    source.Open();
    ASSERT_EQ(source.RecordCount(), 3);
    for (int row = 0; row < source.RecordCount(); ++row)
        EXPECT_NE(source.Value(row, source.FieldIndex(QStringLiteral("user_id"))).toString(), UnknownCustomerId);

    DbCommand command(book.Connection());
    const TImportCount count = CopyCustomerRows(command, source, {0, 1, 2});
    EXPECT_EQ(count.added, 2);
    EXPECT_EQ(count.skipped, 1);
    book.Reread();
    ASSERT_GE(book.RowOf(known), 0);
    EXPECT_EQ(book.Address(book.RowOf(known)).name, QStringLiteral("Kovács (saját)")); // never overwritten
    ASSERT_GE(book.RowOf(twin), 0);
    EXPECT_EQ(book.Address(book.RowOf(twin)).street, QStringLiteral("Fő u. 1"));
    EXPECT_EQ(CopyCustomerRows(command, source, {}).added, 0);
}
} // namespace
