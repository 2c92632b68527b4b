#pragma once
// A small card that sends the user to the maker's PDF application: "Open ParchlyPDF" when
// it is installed, else "Get ParchlyPDF", which opens the maker's web site.
#include <QWidget>

class QPushButton;

class ParchlyPDFHandoffCard : public QWidget {
    Q_OBJECT
public:
    explicit ParchlyPDFHandoffCard(const QString& reason, QWidget* parent = nullptr);

    // Whether the desktop has an application for "parchlypdf://home".
    static bool isInstalled();
    QPushButton* button() const { return m_button; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QPushButton* m_button;
};
