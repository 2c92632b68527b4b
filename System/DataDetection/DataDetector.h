#pragma once
// Links and phone numbers in plain text, in text order and without overlaps. E-mail
// addresses come as "mailto:" links, web addresses written without a scheme ("www.…",
// bare domains such as example.com) as "http://" links, phone numbers as written. A phone
// number is told by its shape, so order, receipt and customer numbers are not taken for one.
#include <QList>
#include <QString>
#include <QUrl>

namespace ts {

struct DetectedData {
    enum class Kind { link, phoneNumber };
    Kind kind = Kind::link;
    qsizetype position = 0;  // in UTF-16 units of the text
    qsizetype length = 0;
    QUrl url;             // links
    QString phoneNumber;  // phone numbers, as written
};

QList<DetectedData> detectData(const QString& text);

}  // namespace ts
