#pragma once
#include <QString>

// Customer ids are GUIDs held as 38-character text: "{" + 8-4-4-4-12 upper-case hexadecimal
// digits + "}".

// The customer "Ismeretlen" that every received series belongs to until a customer is assigned.
inline const QString UnknownCustomerId = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

// A fresh random id.
QString NewGuidText();

// Whether `text` is written as a customer id.
bool IsGuidText(const QString& text);
