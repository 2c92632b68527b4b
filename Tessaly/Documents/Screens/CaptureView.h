#pragma once
// The paperwork capture screen: say what is being captured, add pages from the
// document camera or image files, and review what was read: the kind and title, an
// expense or a contact card, the tasks found, and the row that files the pages as a
// PDF, shares it or copies the text. A text that reads like a pharmacy label is offered
// to the medications feature.
#include "Tessaly/Documents/Screens/CaptureSession.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;
class QVBoxLayout;

class CaptureView : public QWidget {
    Q_OBJECT
public:
    // The medications feature's screens, which App provides: its own label capture and
    // the review form over a text (`saved` gets the summary of the medication added).
    struct MedicationScreens {
        std::function<void(QWidget* parent)> openLabelCapture;
        std::function<QWidget*(const QString& text, std::function<void(QString)> saved)> makeReview;
    };
    static void setMedicationScreens(MedicationScreens screens);
    // The image files to import (tests replace it; empty: the file dialog).
    using FileChooser = std::function<QStringList(QWidget* parent)>;

    explicit CaptureView(QWidget* parent = nullptr);
    CaptureView(CaptureSession::Services services, FileChooser chooser, QWidget* parent = nullptr);

    CaptureSession& session() const { return *m_session; }
    // Open while shown.
    QDialog* camera() const { return m_camera.data(); }
    QDialog* medicationReview() const { return m_review.data(); }
    QMessageBox* confirmationAlert() const { return m_alert.data(); }

    void chooseImages();
    void openCamera(std::optional<CaptureKind> hint);

private:
    void build();
    void refresh();
    void refreshTasks();
    void openMedicationReview();
    void showConfirmation();
    void addExpense();
    void addContact();
    void addTasks();
    void openInPDFApp();
    QLineEdit* field(QVBoxLayout* rows, const QString& label, const char* name, QString CaptureExtraction::*member);

    CaptureSession* m_session;
    FileChooser m_chooser;
    bool m_cameraSupported = false;
    QPointer<QDialog> m_camera;
    QPointer<QDialog> m_review;
    QPointer<QMessageBox> m_alert;

    QPushButton* m_clear = nullptr;
    QLabel* m_refused = nullptr;
    QWidget* m_empty = nullptr;
    QList<QPushButton*> m_kindRows;
    QPushButton* m_decide = nullptr;
    QGroupBox* m_strip = nullptr;
    QStandardItemModel* m_pagesModel = nullptr;
    QListView* m_pagesList = nullptr;
    QWidget* m_reading = nullptr;
    QGroupBox* m_medication = nullptr;
    QPushButton* m_medicationButton = nullptr;
    QGroupBox* m_found = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_summary = nullptr;
    QGroupBox* m_expense = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_category = nullptr;
    QPushButton* m_addExpense = nullptr;
    QGroupBox* m_contact = nullptr;
    QPushButton* m_addContact = nullptr;
    QGroupBox* m_tasks = nullptr;
    QStandardItemModel* m_tasksModel = nullptr;
    QListView* m_tasksList = nullptr;
    QPushButton* m_addTasks = nullptr;
    QGroupBox* m_keep = nullptr;
    QPushButton* m_copyText = nullptr;
    QList<std::pair<QLineEdit*, QString CaptureExtraction::*>> m_fields;
};

// "tessaly://paperwork-capture" opens the capture screen in a window of its own.
CaptureView* openCaptureWindow(QWidget* parent);
void registerPaperworkCaptureLink(QWidget* root);
