#pragma once
// The prescription capture screen (label text from image files, the document camera or
// pasted text) and the review form it opens over that text.
#include "Tessaly/Organizer/PrescriptionReview.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QStringListModel;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;
class QGroupBox;
class QProgressBar;

class PrescriptionReviewView : public QWidget {
    Q_OBJECT
public:
    // The review over the label text; `onSaved` gets the summary line of the medication
    // added. Stores and preferences are the application's unless given (tests).
    PrescriptionReviewView(QString text, std::function<void(QString)> onSaved, MedicationStore* meds = nullptr,
                           RenewalStore* renewals = nullptr, ts::Preferences* preferences = nullptr,
                           QWidget* parent = nullptr);

    PrescriptionReview& review() { return *m_review; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void save();
    void deleteSelectedTimes();
    QGroupBox* section(const QString& title, QVBoxLayout** rows);

    PrescriptionReview* m_review;
    std::function<void(QString)> m_onSaved;
    QVBoxLayout* m_column = nullptr;
    // status and notes
    QWidget* m_status = nullptr;
    QProgressBar* m_statusProgress = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_notes = nullptr;
    // medicine
    QLineEdit* m_name = nullptr;
    QLabel* m_nameMark = nullptr;
    QLineEdit* m_strength = nullptr;
    QLabel* m_strengthMark = nullptr;
    QLabel* m_units = nullptr;
    QLineEdit* m_person = nullptr;
    QLabel* m_medicineFooter = nullptr;
    // when
    QCheckBox* m_asNeeded = nullptr;
    QWidget* m_scheduled = nullptr;
    QListView* m_times = nullptr;
    QStringListModel* m_timesModel = nullptr;
    QTimeEdit* m_newTime = nullptr;
    QCheckBox* m_someDays = nullptr;
    QWidget* m_chips = nullptr;
    QList<QToolButton*> m_weekdayChips;
    QLabel* m_wake = nullptr;
    QCheckBox* m_withFood = nullptr;
    QLabel* m_whenFooter = nullptr;
    // course and supply
    QLabel* m_days = nullptr;
    QLabel* m_quantity = nullptr;
    QLabel* m_lasts = nullptr;
    QLabel* m_refills = nullptr;
    QCheckBox* m_expiry = nullptr;
    // refill, label details, warnings, label text, add
    QGroupBox* m_refillSection = nullptr;
    QLabel* m_refillMessage = nullptr;
    QLabel* m_runsOut = nullptr;
    QCheckBox* m_refillSwitch = nullptr;
    QGroupBox* m_labelSection = nullptr;
    QLabel* m_rx = nullptr;
    QLabel* m_prescriber = nullptr;
    QLabel* m_pharmacy = nullptr;
    QWidget* m_phoneRow = nullptr;
    QLabel* m_phone = nullptr;
    QGroupBox* m_warningsSection = nullptr;
    QWidget* m_warnings = nullptr;
    QPlainTextEdit* m_labelText = nullptr;
    QPushButton* m_add = nullptr;
};

// The notice shown in place of a live camera reading, which this computer does not do.
class LiveLabelScanner : public QWidget {
    Q_OBJECT
public:
    explicit LiveLabelScanner(std::function<void()> onCancel, QWidget* parent = nullptr);
};

class PrescriptionCaptureView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { live, document, paste };
    using Recognizer = std::function<QCoro::Task<QString>(QList<QImage>)>;
    using FileChooser = std::function<QStringList(QWidget* parent)>;
    static constexpr qsizetype maxPhotos = 4;
    static constexpr qint64 maxPhotoBytes = 40 * 1024 * 1024;

    // Text recognition and the file dialog are the application's unless given (tests).
    explicit PrescriptionCaptureView(QWidget* parent = nullptr, Recognizer recognizer = {}, FileChooser chooser = {},
                                     MedicationStore* meds = nullptr, RenewalStore* renewals = nullptr,
                                     ts::Preferences* preferences = nullptr);

    void useText(const QString& text);
    // The chosen image files (at most four are read), in order; the screen says which it
    // refused and why (a link, a pipe, over 40 MB, too many pixels, not a picture).
    QCoro::Task<void> readPhotos(QStringList paths);
    QCoro::Task<void> readScan(QList<QImage> pages);
    void addedToList(const QString& line);

    std::optional<Mode> mode() const { return m_mode; }
    const std::optional<QString>& draftText() const { return m_draftText; }
    const QStringList& saved() const { return m_saved; }
    bool working() const { return m_working > 0; }
    QString title() const;
    PrescriptionReviewView* reviewView() const { return m_review; }

Q_SIGNALS:
    void closeRequested();

private:
    void setMode(std::optional<Mode> mode);
    void refresh();
    void choosePhotos();

    Recognizer m_recognizer;
    FileChooser m_chooser;
    MedicationStore* m_meds;
    RenewalStore* m_renewals;
    ts::Preferences* m_preferences;
    std::optional<Mode> m_mode;
    QString m_pasted;
    int m_working = 0;
    std::optional<QString> m_draftText;
    QStringList m_saved;
    QString m_refusedPhotos;  // what the last choice of photos could not use, and why

    QLabel* m_title = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_done = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_list = nullptr;
    QPushButton* m_scan = nullptr;
    QWidget* m_workingRow = nullptr;
    QLabel* m_refusedNote = nullptr;
    QWidget* m_addedSection = nullptr;
    QStandardItemModel* m_addedModel = nullptr;
    QWidget* m_pastePage = nullptr;
    QPlainTextEdit* m_pasteEditor = nullptr;
    QPushButton* m_read = nullptr;
    QPointer<QWidget> m_cover;
    QPointer<PrescriptionReviewView> m_review;
};

// Opens the capture screen in a window of its own, raised when already open.
PrescriptionCaptureView* openPrescriptionCapture(QWidget* parent);
// "tessaly://prescription-capture" opens the capture screen.
void registerPrescriptionCaptureLink(QWidget* root);
