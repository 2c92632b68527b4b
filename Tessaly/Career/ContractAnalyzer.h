#pragma once
// The stored contracts (with their optional analyses) and the user's saved digital
// signatures. Both lists are read from the protected store at creation and on every
// reload (after a backup restore, and when locked data becomes readable). Nothing here
// writes either key: a list that does not decode is empty and its bytes stay as they are.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class SecureStore;

enum class ContractStatus {
    draft,
    underReview,
    negotiating,
    pendingSignature,
    signed_,
    active,
    expired,
    terminated,
    cancelled
};

enum class ContractType {
    employment,
    nda,
    serviceAgreement,
    lease,
    freelance,
    partnership,
    salesContract,
    licenseAgreement,
    nonCompete,
    loanAgreement,
    internship,
    offerLetter,
    termsOfService,
    privacyPolicy,
    other
};

template <>
struct ts::EnumTable<ContractStatus> {
    using E = ContractStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::draft, "Draft", "Draft"},
        EnumCase<E>{E::underReview, "Under Review", "Under Review"},
        EnumCase<E>{E::negotiating, "Negotiating", "Negotiating"},
        EnumCase<E>{E::pendingSignature, "Pending Signature", "Pending Signature"},
        EnumCase<E>{E::signed_, "Signed", "Signed"},
        EnumCase<E>{E::active, "Active", "Active"},
        EnumCase<E>{E::expired, "Expired", "Expired"},
        EnumCase<E>{E::terminated, "Terminated", "Terminated"},
        EnumCase<E>{E::cancelled, "Cancelled", "Cancelled"},
    };
};

template <>
struct ts::EnumTable<ContractType> {
    using E = ContractType;
    static constexpr std::array cases{
        EnumCase<E>{E::employment, "Employment", "Employment"},
        EnumCase<E>{E::nda, "NDA", "NDA"},
        EnumCase<E>{E::serviceAgreement, "Service Agreement", "Service Agreement"},
        EnumCase<E>{E::lease, "Lease/Rental", "Lease/Rental"},
        EnumCase<E>{E::freelance, "Freelance/Consulting", "Freelance/Consulting"},
        EnumCase<E>{E::partnership, "Partnership", "Partnership"},
        EnumCase<E>{E::salesContract, "Sales Contract", "Sales Contract"},
        EnumCase<E>{E::licenseAgreement, "License Agreement", "License Agreement"},
        EnumCase<E>{E::nonCompete, "Non-Compete", "Non-Compete"},
        EnumCase<E>{E::loanAgreement, "Loan Agreement", "Loan Agreement"},
        EnumCase<E>{E::internship, "Internship", "Internship"},
        EnumCase<E>{E::offerLetter, "Offer Letter", "Offer Letter"},
        EnumCase<E>{E::termsOfService, "Terms of Service", "Terms of Service"},
        EnumCase<E>{E::privacyPolicy, "Privacy Policy", "Privacy Policy"},
        EnumCase<E>{E::other, "Other", "Other"},
    };
};

struct ContractAnalysis {
    QUuid id;
    QString contractText;
    QString fullAnalysis;
    QDateTime analyzedDate;
    bool operator==(const ContractAnalysis&) const = default;
};
TS_JSON_FIELDS(ContractAnalysis, id, contractText, fullAnalysis, analyzedDate)

struct Contract {
    QUuid id;
    QString name;
    ContractType contractType = ContractType::other;
    QStringList parties;
    QString text;
    std::optional<ContractAnalysis> analysis;
    ContractStatus status = ContractStatus::draft;
    QDateTime dateAdded;
    std::optional<QDateTime> signedDate;
    std::optional<QDateTime> expirationDate;
    QString notes;
    QStringList tags;
    bool operator==(const Contract&) const = default;
};
TS_JSON_FIELDS(Contract, id, name, contractType, parties, text, analysis, status, dateAdded, signedDate, expirationDate,
               notes, tags)

struct DigitalSignature {
    QUuid id;
    QString name;
    std::optional<QByteArray> signatureData;
    std::optional<QByteArray> initialsData;
    QDateTime dateCreated;
    bool isDefault = false;
    bool operator==(const DigitalSignature&) const = default;
};
TS_JSON_FIELDS(DigitalSignature, id, name, signatureData, initialsData, dateCreated, isDefault)

class ContractAnalyzer : public QObject {
    Q_OBJECT
public:
    inline static const QString contractsKey = QStringLiteral("contract_analyzer_contracts");
    inline static const QString signaturesKey = QStringLiteral("contract_signatures");

    // The application's analyzer: it reads on a worker (at creation and on every reload)
    // and publishes on the main thread, so the window never waits for it.
    static ContractAnalyzer& shared();
    // Loads both lists at once and registers the reload closure.
    explicit ContractAnalyzer(SecureStore& store, QObject* parent = nullptr);

    const QList<Contract>& contracts() const { return m_contracts; }
    const QList<DigitalSignature>& signatures() const { return m_signatures; }
    bool isLoading() const { return m_load.isLoading(); }

    // Reads both lists again; each is assigned (and announced) even when unchanged.
    void load();
    // The same on a worker; the lists are published on the main thread when read.
    void loadInBackground();

Q_SIGNALS:
    void contractsChanged();
    void signaturesChanged();
    // A background read was published.
    void loaded();

private:
    struct Lists {
        QList<Contract> contracts;
        QList<DigitalSignature> signatures;
    };
    static Lists read(SecureStore& store);
    void publish(Lists lists);
    void readLists(bool inBackground);

    SecureStore& m_store;
    QList<Contract> m_contracts;
    QList<DigitalSignature> m_signatures;
    bool m_background = false;
    BackgroundLoad m_load;
};
