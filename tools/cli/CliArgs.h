#pragma once
#include <QString>
#include <QStringList>

// Takes "--name value" out of the arguments; empty when it is missing.
QString TakeOption(QStringList& args, const QString& name);
// Takes "--force" out of the arguments; whether it was there.
bool TakeForce(QStringList& args);
