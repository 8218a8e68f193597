#include "addressbook/AddressBook.h"

#include "addressbook/CustomerId.h"
#include "common/AppError.h"
#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kIdField = QStringLiteral("user_id");

// NULL and empty text are the same address content.
QString Text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }
} // namespace

QString InsertUserStatement() {
    return QStringLiteral("insert into users (user_id, name, street, PLZ, ort, telephon, fax) values (:user_id, "
                          ":name, :street, :PLZ, :ort, :telephon, :fax)");
}

DbParams InsertUserParams(const TAddress& a) {
    return {{QStringLiteral("user_id"), a.userId}, {QStringLiteral("name"), a.name},
            {QStringLiteral("street"), a.street},  {QStringLiteral("PLZ"), a.plz},
            {QStringLiteral("ort"), a.ort},        {QStringLiteral("telephon"), a.telephon},
            {QStringLiteral("fax"), a.fax}};
}

QStringList AddressGridFields() {
    return {QStringLiteral("name"), QStringLiteral("street"), QStringLiteral("PLZ"), QStringLiteral("ort")};
}

TSortMarkers InitialAddressMarkers() { return {{0, false}, {1, false}, {2, false}, {3, false}}; }

QString AddressOrderText(const TSortMarkers& markers) {
    // With no markers, SortOrderText is not called and the order line becomes empty.
    return markers.empty() ? QString() : SortOrderText(markers, AddressGridFields());
}

TSortMarkers ParseAddressOrder(const QString& text) {
    // Blank or whitespace-only text gives the four initial markers, not an empty marker list.
    return text.trimmed().isEmpty() ? InitialAddressMarkers() : ParseSortMarkers(text, AddressGridFields());
}

QString TAddressBook::CreateStatement() {
    return QStringLiteral("create table users (user_id GUID, name varchar, street varchar, PLZ varchar, ort "
                          "varchar, telephon varchar, fax varchar, constraint users_pk primary key (user_id));");
}

QString TAddressBook::DefaultPath() { return QDir(Paths::DataDir()).filePath(QStringLiteral("adress.mdb")); }

TAddressBook::TAddressBook(const QString& path) {
    // Only a missing file gets CreateDatabase and the table; an existing file is opened as it is.
    if (!QFileInfo::exists(path)) {
        DbConnection::CreateDatabase(path);
        connection_ = std::make_unique<DbConnection>(path);
        connection_->Execute(CreateStatement());
    } else {
        connection_ = std::make_unique<DbConnection>(path);
    }
    // Eleven lines in all: the select at index 0 and ten empty ones, so that index OrderLine (10)
    // already exists when SetOrder replaces it.
    QStringList lines{QStringLiteral("select * from users")};
    for (int i = 0; i < 10; ++i)
        lines << QString();
    query_.SetConnection(connection_.get());
    query_.SetLines(lines);
    query_.Open();
}

TAddressBook::~TAddressBook() = default;

int TAddressBook::CurrentRow() const {
    // A closed query, an empty result or a record number out of range all give -1, so any other
    // result is a valid row index.
    if (!query_.Active() || query_.RecordCount() == 0 || query_.RecNo() < 0 || query_.RecNo() >= query_.RecordCount())
        return -1;
    return query_.RecNo();
}

void TAddressBook::MoveTo(int row) {
    if (query_.Active() && row >= 0 && row < query_.RecordCount())
        query_.MoveTo(row);
}

int TAddressBook::RowOf(const QString& userId) const {
    const int f = query_.FieldIndex(kIdField);
    if (!query_.Active() || f < 0 || userId.isEmpty())
        return -1;
    // A linear scan with a case-insensitive comparison, so "ab" finds a stored "AB"; an empty id
    // returns -1 before the scan.
    for (int row = 0; row < query_.RecordCount(); ++row)
        if (query_.Value(row, f).toString().compare(userId, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

bool TAddressBook::Locate(const QString& userId) {
    const int row = RowOf(userId);
    if (row >= 0)
        query_.MoveTo(row);
    return row >= 0;
}

TAddress TAddressBook::Address(int row) const {
    auto value = [&](const QString& field) {
        const int f = query_.FieldIndex(field);
        // An unknown field or an out-of-range row gives empty text instead of throwing, and NULL
        // also reads as empty text.
        return f < 0 || row < 0 || row >= RowCount() ? QString() : Text(query_.Value(row, f));
    };
    return {value(kIdField),
            value(QStringLiteral("name")),
            value(QStringLiteral("street")),
            value(QStringLiteral("PLZ")),
            value(QStringLiteral("ort")),
            value(QStringLiteral("telephon")),
            value(QStringLiteral("fax"))};
}

void TAddressBook::Reread() {
    const int row = CurrentRow();
    // The id is taken before reopening because the row index may point to another customer
    // afterwards.
    const QString id = row >= 0 ? Address(row).userId : QString();
    query_.Open();
    // When the id is gone, or was empty because there was no current row, the old index is clamped
    // into the new range; for example, row 7 with 5 rows left moves to row 4.
    if (!Locate(id) && query_.RecordCount() > 0)
        query_.MoveTo(std::clamp(row, 0, query_.RecordCount() - 1));
}

void TAddressBook::SetOrder(const TSortMarkers& markers) {
    query_.SetLine(OrderLine, AddressOrderText(markers));
    Reread();
}

int TAddressBook::FieldIndexOf(const QString& field) const {
    // Slot 0 is the id and AddressFields[i] is slot i+1, so "PLZ" maps to 3. Unknown names throw,
    // so the buffer is never indexed out of range.
    if (field.compare(kIdField, Qt::CaseInsensitive) == 0)
        return 0;
    for (int i = 0; i < AddressFields.size(); ++i)
        if (field.compare(AddressFields[i], Qt::CaseInsensitive) == 0)
            return i + 1;
    throw EAppError(QStringLiteral("no field %1 in the address book").arg(field));
}

void TAddressBook::Append() {
    // Any pending edit is dropped without a check. An empty storedId_ goes with the insert state.
    buffer_.fill(QVariant());
    buffer_[0] = NewGuidText();
    storedId_.clear();
    state_ = rsInsert;
}

void TAddressBook::Edit() {
    if (state_ != rsBrowse || CurrentRow() < 0)
        return;
    // storedId_ keeps the id the row was read under, so Post's update still finds the row after
    // the buffer's user_id changes, as PostEntry does.
    buffer_[0] = query_.FieldByName(kIdField);
    for (int i = 0; i < AddressFields.size(); ++i)
        buffer_[static_cast<size_t>(i + 1)] = query_.FieldByName(AddressFields[i]);
    storedId_ = Text(buffer_[0]);
    state_ = rsEdit;
}

QVariant TAddressBook::Value(const QString& field) const {
    const int i = FieldIndexOf(field);
    // During an insert or an edit, values come from the buffer, not from the query.
    if (state_ != rsBrowse)
        return buffer_[static_cast<size_t>(i)];
    if (CurrentRow() < 0)
        return {};
    return query_.FieldByName(i == 0 ? kIdField : AddressFields[i - 1]);
}

void TAddressBook::SetValue(const QString& field, const QVariant& value) {
    if (state_ == rsBrowse)
        Edit();
    // Edit leaves the browse state unchanged when there is no current row; the value is then
    // dropped without an error.
    if (state_ == rsBrowse)
        return;
    buffer_[static_cast<size_t>(FieldIndexOf(field))] = value;
}

void TAddressBook::Post() {
    if (state_ == rsBrowse)
        return;
    DbParams params;
    // The parameter names match the placeholders of both the insert and the update.
    params.Set(kIdField, buffer_[0]);
    for (int i = 0; i < AddressFields.size(); ++i)
        params.Set(AddressFields[i], buffer_[static_cast<size_t>(i + 1)]);
    if (state_ == rsInsert) {
        connection_->Execute(InsertUserStatement(), params);
    } else {
        params.Set(QStringLiteral("stored_id"), storedId_);
        connection_->Execute(QStringLiteral("update users set user_id=:user_id, name=:name, street=:street, "
                                            "PLZ=:PLZ, ort=:ort, telephon=:telephon, fax=:fax "
                                            "where user_id=:stored_id"),
                             params);
    }
    // The id is read before the reopen so that Locate can find the posted row. If Execute throws,
    // these steps are skipped and the state stays rsInsert or rsEdit.
    const QString id = Text(buffer_[0]);
    state_ = rsBrowse;
    query_.Open();
    Locate(id);
    emit RecordPosted();
}

void TAddressBook::Cancel() { state_ = rsBrowse; }

void TAddressBook::Delete() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    connection_->Execute(QStringLiteral("delete from users where user_id=:user_id"), {{kIdField, Address(row).userId}});
    query_.Open();
    // The cursor keeps its index or falls back to the last row; deleting row 4 of 5 leaves row 3
    // current.
    if (query_.RecordCount() > 0)
        query_.MoveTo(std::min(row, query_.RecordCount() - 1));
    emit RecordDeleted();
}

bool TAddressBook::StoredContentDiffers() {
    try {
        // The six columns are selected in AddressFields order, so stored.Field(i) lines up with
        // buffer slot i+1.
        DbQuery stored(connection_.get(), {QStringLiteral("select name, street, plz, ort, telephon, fax from users "
                                                          "where user_id=:user_id")});
        stored.SetParam(kIdField, Text(buffer_[0]));
        stored.Open();
        // A row with no stored copy, such as a fresh insert, never changes its id.
        if (stored.RecordCount() == 0)
            return false;
        for (int i = 0; i < AddressFields.size(); ++i)
            if (Text(stored.Field(i)) != Text(buffer_[static_cast<size_t>(i + 1)]))
                return true;
        return false;
    } catch (const EAppError&) {
        // The check is a courtesy: a failure leaves the id as it is.
        return false;
    }
}

void TAddressBook::PostEntry() {
    if (state_ == rsBrowse)
        return;
    // For an edit, the update still targets storedId_, so the existing row is rewritten under the
    // new id. Content that is the same keeps its old id.
    if (StoredContentDiffers())
        buffer_[0] = NewGuidText();
    Post();
}
