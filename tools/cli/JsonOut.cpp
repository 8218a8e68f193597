/*
 * Builds JSON text by joining strings. Quote escapes texts and Number formats doubles. Object and
 * Array join values that are already JSON, in the order given, without checking them.
 */
#include "JsonOut.h"

#include <cmath>

QString JsonOut::Quote(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (ch.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    return out + '"';
}

QString JsonOut::Number(double value) {
    // The 'g' format with 15 digits gives 0.1 as "0.1" and 1e20 as "1e+20".
    return std::isfinite(value) ? QString::number(value, 'g', 15) : QStringLiteral("null");
}

JsonOut::Object& JsonOut::Object::Add(const QString& key, const QString& json) {
    members_ << Quote(key) + QStringLiteral(": ") + json;
    return *this;
}

// An object with no members gives "{}".
QString JsonOut::Object::ToString() const { return '{' + members_.join(QStringLiteral(", ")) + '}'; }

QString JsonOut::Array(const QStringList& jsonItems) { return '[' + jsonItems.join(QStringLiteral(", ")) + ']'; }
