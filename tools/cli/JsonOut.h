#pragma once
#include <QString>
#include <QStringList>

// Writes JSON with its keys in the order they are added (scripts and people read the output;
// the order follows the data model, not the alphabet).
class JsonOut {
public:
    static QString Quote(const QString& text);
    // A number with up to 15 significant digits; null for a value that is not finite (JSON has
    // no infinity and no NaN).
    static QString Number(double value);

    // An object built key by key; values are already JSON (use Quote for texts).
    class Object {
    public:
        Object& Add(const QString& key, const QString& json);
        Object& AddText(const QString& key, const QString& text) { return Add(key, Quote(text)); }
        Object& AddNumber(const QString& key, qint64 n) { return Add(key, QString::number(n)); }
        QString ToString() const;

    private:
        QStringList members_;
    };

    static QString Array(const QStringList& jsonItems);
};
