/*
 * Declares widgets that borrow their settings and model by reference, so whoever creates them must
 * keep both alive longer. Child widgets are plain pointers because their Qt parents delete them.
 * The getters hand out these same children, still owned by the widget, and their pointers are good
 * only as long as it lives.
 */
#pragma once
// Web research screens: the search settings dialog, the chat's research dialog (hands a
// question and a domain to the chat) and the research page with its cited brief.
#include "Tessaly/Assistant/AssistantRecords.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class WebSearchSettings;
class AIResearchModel;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// Provider changes apply immediately, while typed keys wait in the settings' input fields until
// Save keys calls saveKeys().
class WebSearchSettingsView : public QDialog {
    Q_OBJECT
public:
    explicit WebSearchSettingsView(WebSearchSettings& settings, QWidget* parent = nullptr);
    QComboBox* providerPicker() const { return m_provider; }
    QLineEdit* apiKeyField() const { return m_apiKey; }
    QLineEdit* googleCXField() const { return m_cx; }
    QLineEdit* newsKeyField() const { return m_newsKey; }
    QPushButton* saveButton() const { return m_save; }

private:
    // Must run after each provider change, as the visible key fields depend on it.
    void refresh();
    WebSearchSettings& m_settings;
    QComboBox* m_provider;
    QLabel* m_hint;
    QWidget* m_keys;
    QLineEdit* m_apiKey;
    QLineEdit* m_cx;
    QLabel* m_cxLabel;
    QLineEdit* m_newsKey;
    QLabel* m_newsLabel;
    QPushButton* m_save;
};

// A row of three checkable buttons over the research domains.
QWidget* researchDomainPicker(ResearchDomain initial, std::function<void(ResearchDomain)> changed);

// Runs no research itself; an accepted sheet has already called its callback, if one was given.
class AssistantResearchSheet : public QDialog {
    Q_OBJECT
public:
    using SearchCallback = std::function<void(const QString& question, ResearchDomain domain)>;
    AssistantResearchSheet(WebSearchSettings& settings, SearchCallback onSearch, QWidget* parent = nullptr);
    QPlainTextEdit* questionField() const { return m_question; }
    QPushButton* researchButton() const { return m_research; }
    void setDomain(ResearchDomain domain) { m_domain = domain; }

private:
    WebSearchSettings& m_settings;
    SearchCallback m_onSearch;
    QPlainTextEdit* m_question;
    QPushButton* m_research;
    ResearchDomain m_domain = ResearchDomain::general;
};

// Keeps no copy of the question, answer or sources beyond what its widgets show; the model holds
// them.
class AIResearchView : public QWidget {
    Q_OBJECT
public:
    AIResearchView(AIResearchModel& model, WebSearchSettings& settings, QWidget* parent = nullptr);
    QPlainTextEdit* questionField() const { return m_question; }
    QPushButton* researchButton() const { return m_research; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* answerSection() const { return m_answerBox; }
    QWidget* sourcesSection() const { return m_sourcesBox; }

Q_SIGNALS:
    // Sent by the "Tools" button; the page does not close or hide itself.
    void backRequested();

private:
    void refresh();
    AIResearchModel& m_model;
    WebSearchSettings& m_settings;
    QPlainTextEdit* m_question;
    QPushButton* m_research;
    QLabel* m_error;
    QWidget* m_answerBox;
    QLabel* m_answer;
    QWidget* m_sourcesBox;
    // The layout inside m_sourcesBox, rebuilt by each refresh().
    QVBoxLayout* m_sourceRows;
};
