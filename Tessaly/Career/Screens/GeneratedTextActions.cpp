#include "Tessaly/Career/Screens/GeneratedTextActions.h"

#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/ProtectedClipboard.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace ts::design;

GeneratedTextActions::GeneratedTextActions(QString text, QString suggestedTitle, std::function<void()> onDelete,
                                           QWidget* parent)
    : GeneratedTextActions(std::move(text), std::move(suggestedTitle), std::move(onDelete),
                           CareerDocumentStore::shared(), parent) {}

GeneratedTextActions::GeneratedTextActions(QString text, QString suggestedTitle, std::function<void()> onDelete,
                                           CareerDocumentStore& store, QWidget* parent)
    : QWidget(parent),
      m_text(std::move(text)),
      m_suggestedTitle(std::move(suggestedTitle)),
      m_onDelete(std::move(onDelete)),
      m_store(store) {
    setObjectName(QStringLiteral("GeneratedTextActions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const auto button = [&](const QString& name, const QString& symbol, const QColor& tint, const QString& label) {
        auto* b = new QPushButton(symbolIcon(symbol, tint, 14), label);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    m_save = button(QStringLiteral("saveGenerated"), QStringLiteral("square.and.arrow.down"), brandPrimary(),
                    QStringLiteral("Save"));
    m_save->setToolTip(QStringLiteral("Saves this text so you don't have to generate it again"));
    m_copy =
        button(QStringLiteral("copyGenerated"), QStringLiteral("doc.on.doc"), brandPrimary(), QStringLiteral("Copy"));
    row->addStretch();
    m_delete =
        button(QStringLiteral("deleteGenerated"), QStringLiteral("trash"), systemRed(), QStringLiteral("Delete"));
    QPalette destructive = m_delete->palette();
    destructive.setColor(QPalette::ButtonText, systemRed());
    m_delete->setPalette(destructive);

    connect(m_save, &QPushButton::clicked, this, [this] {
        m_store.fileGenerated(m_text, m_suggestedTitle, QDateTime::currentDateTimeUtc());
        m_save->setText(QStringLiteral("Saved"));
        m_save->setIcon(symbolIcon(QStringLiteral("checkmark.circle.fill"), systemGreen(), 14));
        m_save->setToolTip(QStringLiteral("Saved"));
        m_save->setEnabled(false);
    });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        copyToPasteboard(m_text);
        m_copy->setText(QStringLiteral("Copied"));
        m_copy->setIcon(symbolIcon(QStringLiteral("checkmark"), brandPrimary(), 14));
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_onDelete) m_onDelete();
    });
}

#include "moc_GeneratedTextActions.cpp"
