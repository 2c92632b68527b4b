/*
 * Overloads that GoogleTest calls to print values in failed comparisons: Qt strings and byte
 * arrays appear as quoted text, IMAP errors as their message.
 */
#pragma once
// Readable failure output for the connection tests.
#include "Tessaly/Connections/IMAPAccount.h"

#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }
inline void PrintTo(const IMAPError& error, std::ostream* out) { *out << error.message().toStdString(); }
