/*
 * Builds the profile form and keeps it in step with the profile manager in both directions. A
 * user's edit goes through a widget's signal into ProfileManager::update, and a profileChanged
 * signal comes back through refresh, which copies the stored values into the widgets. The two
 * directions must not feed each other, so the handlers listen to user-only signals or compare
 * before writing, and refresh skips or silences what it need not announce. Nothing is held back
 * for Done, which runs a hook and closes.
 */
#include "Tessaly/App/Screens/ProfileEditorView.h"

#include "Tessaly/App/AppHooks.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/UserProfile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using Field = QString UserProfile::*;

// Items are added in the order of ts::allCases, so an item's row is its index in that list. The
// activated handlers and refresh both depend on this; sorting the box or adding an extra "none"
// row would shift every choice.
template <typename E>
QComboBox* enumPicker(const QString& name, const QString& label) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setAccessibleName(label);
    for (E value : ts::allCases<E>()) box->addItem(ts::displayText(value));
    return box;
}

}  // namespace

ProfileEditorView::ProfileEditorView(QWidget* parent)
    : ProfileEditorView(ProfileManager::shared(), AppHooks::shared(), parent) {}

ProfileEditorView::ProfileEditorView(ProfileManager& profile, AppHooks& hooks, QWidget* parent)
    : QDialog(parent), m_profile(profile), m_hooks(hooks) {
    setObjectName(QStringLiteral("ProfileEditorView"));
    setWindowTitle(QStringLiteral("Edit Profile"));
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself on closing, so it must be created with new and not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    const auto section = [&](const QString& title) {
        auto* group = new QGroupBox(title);
        auto* form = new QFormLayout(group);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        column->addWidget(group);
        return form;
    };
    // Adds one line edit bound to one QString member of the profile. The member pointer is
    // captured by value because the handler runs long after this constructor returns. textEdited
    // fires for typing but not for setText, so refresh can fill the field without causing a store.
    // The key is also how refresh finds the edit again in m_fields.
    const auto field = [&](QFormLayout* form, const QString& key, const QString& label, Field member) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("profile.") + key);
        edit->setPlaceholderText(label);
        edit->setAccessibleName(label);
        connect(edit, &QLineEdit::textEdited, this,
                [this, member](const QString& text) { m_profile.update([&](UserProfile& p) { p.*member = text; }); });
        m_fields.insert(key, edit);
        form->addRow(label, edit);
    };

    QFormLayout* personal = section(QStringLiteral("Personal Information"));
    field(personal, QStringLiteral("firstName"), QStringLiteral("First Name"), &UserProfile::firstName);
    field(personal, QStringLiteral("lastName"), QStringLiteral("Last Name"), &UserProfile::lastName);
    field(personal, QStringLiteral("email"), QStringLiteral("Email"), &UserProfile::email);
    field(personal, QStringLiteral("phone"), QStringLiteral("Phone"), &UserProfile::phone);
    field(personal, QStringLiteral("location"), QStringLiteral("Location"), &UserProfile::location);

    QFormLayout* professional = section(QStringLiteral("Professional"));
    field(professional, QStringLiteral("headline"), QStringLiteral("Headline (e.g. Software Engineer)"),
          &UserProfile::headline);
    m_careerStage = enumPicker<CareerStage>(QStringLiteral("profile.careerStage"), QStringLiteral("Career Stage"));
    // activated reports a choice by the user and stays silent on setCurrentIndex, so refresh does
    // not come back through here. The row is used directly as an index: picking the third item
    // gives i = 2 and stores allCases()[2].
    connect(m_careerStage, &QComboBox::activated, this, [this](int i) {
        m_profile.update([&](UserProfile& p) { p.careerStage = ts::allCases<CareerStage>()[size_t(i)]; });
    });
    professional->addRow(QStringLiteral("Career Stage"), m_careerStage);
    m_education =
        enumPicker<EducationLevel>(QStringLiteral("profile.educationLevel"), QStringLiteral("Education Level"));
    connect(m_education, &QComboBox::activated, this, [this](int i) {
        m_profile.update([&](UserProfile& p) { p.educationLevel = ts::allCases<EducationLevel>()[size_t(i)]; });
    });
    professional->addRow(QStringLiteral("Education Level"), m_education);
    m_years = new QSpinBox;
    m_years->setObjectName(QStringLiteral("profile.yearsOfExperience"));
    m_years->setRange(0, 50);
    m_years->setPrefix(QStringLiteral("Years of Experience: "));
    m_years->setAccessibleName(QStringLiteral("Years of Experience"));
    // valueChanged also fires for each step and each typed digit that changes the number, so the
    // profile follows along while the user edits. The comparison drops a value that is already
    // stored.
    connect(m_years, &QSpinBox::valueChanged, this, [this](int years) {
        if (years != m_profile.profile().yearsOfExperience)
            m_profile.update([&](UserProfile& p) { p.yearsOfExperience = years; });
    });
    professional->addRow(m_years);

    QFormLayout* online = section(QStringLiteral("Online Presence"));
    field(online, QStringLiteral("linkedIn"), QStringLiteral("LinkedIn URL"), &UserProfile::linkedIn);
    field(online, QStringLiteral("website"), QStringLiteral("Personal Website"), &UserProfile::website);

    auto* summaryGroup = new QGroupBox(QStringLiteral("Professional Summary"));
    auto* summaryColumn = new QVBoxLayout(summaryGroup);
    m_summary = new QPlainTextEdit;
    m_summary->setObjectName(QStringLiteral("profile.summary"));
    m_summary->setAccessibleName(QStringLiteral("Professional Summary"));
    m_summary->setMinimumHeight(80);
    m_summary->setTabChangesFocus(true);
    // QPlainTextEdit has no signal for user edits alone; textChanged fires for changes made by
    // code too, hence the comparison with the stored summary before an update.
    connect(m_summary, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_summary->toPlainText();
        if (text != m_profile.profile().summary) m_profile.update([&](UserProfile& p) { p.summary = text; });
    });
    auto* footer = new QLabel(QStringLiteral("This will be used as a starting point for resumes and cover letters."));
    footer->setTextFormat(Qt::PlainText);
    footer->setWordWrap(true);
    QPalette pal = footer->palette();
    pal.setColor(QPalette::WindowText, ts::design::secondaryLabel(pal));
    footer->setPalette(pal);
    summaryColumn->addWidget(m_summary);
    summaryColumn->addWidget(footer);
    column->addWidget(summaryGroup);
    column->addStretch(1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("profileDone"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, [this] {
        // The hook runs before accept, while the dialog is still open. Closing with Escape or the
        // window's own button does not pass through here, so the hook is not run then.
        m_hooks.run(step::trackProfileUpdated);
        accept();
    });
    outer->addWidget(buttons);

    // The manager may be changed from elsewhere while the form is open, so its signal refills the
    // form. The direct call below gives the first fill and has to come after all widgets exist,
    // since refresh uses each of them without a null check, apart from the line edits.
    connect(&m_profile, &ProfileManager::profileChanged, this, &ProfileEditorView::refresh);
    refresh();
    resize(560, 680);
}

void ProfileEditorView::refresh() {
    const UserProfile& p = m_profile.profile();
    // The keys must match those passed to `field` in the constructor. A key without an edit yields
    // null from the hash and is passed over in silence, so a renamed key would leave its field
    // unfilled.
    const std::pair<const char*, Field> fields[] = {
        {"firstName", &UserProfile::firstName}, {"lastName", &UserProfile::lastName},
        {"email", &UserProfile::email},         {"phone", &UserProfile::phone},
        {"location", &UserProfile::location},   {"headline", &UserProfile::headline},
        {"linkedIn", &UserProfile::linkedIn},   {"website", &UserProfile::website},
    };
    for (const auto& [key, member] : fields) {
        QLineEdit* edit = m_fields.value(QString::fromLatin1(key));
        // An edit that already shows the stored text is left alone, because setText moves the
        // cursor to the end and clears the undo history, which would disturb someone typing in the
        // middle of a word.
        if (edit && edit->text() != p.*member) edit->setText(p.*member);
    }
    // The enum's number serves as the row, which holds as long as the values count up from 0 in
    // the order of ts::allCases.
    m_careerStage->setCurrentIndex(int(p.careerStage));
    m_education->setCurrentIndex(int(p.educationLevel));
    {
        // The box clamps to 0 to 50, so a stored 60 would show as 50. Without the blocker that
        // would fire valueChanged(50), and the handler would see 50 != 60 and overwrite the stored
        // number merely because the form was shown.
        const QSignalBlocker block(m_years);
        m_years->setValue(p.yearsOfExperience);
    }
    if (m_summary->toPlainText() != p.summary) {
        // Replacing the text resets the cursor, so it is done just when the texts differ, and the
        // blocker keeps this fill from reaching the textChanged handler.
        const QSignalBlocker block(m_summary);
        m_summary->setPlainText(p.summary);
    }
}

#include "moc_ProfileEditorView.cpp"
