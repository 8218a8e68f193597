#pragma once
#include <QString>
#include <QVariant>

#include <optional>

class DbCommand;
class DbConnection;
class DbQuery;
class TAddressBook;

// The logic of the header editing dialog: the edit of one header row (customer, comment,
// result), the labels that depend on the test kind, the comment's limit, and the copy of a
// picked address into the job database.

// The two measurement labels and whether the result group shows, by param_id.
struct THeaderLabels {
    QString first;
    QString second;
    bool resultVisible;
};
THeaderLabels HeaderLabels(int paramId);

inline constexpr int MaxCommentLength = 255;
// "Megadható jelek még: %d" with the characters still free.
QString RemainingCharsText(int commentLength);
// The comment stays one paragraph: carriage returns and line feeds are dropped.
QString OneParagraph(QString text);

// result_id of the three result buttons "OK", "Rossz", "Ismeretlen".
inline constexpr int ResultOk = 1;
inline constexpr int ResultBad = 0;
inline constexpr int ResultUnknown = 2;

// Copies the address book's row of `userId` into the job database's users table when the job
// database lacks that id (an existing row is never changed). True when a row was inserted.
// Throws EDbError.
bool CopyCustomerToJobDatabase(DbCommand& jobCommand, const TAddressBook& book, const QString& userId);

// The edit of the current row of a header query: the values the dialog changes, and the id of
// the customer the row had when the edit began.
class THeaderEdit {
public:
    // Takes the current row of `headers` (a header query of a job database window, or any query
    // of headers rows; without the column name the customer name stays empty).
    explicit THeaderEdit(const DbQuery& headers);

    QString HeaderId;
    QString OriginalUserId;
    // The customer name the header query gives for the row (the unknown customer: "Ismeretlen").
    QString CustomerName;
    int ParamId = 0;

    QVariant UserId;
    QString Comment;
    QVariant ResultId;

    bool CustomerChanged() const;
    // Writes the row through the window's command object. Throws EDbError.
    void Post(DbCommand& command) const;
};

// What the header editing dialog does on "&OK", for the header `headerId` of a job database:
// the customer `userId` is copied from the address book into the job database when it lacks it,
// then the header gets the customer, and the comment and the result when given. `book` may be
// null (then only customers of the job database can be assigned). Returns whether a customer row
// was copied. Throws EAppError when the header does not exist, when neither the address book nor
// the job database holds the customer, or for a comment longer than 255 characters.
bool AssignCustomer(DbConnection& job, const TAddressBook* book, const QString& headerId, const QString& userId,
                    const std::optional<QString>& comment = std::nullopt,
                    const std::optional<int>& resultId = std::nullopt);
