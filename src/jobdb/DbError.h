#pragma once
#include "common/AppError.h"

// A statement or connection the database engine rejected. The message is the engine's own text;
// the statement (as the caller wrote it) is kept for whoever shows or logs the failure.
class EDbError : public EAppError {
public:
    EDbError(const QString& message, int code = 0, QString statement = {})
        : EAppError(message), code_(code), statement_(std::move(statement)) {}
    int code() const noexcept { return code_; }
    const QString& statement() const noexcept { return statement_; }

private:
    int code_;
    QString statement_;
};
