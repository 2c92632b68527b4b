#pragma once
// The base of every error a screen shows: it carries the user-facing message.
#include <QString>
#include <exception>

namespace ts {

class UserFacingError : public std::exception {
public:
    explicit UserFacingError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

}  // namespace ts
