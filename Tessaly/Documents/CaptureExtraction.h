#pragma once
// Paperwork capture on the device: the text of page images, the fields read from a
// captured page (CaptureExtraction) with its JSON form, and the rule-based reading of
// recognised text into those fields.
#include "System/Foundation/RawEnum.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <optional>

enum class CaptureKind { receipt, businessCard, contract, document };

template <>
struct ts::EnumTable<CaptureKind> {
    using E = CaptureKind;
    static constexpr std::array cases{
        EnumCase<E>{E::receipt, "Receipt", "Receipt"},
        EnumCase<E>{E::businessCard, "Business Card", "Business Card"},
        EnumCase<E>{E::contract, "Contract", "Contract"},
        EnumCase<E>{E::document, "Document", "Document"},
    };
};

struct CaptureExtraction {
    CaptureKind kind = CaptureKind::document;
    QString title;
    QString summary;
    std::optional<double> amount;
    QString merchant;
    QString expenseCategory;
    QString name;
    QString jobTitle;
    QString company;
    QString email;
    QString phone;
    QString website;
    QStringList tasks;

    friend bool operator==(const CaptureExtraction&, const CaptureExtraction&) = default;

    // The amount in a text, unsigned: the whole text as one amount ("$1,234.56",
    // "1.234,56 €"), else the first amount in it; grouping told from the decimal mark by
    // position and the locale. Nothing for no digits, two points, or numerals of other
    // scripts.
    static std::optional<double> parseAmount(QStringView text);

    // Every key written; "amount" only when present.
    QJsonObject toJson() const;
    // Lenient: nothing only when the bytes are no JSON object.
    static std::optional<CaptureExtraction> fromJson(const QByteArray& json);
    static CaptureExtraction fromJson(const QJsonObject& object);

    // This record (read from an AI reply) with its empty title, merchant, name, e-mail,
    // phone and website and its absent amount taken from `base`; the rest stays.
    CaptureExtraction merged(const CaptureExtraction& base) const;
};

// The fields read from recognised text by rules: links and phone numbers by the data
// detector, the last total by pattern, the kind by keywords. Never fails.
CaptureExtraction extractOnDevice(const QString& text);

// The text of the page images in order, pages joined by one blank line; pages without
// a picture or without text add nothing. Never fails; "" when nothing was read.
QCoro::Task<QString> recognizeText(QList<QImage> pages);
