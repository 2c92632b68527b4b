#pragma once
// The smart import screen's state and actions, apart from its layout: the chosen output
// format, style and instructions, which sections show, the preview texts, and picking,
// formatting, exporting and saving over the importer. Failures go to the importer's
// `error`, which the screen shows in its banner.
#include "Tessaly/Documents/SmartDocumentImporter.h"

#include <QObject>

class SmartImportModel : public QObject {
    Q_OBJECT
public:
    explicit SmartImportModel(SmartDocumentImporter& importer, QObject* parent = nullptr);
    // The copy of a pick still being read is removed.
    ~SmartImportModel() override;

    // Removes the copies of picks that an earlier run left behind; made at start.
    static void removeLeftoverCopies();

    SmartDocumentImporter& importer() const { return m_importer; }

    SmartImportOutputFormat selectedFormat() const { return m_selectedFormat; }
    void setSelectedFormat(SmartImportOutputFormat format);
    SmartImportDocumentStyle selectedStyle() const { return m_selectedStyle; }
    void setSelectedStyle(SmartImportDocumentStyle style);
    const QString& customInstructions() const { return m_customInstructions; }
    void setCustomInstructions(const QString& text);
    const std::optional<QString>& exportedPath() const { return m_exportedPath; }
    // Set after a save that went through; cleared by the next export, save or reset.
    const QString& savedMessage() const { return m_savedMessage; }

    // Which sections show, from the importer's published state.
    bool showsPicker() const;
    bool showsProgress() const;
    bool showsExtracted() const;
    bool showsOptions() const;
    bool showsFormatted() const;
    bool showsError() const;
    bool showsReset() const;

    // The first `limit` characters, with "..." after them when the text is longer.
    static QString preview(const QString& text, int limit);
    QString extractedPreview() const;  // 500 characters of the extracted text
    QString formattedPreview() const;  // 1,000 characters of the formatted text

    // The extensions the file dialog offers, in order.
    static QStringList pickerExtensions();

    // Copies the picked file (a regular file only) into a fresh folder of the private
    // temporary folder and extracts the copy, which is removed when the extraction ends;
    // a copy that fails is reported and nothing is extracted.
    QCoro::Task<void> handleFileSelection(QString pickedPath);
    void handleFileSelectionFailure(const QString& message);
    QCoro::Task<void> formatDocument();
    // Exports the result and asks for the share sheet (shareRequested).
    QCoro::Task<void> exportAndShare();
    // Exports the result and puts a copy in the library's "Generated" folder. Saving the
    // same result again replaces its own file in one step; another result whose name is
    // taken gets a free one ("Notes 2.pdf", "Notes 3.pdf").
    QCoro::Task<void> saveToLibrary();
    void reset();

Q_SIGNALS:
    void changed();
    void shareRequested(const QString& path);
    // A picked file was copied and extracted, or failed to be.
    void selectionHandled();

private:
    SmartDocumentImporter& m_importer;
    SmartImportOutputFormat m_selectedFormat = SmartImportOutputFormat::pdf;
    SmartImportDocumentStyle m_selectedStyle = SmartImportDocumentStyle::professional;
    QString m_customInstructions;
    std::optional<QString> m_exportedPath;
    QString m_savedMessage;
    QString m_pickedFolder;                                            // the copy of the pick being read
    std::optional<std::pair<FormattedDocument, QString>> m_lastSaved;  // the result saved last, and where
};
