#pragma once
// Settings › Files & Storage: the five library folders with their counts and the space
// used, and a folder's files with search, preview, share, add, rename, move and delete.
#include "Tessaly/Documents/LibraryFolderModel.h"

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace ts::design {
class EmptyStateLabel;
}

class CorvaneFolderView : public QWidget {
    Q_OBJECT
public:
    explicit CorvaneFolderView(CorvaneFolder folder, QWidget* parent = nullptr);
    LibraryFolderModel& model() { return m_model; }
    QListView* list() const { return m_list; }
    QPushButton* backButton() const { return m_back; }

    // Asked before a file is deleted for good (no trash); the default asks in a message box.
    std::function<bool(const StoredFile&)> confirmPermanentDelete;
    // Shows the error message; the default is the alert "Couldn't complete that".
    std::function<void(const QString&)> showError;

    void deleteFile(const StoredFile& file);
    void beginRename(const StoredFile& file);
    void addFiles();
    void preview(int row);
    void share(const StoredFile& file);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addRowActions();

    LibraryFolderModel m_model;
    QListView* m_list;
    QLineEdit* m_search;
    QPushButton* m_back;
    ts::design::EmptyStateLabel* m_empty;
};

class CorvaneFilesView : public QWidget {
    Q_OBJECT
public:
    explicit CorvaneFilesView(QWidget* parent = nullptr);
    LibraryOverviewModel& model() { return m_model; }
    QListView* list() const { return m_list; }
    QLabel* footer() const { return m_footer; }
    // Opens the folder's screen in place; Back returns here and reads the counts again.
    CorvaneFolderView* openFolder(CorvaneFolder folder);
    CorvaneFolderView* currentFolder() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showOverview();

    LibraryOverviewModel m_model;
    QStackedWidget* m_stack;
    QListView* m_list;
    QLabel* m_footer;
};

// Pages through files with the arrow keys: images, PDF pages and text, read off the UI thread.
class FilePreviewWindow : public QDialog {
    Q_OBJECT
public:
    FilePreviewWindow(QStringList paths, int current, QWidget* parent = nullptr);
    int current() const { return m_current; }
    void showFile(int index);

Q_SIGNALS:
    void loaded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPicture();

    QStringList m_paths;
    QImage m_picture;  // the file's picture, drawn at the space the window gives it
    int m_current = 0;
    quint64 m_generation = 0;
    QLabel* m_title;
    QLabel* m_image;
    class QPlainTextEdit* m_text;
    QStackedWidget* m_pages;
};

// Opens the Files & Storage window (raised when open), at a folder when one is given.
CorvaneFilesView* openFilesAndStorage(QWidget* parent, std::optional<CorvaneFolder> folder = std::nullopt);
// tessaly://files and tessaly://files/<folder link name>.
void registerFilesLinks(QWidget* parent);
