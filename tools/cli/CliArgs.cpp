/*
 * Removes options from a plain argument list in place, so the words that remain can be read on in
 * order.
 */
#include "CliArgs.h"

QString TakeOption(QStringList& args, const QString& name) {
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return QString();
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

bool TakeForce(QStringList& args) { return args.removeAll(QStringLiteral("--force")) > 0; }
