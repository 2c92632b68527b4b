#pragma once
// The smart import screen: pick a document, see its text and counts, have the AI
// re-write it in a style and format, preview the result, export and share it, or save
// it into the library. Drawn from the importer's published state (SmartImportModel).
#include "Tessaly/Documents/SmartImportModel.h"

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTextEdit;
class StatItem;
class FormatOptionChip;
class StyleOptionCard;

class SmartImportView : public QWidget {
    Q_OBJECT
public:
    // Asks the user for a file and hands its path on (nothing when cancelled).
    using FilePicker = std::function<void(QWidget* parent, std::function<void(const QString& path)> picked)>;
    // Shows the share sheet for an exported file.
    using SharePresenter = std::function<void(QWidget* parent, const QString& title, const QString& path)>;

    explicit SmartImportView(QWidget* parent = nullptr);
    SmartImportView(SmartDocumentImporter& importer, FilePicker picker, SharePresenter share,
                    QWidget* parent = nullptr);

    SmartImportModel& model() const { return *m_model; }
    // False while part of the model's state is still to show: the screen follows its
    // changes in the next events, the result of an import in two steps.
    bool isUpToDate() const;
    // The file dialog's name filter for the importer's types.
    static QString fileFilter();
    // Where the file picker opens: the user's Documents folder, else their home folder.
    static QString pickerStartFolder();
    static FilePicker dialogFilePicker();
    static SharePresenter shareSheet();

private:
    void scheduleRefresh();
    void refresh();
    QWidget* buildHeader();
    QWidget* buildPickerCard();
    QWidget* buildProgressCard();
    QWidget* buildExtractedCard();
    QWidget* buildOptionsCard();
    QWidget* buildFormattedCard();
    QWidget* buildErrorBanner();

    SmartImportModel* m_model;
    FilePicker m_picker;
    SharePresenter m_share;

    QPushButton* m_reset;
    QWidget* m_pickerCard;
    QWidget* m_progressCard;
    QProgressBar* m_progress;
    QLabel* m_step;
    QWidget* m_extractedCard;
    QLabel* m_sourceBadge;
    StatItem* m_words;
    StatItem* m_characters;
    StatItem* m_pages;
    QTextEdit* m_extractedPreview;
    QWidget* m_optionsCard;
    std::map<SmartImportOutputFormat, FormatOptionChip*> m_chips;
    std::map<SmartImportDocumentStyle, StyleOptionCard*> m_styles;
    QPlainTextEdit* m_instructions;
    QWidget* m_formattedCard;
    QLabel* m_formatBadge;
    QLabel* m_formattedTitle;
    QLabel* m_formattedWords;
    QLabel* m_formattedStyle;
    QTextEdit* m_formattedPreview;
    QLabel* m_savedStatus;
    QWidget* m_errorBanner;
    QLabel* m_errorText;
    QPushButton* m_openAISettings;
    QPushButton* m_format;
    QWidget* m_formatStatus;  // the busy line under Format with AI while it works
    QLabel* m_formatStep;
    class QVBoxLayout* m_column;
    bool m_refreshPending = false;
    class QTimer* m_optionsStage;  // shows the options after the extracted text
    class QTimer* m_measuring;
    std::vector<QWidget*> m_measured;  // the hidden cards still to measure, the next last
};

// The screen in a window of its own ("Smart Import"), one at a time.
SmartImportView* openSmartImport(QWidget* parent);
// "tessaly://smart-import" opens it.
void registerSmartImportLink(QWidget* parent);
