/*
 * Makes customer ids and checks them in their braced, upper-case GUID text form.
 */
#include "addressbook/CustomerId.h"

#include <QRegularExpression>
#include <QUuid>

QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

bool IsGuidText(const QString& text) {
    // Only A–F are allowed as letters, so lower-case hex or missing braces fail.
    static const QRegularExpression pattern(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    return pattern.match(text).hasMatch();
}
