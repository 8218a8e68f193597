/*
 * Edits a series row of the headers table: THeaderEdit reads the row's fields, lets a caller
 * change the customer, comment and result, and writes them back with one update. AssignCustomer
 * checks its input, copies the customer from the address book into the job database's users table
 * when it is not already there, and posts the edit in a single transaction. The small helpers
 * supply the field labels for a measurement kind and the text rules for comments.
 */
#include "browser/HeaderEdit.h"

#include "addressbook/AddressBook.h"
#include "addressbook/CustomerId.h"
#include "common/AppError.h"
#include "jobdb/DbConnection.h"
#include "jobdb/DbQuery.h"

namespace {
// A null field becomes an empty string instead of the text conversion of a null.
QString Text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }
} // namespace

// For example, param_id 31 gives the material labels, 40 the test labels, 52 the default labels
// with false, and any other value the default labels with true.
THeaderLabels HeaderLabels(int paramId) {
    if (paramId >= 30 && paramId <= 33)
        return {QStringLiteral("Alapanyag:"), QStringLiteral("Vizsgálati közeg:"), true};
    if (paramId == 40)
        return {QStringLiteral("Vizsgálat:"), QStringLiteral("Vizsgálati közeg:"), true};
    return {QStringLiteral("Mérés jellege:"), QStringLiteral("Vezeték / Vizsgálat jellege:"), paramId != 52};
}

// The count goes negative when the comment is longer than MaxCommentLength.
QString RemainingCharsText(int commentLength) {
    return QStringLiteral("Megadható jelek még: %1").arg(MaxCommentLength - commentLength);
}

// Line breaks are dropped without putting a space in their place, so "a\r\nb" becomes "ab".
QString OneParagraph(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// False when the user is already in the job database or is missing from the book; true only after
// the insert has run. The parameters are cleared because the command is reused.
bool CopyCustomerToJobDatabase(DbCommand& jobCommand, const TAddressBook& book, const QString& userId) {
    jobCommand.SetText(QStringLiteral("select count(*) from users where user_id=:user_id"));
    jobCommand.Params().Clear();
    jobCommand.SetParam(QStringLiteral("user_id"), userId);
    if (jobCommand.ExecuteScalar().toLongLong() != 0)
        return false;
    const int row = book.RowOf(userId);
    if (row < 0)
        return false;
    jobCommand.SetText(InsertUserStatement());
    jobCommand.Params() = InsertUserParams(book.Address(row));
    jobCommand.Execute();
    return true;
}

THeaderEdit::THeaderEdit(const DbQuery& headers) {
    HeaderId = Text(headers.FieldByName(QStringLiteral("header_id")));
    UserId = headers.FieldByName(QStringLiteral("user_id"));
    OriginalUserId = Text(UserId);
    // The name is read only when the query has that column.
    if (headers.FieldIndex(QStringLiteral("name")) >= 0)
        CustomerName = Text(headers.FieldByName(QStringLiteral("name")));
    ParamId = headers.FieldByName(QStringLiteral("param_id")).toInt();
    Comment = Text(headers.FieldByName(QStringLiteral("comment")));
    ResultId = headers.FieldByName(QStringLiteral("result_id"));
}

// Compares text, so a null and an empty user id count as the same customer.
bool THeaderEdit::CustomerChanged() const { return Text(UserId) != OriginalUserId; }

void THeaderEdit::Post(DbCommand& command) const {
    command.SetText(QStringLiteral("update headers set user_id=:user_id, comment=:comment, result_id=:result_id "
                                   "where header_id=:header_id"));
    command.Params().Clear();
    // A null customer is stored as UnknownCustomerId.
    command.SetParam(QStringLiteral("user_id"), UserId.isNull() ? QVariant(UnknownCustomerId) : UserId);
    command.SetParam(QStringLiteral("comment"), Comment);
    command.SetParam(QStringLiteral("result_id"), ResultId);
    command.SetParam(QStringLiteral("header_id"), HeaderId);
    command.Execute();
}

bool AssignCustomer(DbConnection& job, const TAddressBook* book, const QString& headerId, const QString& userId,
                    const std::optional<QString>& comment, const std::optional<int>& resultId) {
    // The length is checked before line breaks are removed, so the raw text must already fit.
    if (comment && comment->size() > MaxCommentLength)
        throw EAppError(QStringLiteral("the comment is longer than %1 characters").arg(MaxCommentLength));
    DbQuery header(&job, {QStringLiteral("select * from headers"), QStringLiteral("where header_id=:header_id")});
    header.SetParam(QStringLiteral("header_id"), headerId);
    header.Open();
    if (header.RecordCount() == 0)
        throw EAppError(QStringLiteral("no series with the header_id %1").arg(headerId));
    const bool inJob =
        job.SelectValue(QStringLiteral("select count(*) from users where user_id=:user_id"), {{"user_id", userId}})
            .toLongLong() > 0;
    // A null book is accepted only when the customer is already in the job database, so the
    // dereference below runs only with a book.
    if (!inJob && (!book || book->RowOf(userId) < 0))
        throw EAppError(
            QStringLiteral("no customer with the id %1 in the address book or the job database").arg(userId));

    // The customer copy and the header update are committed together.
    DbTransaction transaction(job);
    DbCommand command(job);
    const bool copied = !inJob && CopyCustomerToJobDatabase(command, *book, userId);
    THeaderEdit edit(header);
    edit.UserId = userId;
    if (comment)
        edit.Comment = OneParagraph(*comment);
    if (resultId)
        edit.ResultId = *resultId;
    edit.Post(command);
    transaction.Commit();
    return copied;
}
