#pragma once
// What the recurring charges screen shows of the last statement read: the charges found
// (largest yearly cost first), how many transactions were read, the last import's error
// and the merchants tracked since the screen opened. Nothing of the statement itself is
// kept. The file is read and parsed on a worker; a failed import changes only the error.
#include "Tessaly/Organizer/RecurringCharge.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>

class LifeAdminAgent;

class RecurringChargesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        MerchantRole = Qt::UserRole + 1,
        DetailRole,   // "<last> monthly · <yearly>/yr · next ~<date>"
        TrackedRole,  // bool: already tracked, or tracked from here
    };
    explicit RecurringChargesModel(LifeAdminAgent& admin, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<RecurringCharge>& charges() const { return m_charges; }
    int transactionCount() const { return m_transactionCount; }
    const QString& error() const { return m_error; }
    // What the last import said about the file: rows left out, readings it took.
    const QStringList& notices() const { return m_notices; }
    bool isImporting() const { return m_importing; }

    double yearlyTotal() const;
    QList<RecurringCharge> untracked() const;
    bool isTracked(const RecurringCharge& charge) const;
    // The rise of the last amount over the one before, when it is more than 3 %.
    static std::optional<double> priceIncrease(const RecurringCharge& charge);
    QList<RecurringCharge> increased() const;

    // Reads the file on a worker; `importFinished` follows. A path that is empty (the
    // picker failed) with `failure` sets only the error.
    void importStatement(const QString& path);
    void importFailed(const QString& failure);
    // Replaces the results (and the notices) with those of an import.
    void showImport(const StatementImport& import);
    // Replaces the results with those of a statement's transactions.
    void showTransactions(const QList<StatementTransaction>& transactions);
    // Adds a subscription for each charge (saved one by one) and marks it tracked. The
    // store's refusal, if any, is the error.
    void track(const QList<RecurringCharge>& charges);
    // A merchant tracked from here whose subscription is gone again (undone), or back.
    void untrack(const QString& merchant);
    void markTracked(const QString& merchant);

    // "Yearly cost" and the other amounts in the locale's currency.
    static QString money(double amount, const QString& locale = {});
    static QString detailLine(const RecurringCharge& charge, const QString& locale = {});

Q_SIGNALS:
    // After every change of what is shown.
    void changed();
    void importFinished();
    // Subscriptions the store took, in order.
    void subscriptionsAdded(const QList<Subscription>& added);

private:
    void setError(const QString& error);

    QPointer<LifeAdminAgent> m_admin;
    QList<RecurringCharge> m_charges;
    int m_transactionCount = 0;
    QString m_error;
    QStringList m_notices;
    QSet<QString> m_tracked;
    bool m_importing = false;
    quint64 m_generation = 0;
};
