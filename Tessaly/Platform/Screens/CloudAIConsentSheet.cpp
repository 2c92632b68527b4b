/*
 * Builds a window-modal question and stores the answer. The constructor lays out a scrolling
 * explanation above a bar with two buttons, and takes the provider names from explanation() and
 * providerText(). Both buttons end in record(), which writes the preference, lowers the centre's
 * flag and then closes the dialog. reject() does nothing, so the user can't dismiss the question
 * without answering it.
 */
#include "Tessaly/Platform/Screens/CloudAIConsentSheet.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneConsent.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/Screens/ScreenText.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Passes a function instead of a ready list, so the shared engine is asked for its providers when
// the text is built.
CloudAIConsentSheet::CloudAIConsentSheet(CorvaneConsentCenter& center, QWidget* parent)
    : CloudAIConsentSheet(
          center, ts::Preferences::standard(), [] { return LLMClient::shared().core().providersAwaitingConsent(); },
          parent) {}

// The centre and the preferences are kept as references and must outlive the sheet. `providers` is
// called before the constructor returns and must not be empty: calling an empty std::function
// throws.
CloudAIConsentSheet::CloudAIConsentSheet(CorvaneConsentCenter& center, ts::Preferences& preferences,
                                         ProviderSource providers, QWidget* parent)
    : QDialog(parent), m_center(center), m_preferences(preferences), m_providers(std::move(providers)) {
    setObjectName(QStringLiteral("CloudAIConsentSheet"));
    setWindowTitle(QStringLiteral("Cloud AI"));
    setWindowModality(Qt::WindowModal);
    // done() then deletes the sheet as well, so it must be created with new and not be used after
    // an answer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(28, 28, 28, 20);
    layout->setSpacing(14);
    auto* symbol = new ts::design::SymbolLabel(QStringLiteral("cloud.fill"), content);
    symbol->setPointSize(ts::design::scaledFont(44).pixelSize());
    symbol->setColor(ts::design::brandPrimary());
    layout->addWidget(symbol, 0, Qt::AlignLeft);
    layout->addWidget(screenLabel(QStringLiteral("Use cloud AI when needed?"), ts::design::designFont(22, QFont::Bold),
                                  {}, content, Qt::AlignLeft));
    m_explanation = screenLabel(QString(), ts::design::designFont(15), {}, content, Qt::AlignLeft);
    m_explanation->setObjectName(QStringLiteral("consentExplanation"));
    layout->addWidget(m_explanation);

    const std::pair<const char*, const char*> points[] = {
        {"arrow.up.doc",
         "What's sent: your request and the Tessaly data needed to answer it, such as tasks, calendar, email "
         "previews, health summaries or document text."},
        {"building.2",
         "Who receives it: only the providers you connected, under their privacy policies. Corvane doesn't receive "
         "it."},
        {"eye.slash", "Emails, phone numbers, card and bank numbers and API keys are masked before sending."},
        {"switch.2", "Change this any time in Settings › Security & Privacy › Privacy Center."},
    };
    for (const auto& [icon, text] : points) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* mark = new ts::design::SymbolLabel(QString::fromLatin1(icon), content);
        mark->setColor(ts::design::secondaryLabel(palette()));
        row->addWidget(mark, 0, Qt::AlignTop);
        // Decoded as UTF-8 because the last text holds "›"; the icon names are ASCII, for which
        // Latin-1 is enough.
        auto* label = screenLabel(QString::fromUtf8(text), ts::design::designFont(14),
                                  ts::design::secondaryLabel(palette()), content, Qt::AlignLeft);
        row->addWidget(label, 1);
        layout->addLayout(row);
    }
    layout->addStretch();
    scroll->setWidget(content);
    // The scroll area takes the spare height, so the button bar below it stays in view however
    // long the text grows.
    outer->addWidget(scroll, 1);

    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    auto* buttons = new QVBoxLayout(bar);
    buttons->setContentsMargins(28, 12, 28, 16);
    auto* allow = new QPushButton(QStringLiteral("Allow Cloud AI"), bar);
    allow->setObjectName(QStringLiteral("allowCloudAI"));
    allow->setMinimumHeight(40);
    allow->setFont(ts::design::designFont(15, QFont::DemiBold));
    allow->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px; }")
            .arg(ts::design::brandPrimary().name()));
    auto* keep = new QPushButton(QStringLiteral("Keep Everything on Device"), bar);
    keep->setObjectName(QStringLiteral("keepOnDevice"));
    keep->setFlat(true);
    buttons->addWidget(allow);
    buttons->addWidget(keep, 0, Qt::AlignHCenter);
    outer->addWidget(bar);

    connect(allow, &QPushButton::clicked, this, [this] { record(true); });
    connect(keep, &QPushButton::clicked, this, [this] { record(false); });
    // The names are read once, here; a provider connected while the sheet is open doesn't change
    // the text.
    m_explanation->setText(explanation());
    resize(520, 560);
}

// Asks the source on each call. Names "A" and "B" give "A, B"; an empty list gives a phrase that
// still fits the sentence in explanation().
QString CloudAIConsentSheet::providerText() const {
    QStringList names;
    for (CorvaneProvider provider : m_providers()) names.append(ts::rawValue(provider));
    return names.isEmpty() ? QStringLiteral("a cloud AI provider you connect") : names.join(QStringLiteral(", "));
}

QString CloudAIConsentSheet::explanation() const {
    return QStringLiteral(
               "On-Device Intelligence on this device couldn't handle this request. Tessaly can send it to ") +
           providerText() + QStringLiteral(" instead.");
}

// The answer is stored before the flag is lowered, so code that reacts to the flag already reads
// the new preference. done() closes the sheet directly, where reject() would leave it open.
void CloudAIConsentSheet::record(bool allowed) {
    m_preferences.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), allowed);
    m_center.setPresented(false);
    done(allowed ? Accepted : Rejected);
}

// QDialog sends both Escape and a close event here, and ignores the close event if the dialog is
// still visible afterwards. The empty body thus keeps the question open with nothing recorded.
void CloudAIConsentSheet::reject() {}

#include "moc_CloudAIConsentSheet.cpp"
