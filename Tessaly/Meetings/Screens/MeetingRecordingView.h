#pragma once
// The meeting recording screen: the title, the transcription language, the running
// clock, the input level and the live transcript of its own recorder; notes and flagged
// moments typed and clicked during the meeting; start, pause and resume, and Stop and
// save into the meeting store, or Discard. A window of its own: while a recording runs
// (or waits to be saved) Escape and closing the window ask before anything is lost, and
// so does quitting the application ("Stop and save", "Discard", "Cancel"); the session
// ending (logging out, SIGTERM) stops and saves at once. While it runs, the record as it
// stands is kept in a sealed draft, which the store offers after a crash.
#include "Tessaly/Meetings/MeetingRecorder.h"
#include "Tessaly/Meetings/MeetingRecordingDraft.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class LevelMeter;
class MeetingDraftFile;
class MeetingTranscriptModel;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
namespace ts {
class FileProtection;
}

class MeetingRecordingView : public QDialog {
    Q_OBJECT
public:
    // Called once the screen is done: with the saved record's id, or nothing after Close
    // or Discard.
    using OnFinish = std::function<void(std::optional<QUuid>)>;

    // Where the screen records to and saves; tests give their own.
    struct Environment {
        std::function<std::unique_ptr<MeetingRecorder>()> makeRecorder;
        // Saves the record; false when it could not be written.
        std::function<bool(const MeetingRecord&)> save;
        QString audioFolder;
        QList<MeetingLanguage> languages;
        std::function<QDateTime()> now;
        // Where the running recording's sealed draft goes; none without protection.
        QString draftFolder;
        ts::FileProtection* protection = nullptr;
        int draftIntervalMsecs = 1000;
        // Quits the application (after the quit question's Stop and save or Discard).
        std::function<void()> quit;
    };
    static Environment defaultEnvironment();

    MeetingRecordingView(std::optional<Meeting> prefill, OnFinish onFinish, Environment environment,
                         QWidget* parent = nullptr);
    MeetingRecordingView(std::optional<Meeting> prefill, OnFinish onFinish, QWidget* parent = nullptr);
    ~MeetingRecordingView() override;

    MeetingRecorder& recorder() const { return *m_recorder; }
    const MeetingRecordingDraft& draft() const { return m_draft; }
    MeetingTranscriptModel& transcript() const { return *m_transcript; }
    // The record that was built but could not be saved yet.
    const std::optional<MeetingRecord>& unsavedRecord() const { return m_unsaved; }
    bool isSaving() const { return m_isSaving; }

    // The screen's actions, as its buttons run them.
    void closeOrDiscard();
    void start();
    void pauseOrResume();
    void flag();
    QCoro::Task<void> stopAndSave();
    // The session is ending: stops and saves now, without waiting for the last results;
    // what cannot be saved stays in the draft.
    void saveAtSessionEnd();
    const MeetingDraftFile* draftFile() const { return m_draftFile; }

    // Shows the screen in a window of its own for a meeting of the secretary (or none).
    static MeetingRecordingView* open(std::optional<Meeting> prefill, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public Q_SLOTS:
    // Escape: Close or Discard.
    void reject() override;

private:
    void build();
    void refresh();
    void refreshAlert();
    void confirmDiscard();
    void confirmQuit();
    QCoro::Task<void> startRecording(QString path);
    QCoro::Task<void> saveThenQuit();
    void keepDraft();
    void discard();
    void finish(std::optional<QUuid> id);
    void announceSaved(const MeetingRecord& record);
    bool isBusy() const;

    std::optional<Meeting> m_prefill;
    OnFinish m_onFinish;
    Environment m_environment;
    std::unique_ptr<MeetingRecorder> m_recorder;
    MeetingRecordingDraft m_draft;
    std::optional<MeetingRecord> m_unsaved;
    std::optional<QString> m_saveError;
    bool m_isSaving = false;
    bool m_appeared = false;
    bool m_finished = false;
    QString m_lastSegmentText;

    MeetingTranscriptModel* m_transcript;
    QLabel* m_navigationTitle = nullptr;
    QPushButton* m_closeOrDiscard = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox* m_language = nullptr;
    QWidget* m_route = nullptr;
    QLabel* m_routeText = nullptr;
    QLabel* m_clock = nullptr;
    LevelMeter* m_meter = nullptr;
    QListView* m_list = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_flag = nullptr;
    QAbstractButton* m_start = nullptr;
    QAbstractButton* m_pauseResume = nullptr;
    QAbstractButton* m_stop = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QMessageBox> m_quitConfirmation;
    MeetingDraftFile* m_draftFile = nullptr;
    QString m_audioPath;
};

// Opens the screen for "tessaly://record-meeting?meeting=<id>" (the secretary's meeting
// as the prefill; none when the id is missing or unknown).
void registerMeetingRecordingLink(QWidget* root);
