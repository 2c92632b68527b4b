/*
 * Builds the button row once and keeps the text and the three callbacks for later clicks. A click
 * runs its callback and then, for Save and Copy, changes the button's face to confirm it. Save is
 * one-way, while Copy and Delete stay enabled and can run again.
 */
#include "Tessaly/Design/Screens/CorvaneGeneratedActions.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace ts::design;

namespace {
constexpr int kSymbolSize = 14;
}

CorvaneGeneratedActions::CorvaneGeneratedActions(QString text, QString suggestedTitle, std::function<void()> onSave,
                                                 std::function<void()> onDelete,
                                                 std::function<void(const QString&)> onCopy, QWidget* parent)
    : QWidget(parent),
      m_text(std::move(text)),
      m_suggestedTitle(std::move(suggestedTitle)),
      m_onSave(std::move(onSave)),
      m_onDelete(std::move(onDelete)),
      m_onCopy(std::move(onCopy)) {
    setObjectName(QStringLiteral("CorvaneGeneratedActions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Appends each button to the row as it is made, so the order of the calls is the order on
    // screen; the stretch added before Delete pushes it to the far end.
    const auto button = [&](const QString& name, const QString& symbol, const QColor& tint, const QString& label) {
        auto* b = new QPushButton(symbolIcon(symbol, tint, kSymbolSize), label);
        b->setObjectName(name);
        row->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    m_save = button(QStringLiteral("saveGenerated"), QStringLiteral("square.and.arrow.down"), brandPrimary(),
                    QStringLiteral("Save"));
    m_save->setToolTip(QStringLiteral("Saves this text so you don't have to generate it again"));
    // Reads back the tooltip set just above, so both carry the same sentence.
    m_save->setAccessibleDescription(m_save->toolTip());
    m_copy =
        button(QStringLiteral("copyGenerated"), QStringLiteral("doc.on.doc"), brandPrimary(), QStringLiteral("Copy"));
    row->addStretch();
    m_delete =
        button(QStringLiteral("deleteGenerated"), QStringLiteral("trash"), systemRed(), QStringLiteral("Delete"));
    // Starts from the button's own palette so that the label's colour alone changes; the icon has
    // its tint already.
    QPalette destructive = m_delete->palette();
    destructive.setColor(QPalette::ButtonText, systemRed());
    m_delete->setPalette(destructive);

    connect(m_save, &QPushButton::clicked, this, [this] {
        // After the first save the callback does not run again: this flag stops the handler and
        // the button is disabled below.
        if (m_saved) return;
        // Calling an empty std::function throws, so a missing callback is skipped; the button
        // still turns to "Saved".
        if (m_onSave) m_onSave();
        m_saved = true;
        m_save->setText(QStringLiteral("Saved"));
        m_save->setIcon(symbolIcon(QStringLiteral("checkmark.circle.fill"), systemGreen(), kSymbolSize));
        m_save->setToolTip(QStringLiteral("Saved"));
        m_save->setAccessibleDescription(QStringLiteral("Saved"));
        m_save->setEnabled(false);
    });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // Each further click hands over the same text again, though the label already says
        // "Copied".
        if (m_onCopy) m_onCopy(m_text);
        m_copied = true;
        m_copy->setText(QStringLiteral("Copied"));
        m_copy->setIcon(symbolIcon(QStringLiteral("checkmark"), brandPrimary(), kSymbolSize));
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The bar stays as it is after a delete; removing it is left to the callback.
        if (m_onDelete) m_onDelete();
    });
}

#include "moc_CorvaneGeneratedActions.cpp"
