#pragma once
// The brain dump: many lines typed or pasted at once, each read as a quick-add entry and
// shown with what was understood; lines can be turned off, then every kept entry is added
// to the secretary, or the kept entries are handed to a companion application.
#include "Tessaly/Navigation/IncomingHandoff.h"
#include "Tessaly/Organizer/ParsedInput.h"

#include <QDateTime>
#include <QDialog>
#include <QSet>
#include <functional>

class HouseholdRowsModel;
class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;
class SecretaryManager;
class SendToCorvaneMenu;

class BrainDumpSheet : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // The secretary and the clock are the application's unless given.
    explicit BrainDumpSheet(SecretaryManager* secretary = nullptr, Clock clock = {}, QWidget* parent = nullptr);

    QList<ParsedInput> entries() const;
    // The entries not turned off, in order.
    QList<ParsedInput> kept() const;
    // Turns the entry at a position off, or on again.
    void toggle(int position);
    // Adds every kept entry; the text and the turned-off positions are emptied.
    void addAll();
    // The hand-off items of the kept entries: the title and the local due day.
    QList<IncomingHandoff::Item> handoffItems() const;

private:
    void refresh();
    QDateTime now() const;

    SecretaryManager& m_secretary;
    Clock m_clock;
    QSet<int> m_skipped;
    std::optional<int> m_addedCount;
    QPlainTextEdit* m_text;
    QWidget* m_entriesSection;
    QLabel* m_header;
    HouseholdRowsModel* m_entries;
    SendToCorvaneMenu* m_send;
    QWidget* m_handoffSection;
    QLabel* m_added;
    QPushButton* m_addAll;
};
