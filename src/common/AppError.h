#pragma once
#include <QString>
#include <stdexcept>

// Base of the program's failures. The message is the finished text the user sees.
class EAppError : public std::runtime_error {
public:
    explicit EAppError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// Ends a command without any message box, when the user has cancelled. The message, when
// given, is what a log shows for the cancel (the transfer log does).
class EAbort : public EAppError {
public:
    EAbort() : EAppError(QString()) {}
    explicit EAbort(const QString& message) : EAppError(message) {}
};
