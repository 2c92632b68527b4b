/*
 * Builds a page of two language pickers, each bound to its own preference key. A picker takes its
 * selection from the preferences once, when it is built, and writes there whenever the user
 * chooses, so there is no apply step. The constructor assembles the page from top to bottom: the
 * title bar, then a section for each picker.
 */
#include "Tessaly/Settings/Screens/AILanguageSettingsView.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

const QString kAutomatic = QStringLiteral("auto");

// A picker of "auto" (shown as AUTOMATIC) and every supported code, bound to KEY.
QComboBox* languagePicker(ts::Preferences& preferences, const QString& key, const QString& automatic,
                          QObject* context) {
    // The shown text and the stored value are separate: each entry carries its code as item data,
    // and both the lookup and the write use that data, so rewording a label leaves stored choices
    // valid. With “auto” as the fallback, the lookup finds entry 0.
    auto* picker = new QComboBox;
    picker->addItem(automatic, kAutomatic);
    for (const QString& code : CorvaneTSHost::supportedLanguageCodes())
        picker->addItem(CorvaneTSHost::languageDisplayName(code), code);
    picker->setMaxVisibleItems(16);
    // A stored code that is not offered selects nothing.
    picker->setCurrentIndex(picker->findData(preferences.stringValue(key, kAutomatic)));
    // The activated signal comes from a choice by the user, not from setCurrentIndex(), so filling
    // the picker writes nothing and a code that is not offered stays stored until another is
    // chosen. The preferences are held by reference and have to outlive the context.
    QObject::connect(picker, &QComboBox::activated, context, [&preferences, key, picker](int index) {
        preferences.set(key, picker->itemData(index).toString());
    });
    return picker;
}

}  // namespace

AILanguageSettingsView::AILanguageSettingsView(const QString& back, QWidget* parent)
    : AILanguageSettingsView(ts::Preferences::standard(), back, parent) {}

AILanguageSettingsView::AILanguageSettingsView(ts::Preferences& preferences, const QString& backTo, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("AILanguageSettingsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 6, 20, 12);
    if (QPushButton* back = addTitleBar(column, QStringLiteral("Languages"), backTo))
        connect(back, &QPushButton::clicked, this, &AILanguageSettingsView::backRequested);

    // Appends to the column, so the order of the calls is the order on the page. The picker is
    // made without a parent and gets this widget as its parent through the layouts.
    const auto section = [&](const QString& header, const QString& label, QComboBox* picker, const QString& footer) {
        auto* h = plainTextLabel(header, TextStyle::caption, QFont::Bold);
        h->setContentsMargins(0, 12, 0, 0);
        column->addWidget(h);
        auto* form = new QFormLayout;
        form->addRow(label, picker);
        column->addLayout(form);
        column->addWidget(plainTextLabel(footer, TextStyle::caption));
    };
    m_reply = languagePicker(preferences, QString::fromLatin1(CorvaneTSHost::kReplyLanguageKey),
                             QStringLiteral("Automatic (device language)"), this);
    m_reply->setObjectName(QStringLiteral("replyLanguage"));
    section(QStringLiteral("Answers"), QStringLiteral("Reply language"), m_reply,
            QStringLiteral("Used for answers, coaching, chat and explanations — things shown to you."));
    m_write = languagePicker(preferences, QString::fromLatin1(CorvaneTSHost::kWriteLanguageKey),
                             QStringLiteral("Same as replies"), this);
    m_write->setObjectName(QStringLiteral("writeLanguage"));
    section(QStringLiteral("Documents & messages"), QStringLiteral("Write in"), m_write,
            QStringLiteral("Used for drafts, emails, cover letters, minutes and reports the app writes for other "
                           "people. Pick a different language to e.g. chat in French but draft in English."));
    column->addStretch();
}

#include "moc_AILanguageSettingsView.cpp"
