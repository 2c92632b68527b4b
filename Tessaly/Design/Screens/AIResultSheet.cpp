/*
 * Builds a dialog with a top bar (Done, title, copy) above a scrolling, selectable text, all wired
 * in the constructor. Done accepts the dialog, while copying leaves it open. present() is the
 * route that adds window modality and deletion on close; a sheet constructed directly has neither
 * set here.
 */
#include "Tessaly/Design/Screens/AIResultSheet.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/ProtectedClipboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ts::design;

AIResultSheet::AIResultSheet(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent), m_text(text) {
    setObjectName(QStringLiteral("AIResultSheet"));
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_done = new QPushButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("done"));
    // As the default button it also answers the Enter key.
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(m_done);
    bar->addStretch();
    auto* heading = plainTextLabel(title, TextStyle::headline);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    bar->addWidget(heading);
    // A stretch on each side of the heading keeps it between the two buttons, sharing the spare
    // width equally.
    bar->addStretch();
    m_copy = new QPushButton(symbolIcon(QStringLiteral("doc.on.doc"), brandPrimary(), 18), QString());
    m_copy->setObjectName(QStringLiteral("copy"));
    m_copy->setToolTip(QStringLiteral("Copy (Ctrl+Shift+C)"));
    m_copy->setAccessibleName(QStringLiteral("Copy"));
    m_copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    // Copies the whole stored text, regardless of any selection in the label.
    connect(m_copy, &QPushButton::clicked, this, [this] { copyToPasteboard(m_text); });
    bar->addWidget(m_copy);
    column->addLayout(bar);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = plainTextLabel(text, TextStyle::body);
    m_body->setObjectName(QStringLiteral("resultText"));
    m_body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_body->setContentsMargins(8, 8, 8, 8);
    // The scroll area takes ownership of the label.
    scroll->setWidget(m_body);
    column->addWidget(scroll, 1);
    resize(560, 520);
}

AIResultSheet* AIResultSheet::present(const QString& title, const QString& text, QWidget* parent) {
    auto* sheet = new AIResultSheet(title, text, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once instead of waiting for the user, so the caller gets a live sheet.
    // That pointer must not be used after the sheet closes.
    sheet->open();
    return sheet;
}

#include "moc_AIResultSheet.cpp"
