#pragma once
// The share dialog every share button opens: copy to the clipboard, save a copy, or
// start an e-mail through a "mailto:" link (the mail program is the user's; files cannot
// ride on such a link, so the message names them for the user to attach).
#include <QDialog>
#include <QStringList>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace ts::design {

struct ShareContent {
    QString title;      // the e-mail subject and the dialog's heading
    QString text;       // shared text (may be empty when files are shared)
    QStringList files;  // absolute paths of shared files
};

class ShareDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShareDialog(ShareContent content, QWidget* parent = nullptr);

    const ShareContent& content() const { return m_content; }
    // The "mailto:" link of the E-mail button.
    QUrl mailLink() const;

    // Puts the text, or the files (as file links and their paths), on the clipboard.
    void copyToClipboard();
    // Writes the text, or the one shared file, to the path; false with a message shown.
    bool saveTo(const QString& path);

    // How links are opened and where "Save As" writes (tests replace both; empty: the desktop's).
    using LinkOpener = std::function<bool(const QUrl&)>;
    using SaveLocationChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;
    static void setLinkOpener(LinkOpener opener);
    static void setSaveLocationChooser(SaveLocationChooser chooser);

    QLabel* statusLabel() const { return m_status; }

private:
    void saveAs();
    void email();
    void showStatus(const QString& text, bool error);

    ShareContent m_content;
    QLabel* m_status;
};

}  // namespace ts::design
