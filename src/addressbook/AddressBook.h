#pragma once
#include "common/SortMarkers.h"
#include "jobdb/DbConnection.h"
#include "jobdb/DbQuery.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>

// The six address columns of a customer, in the order of the entry dialog; the key is user_id.
// A job database's users table has the same columns, so rows are copied both ways with their id.
inline const QStringList AddressFields = {QStringLiteral("name"), QStringLiteral("street"),   QStringLiteral("PLZ"),
                                          QStringLiteral("ort"),  QStringLiteral("telephon"), QStringLiteral("fax")};

// One customer's row as text: user_id and the six address columns (NULL reads as empty text).
struct TAddress {
    QString userId{}, name{}, street{}, plz{}, ort{}, telephon{}, fax{};
};

// The insert of a customer row, on the address book and on a job database alike.
QString InsertUserStatement();
// The parameters of InsertUserStatement for `address`.
DbParams InsertUserParams(const TAddress& address);

// The columns of the address book window's grid, left to right: name, street, PLZ, ort. Their
// sort markers start at positions 1 to 4, ascending.
QStringList AddressGridFields();
TSortMarkers InitialAddressMarkers();
// The order line for a set of markers; with no marker the rows keep the engine's order (an
// empty line).
QString AddressOrderText(const TSortMarkers& markers);
// Reads an order written as grid fields separated by commas, each optionally followed by "ASC"
// or "DESC" ("name,ort DESC"). Throws EAppError for another field or one given twice.
TSortMarkers ParseAddressOrder(const QString& text);

// The program-wide address book: the file "adress.mdb" (an engine database with one table
// users), its connection and its query, open for the whole run. Rows are changed the way a grid
// changes them: Append or Edit fills an edit buffer for one row, SetValue changes it, Post
// writes it and re-reads the query, Cancel drops it. Every new row gets a fresh id; an address
// whose content changes gets a new id too (PostEntry), so that job databases holding the earlier
// content under the earlier id keep it unchanged.
// Thread rule: used on one thread (the user-interface thread of the program).
class TAddressBook : public QObject {
    Q_OBJECT
public:
    enum TRowState { rsBrowse, rsInsert, rsEdit };

    // The statement that makes the table of a new address book.
    static QString CreateStatement();
    // "adress.mdb" in the per-user data folder.
    static QString DefaultPath();
    // The order line of the query.
    static constexpr int OrderLine = 10;

    // Connects to the address book at `path`, creating it (an empty file with its table) when it
    // is missing, and opens the query. Throws EDbError when the file is no usable database.
    explicit TAddressBook(const QString& path = DefaultPath());
    ~TAddressBook() override;

    DbConnection& Connection() { return *connection_; }
    // "select * from users" followed by ten empty lines; line 10 is the order line.
    DbQuery& Query() { return query_; }
    const DbQuery& Query() const { return query_; }

    int RowCount() const { return query_.Active() ? query_.RecordCount() : 0; }
    bool IsEmpty() const { return RowCount() == 0; }
    // The current row (-1 when there is none) and moving it.
    int CurrentRow() const;
    void MoveTo(int row);
    // Makes the row of `userId` current; false when the query does not list it.
    bool Locate(const QString& userId);
    // Row of `userId`, -1 when the query does not list it.
    int RowOf(const QString& userId) const;
    // The address of a row, or of the current row.
    TAddress Address(int row) const;

    // Re-reads the query, keeping the current row on the same customer where it is still listed.
    void Reread();
    // Writes the order line for `markers` and re-reads the query, keeping the current row.
    void SetOrder(const TSortMarkers& markers);

    TRowState State() const { return state_; }
    // Starts a new row (with a fresh id) and makes it the row being edited.
    void Append();
    // Starts editing the current row; does nothing when there is none or a row is being edited.
    void Edit();
    // A value of the row being edited, else of the current row; a null QVariant for NULL.
    QVariant Value(const QString& field) const;
    void SetValue(const QString& field, const QVariant& value);
    // Writes the row being edited (insert or update) and re-reads the query with that row
    // current. Throws EDbError; the row then stays in its edit state.
    void Post();
    // Drops the pending insert or edit.
    void Cancel();
    // Deletes the current row. Throws EDbError.
    void Delete();

    // The entry dialog's "&OK": when a row is being inserted or edited, gives it a new id if its
    // stored content differs from the edited one, then posts it. Columns are compared one by one,
    // NULL counting as empty text, so an address the user did not change keeps its id.
    void PostEntry();
    // Whether the stored row of the edit buffer's id differs from the buffer in any of the six
    // columns (NULL equal to empty text); false when there is no stored row or it cannot be read.
    bool StoredContentDiffers();

signals:
    // A row was posted (the window sets its changed flag and updates its commands).
    void RecordPosted();
    // A row was deleted.
    void RecordDeleted();

private:
    int FieldIndexOf(const QString& field) const;

    std::unique_ptr<DbConnection> connection_;
    DbQuery query_;
    TRowState state_ = rsBrowse;
    // The row being edited: user_id and the six columns; the id it was stored under.
    std::array<QVariant, 7> buffer_;
    QString storedId_;
};
