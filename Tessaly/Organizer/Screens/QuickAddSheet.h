#pragma once
// The Quick Add sheet: one typed phrase at a time becomes a secretary task (and, with a
// date and a time or a repeat, a reminder); a live preview shows what the phrase will
// become, and the additions of this sheet are listed newest first.
#include <QDateTime>
#include <QDialog>
#include <functional>

class HouseholdRowsModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class SecretaryManager;

class QuickAddSheet : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // The secretary and the clock are the application's unless given.
    explicit QuickAddSheet(SecretaryManager* secretary = nullptr, Clock clock = {}, QWidget* parent = nullptr);

    // What was added since the sheet opened, newest first.
    QStringList added() const { return m_added; }
    // Adds the phrase typed; false (and the phrase kept) when it gives no title.
    bool add();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QDateTime now() const;

    SecretaryManager& m_secretary;
    Clock m_clock;
    QStringList m_added;
    QLineEdit* m_text;
    QWidget* m_preview;
    QLabel* m_previewTitle;
    QLabel* m_previewSummary;
    QWidget* m_addedSection;
    HouseholdRowsModel* m_addedModel;
    QPushButton* m_add;
};
