#pragma once
// The window's notice about the stored data (DataNotices): when the data cannot be
// opened, one notice says why, that changes can't be saved, and offers what helps
// (Try Again; Start Fresh… when the key is lost or not the files'; Restore a Backup…
// when a key is at hand to seal what it restores);
// when damaged data was kept aside, a second line names each store and where its old
// bytes are; when the last quit could not write some changes, a third names their stores.
// Hidden while there is nothing to tell.
#include <QWidget>
#include <functional>

class DataNotices;
class QLabel;
class QPushButton;

class DataNoticeBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> tryAgain;
        std::function<void(QWidget* parent)> restoreBackup;
        std::function<void(QWidget* parent)> startFresh;
    };
    // The application's actions: the data key is read again; the backup screen opens;
    // start fresh asks first, then moves the files aside and says where they went.
    static Actions standardActions();

    explicit DataNoticeBar(DataNotices& notices, Actions actions = standardActions(), QWidget* parent = nullptr);

    QLabel* lockText() const { return m_lockText; }
    QLabel* keptAsideText() const { return m_keptText; }
    QLabel* notSavedText() const { return m_notSavedText; }
    QPushButton* tryAgainButton() const { return m_tryAgain; }
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* startFreshButton() const { return m_startFresh; }

    // Whether there is something to tell (the bar's own visibility follows its parent's).
    bool isNeeded() const { return m_needed; }

Q_SIGNALS:
    // Shown or hidden with what there is to tell.
    void needed(bool shown);

private:
    void refresh();

    DataNotices& m_notices;
    Actions m_actions;
    QWidget* m_lockPanel;
    QLabel* m_lockTitle;
    QLabel* m_lockText;
    QPushButton* m_tryAgain;
    QPushButton* m_restore;
    QPushButton* m_startFresh;
    QWidget* m_keptPanel;
    QLabel* m_keptText;
    QWidget* m_notSavedPanel;
    QLabel* m_notSavedText;
    bool m_needed = false;
};
