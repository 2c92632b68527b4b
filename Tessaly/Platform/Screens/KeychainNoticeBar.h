#pragma once
// The bar at the top of the window that tells what the keyring is doing when it makes
// Tessaly wait ("Waiting for the keyring…", while it may be asking for a password) or
// refused (with Try Again). Hidden while the keyring answers, and on a refusal that
// another notice tells.
#include <QToolBar>

namespace ts {
class KeychainActivity;
}
class QLabel;
class QPushButton;

class KeychainNoticeBar : public QToolBar {
    Q_OBJECT
public:
    explicit KeychainNoticeBar(ts::KeychainActivity& activity, QWidget* parent = nullptr);

    QString text() const;
    QPushButton* tryAgainButton() const { return m_tryAgain; }
    // While another notice tells the refusal (the stored data's), this one tells only the wait.
    void setRefusalToldElsewhere(bool told);

private:
    void refresh();

    ts::KeychainActivity& m_activity;
    QLabel* m_symbol;
    QLabel* m_text;
    QPushButton* m_tryAgain;
    bool m_refusalToldElsewhere = false;
};
