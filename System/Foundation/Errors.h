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

// The text of any error: a user-facing error's message, another exception's what()
// (UTF-8), or a fixed sentence for anything else.
inline QString errorDescription(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const UserFacingError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {}
    return QStringLiteral("The operation couldn't be completed.");
}

}  // namespace ts
