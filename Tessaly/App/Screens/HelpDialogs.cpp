/*
 * Builds the two help windows, a list of keyboard shortcuts and an about box, and hands each back
 * without showing it. Both start from the same empty dialog with a vertical layout, add their
 * content from top to bottom and finish with a Close button, so the order of the calls is the
 * order on screen. The shortcut list is read from the live menu bar when the dialog is made,
 * followed by a fixed group for keys written out by hand.
 */
#include "Tessaly/App/Screens/HelpDialogs.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// A menu text as shown: without its Alt marker ("&&" stays one "&") and its tab part.
QString shownText(QString text) {
    text = text.section(u'\t', 0, 0);
    QString out;
    // A marker is stepped over and the character after it is copied unexamined, which is how "&&"
    // yields one "&": "Save && E&xit" becomes "Save & Exit". An "&" at the very end has nothing to
    // mark and is kept.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size()) ++i;
        out.append(text.at(i));
    }
    return out;
}

QString keysText(const QList<QKeySequence>& keys) {
    QStringList out;
    for (const QKeySequence& k : keys) out << k.toString(QKeySequence::NativeText);
    return out.join(QStringLiteral(", "));
}

// The layout set here is what the other functions reach through d->layout(), so it must stay a
// QVBoxLayout. With a null parent the caller has to delete the dialog.
QDialog* dialog(const QString& name, const QString& title, QWidget* parent) {
    auto* d = new QDialog(parent);
    d->setObjectName(name);
    d->setWindowTitle(title);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(20, 16, 20, 16);
    return d;
}

// Call this last, since the button goes below whatever the layout already holds. Close has the
// reject role, so it arrives as rejected and ends the dialog just as Escape does.
void addCloseButton(QDialog* d) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    d->layout()->addWidget(buttons);
}

}  // namespace

// `menus` must not be null. It is read during this call and not kept, so shortcuts changed later
// appear in the next dialog made.
QDialog* makeKeyboardShortcutsDialog(const QMenuBar* menus, QWidget* parent) {
    QDialog* d = dialog(QStringLiteral("keyboardShortcuts"), QStringLiteral("Keyboard Shortcuts"), parent);
    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("shortcutList"));
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Keys")});
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setFocusPolicy(Qt::StrongFocus);
    const auto group = [tree](const QString& title) {
        // The item joins the tree on construction because spanning is a setting of the view and
        // needs an item already in it.
        auto* item = new QTreeWidgetItem(tree, {title});
        item->setFirstColumnSpanned(true);
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        return item;
    };
    for (QAction* menuAction : menus->actions()) {
        const QMenu* menu = menuAction->menu();
        if (!menu) continue;
        // Made at the first action that has keys, so a menu without such actions leaves no empty
        // heading.
        QTreeWidgetItem* heading = nullptr;
        for (QAction* action : menu->actions()) {
            // The tab part of a text names keys that the focused control owns.
            const QString tabKeys = action->text().section(u'\t', 1);
            if (action->isSeparator() || (action->shortcuts().isEmpty() && tabKeys.isEmpty())) continue;
            if (!heading) heading = group(shownText(menuAction->text()));
            // Real shortcuts win over the tab text, which is used when the action has none.
            new QTreeWidgetItem(heading, {shownText(action->text()),
                                          action->shortcuts().isEmpty() ? tabKeys : keysText(action->shortcuts())});
        }
    }
    const auto native = [](const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); };
    QTreeWidgetItem* lists = group(QStringLiteral("Lists and Sheets"));
    // These rows are not derived from any action: whoever changes one of these keys must change
    // its row too. Standard keys such as New follow the platform, while those spelled out are the
    // same everywhere.
    const std::pair<QString, QString> keys[] = {
        {QStringLiteral("Add to the list shown"), native(QKeySequence::New)},
        {QStringLiteral("Delete the selected rows"),
         native(QKeySequence::Delete) + QStringLiteral(", ") + native(QKeySequence(Qt::Key_Backspace))},
        {QStringLiteral("Mark the selected tasks done or open"), native(QKeySequence(Qt::Key_Space))},
        {QStringLiteral("Open a row's menu"), native(QKeySequence(Qt::Key_Menu))},
        {QStringLiteral("Save a sheet"), native(QKeySequence(Qt::Key_Return)) + QStringLiteral(", ") +
                                             native(QKeySequence(QStringLiteral("Ctrl+Return")))},
        {QStringLiteral("Close a sheet without saving"), native(QKeySequence(Qt::Key_Escape))},
        {QStringLiteral("Back"), native(QKeySequence(QStringLiteral("Alt+Left")))},
        {QStringLiteral("Open a menu"), QStringLiteral("Alt + the underlined letter")},
    };
    for (const auto& [what, key] : keys) new QTreeWidgetItem(lists, {what, key});
    // Must follow the last row added. The headings have no arrows, since root decoration is off,
    // so collapsed rows would look missing.
    tree->expandAll();
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // A tree's header stretches its last column by default, which would override the fit to
    // contents set for the keys.
    tree->header()->setStretchLastSection(false);
    d->layout()->addWidget(tree);
    addCloseButton(d);
    d->resize(520, 560);
    return d;
}

QDialog* makeAboutDialog(QWidget* parent) {
    QDialog* d = dialog(QStringLiteral("aboutTessaly"), QStringLiteral("About Tessaly"), parent);
    // The cast holds because dialog() installed this layout; the box type is needed for adding a
    // widget with an alignment.
    auto* layout = static_cast<QVBoxLayout*>(d->layout());
    layout->setSpacing(10);
    auto* mark = new SymbolLabel(QStringLiteral("checklist.checked"));
    mark->setGradient(&brandGradient);
    mark->setPointSize(48);
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    auto* name = plainTextLabel(QStringLiteral("Tessaly"), TextStyle::title, QFont::Bold);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    // TESSALY_VERSION has to be a string literal at compile time, as QStringLiteral accepts
    // nothing else.
    auto* version =
        plainTextLabel(QStringLiteral("Version %1").arg(QStringLiteral(TESSALY_VERSION)), TextStyle::subheadline);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setAlignment(Qt::AlignCenter);
    // Lets the user select the version and copy it.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(version);
    auto* what = plainTextLabel(QStringLiteral("A private personal organiser with an AI assistant. Your tasks, "
                                               "meetings, reminders and money stay on this computer."),
                                TextStyle::body);
    what->setAlignment(Qt::AlignCenter);
    layout->addWidget(what);
    addCloseButton(d);
    d->resize(380, 300);
    return d;
}
