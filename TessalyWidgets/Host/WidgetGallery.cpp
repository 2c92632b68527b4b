/*
 * Lays out a cell for each widget and family, then fills the cells with live previews from the
 * host's bundle. addSection() creates the cells with their buttons and records them in m_cells;
 * drawPreviews() finds the cells of one kind there and replaces their views, at construction and
 * again whenever the host reports that kind reloaded. Previews get actions that do nothing, while
 * the add buttons go to the host, which must outlive the dialog since it is held by reference.
 */
#include "TessalyWidgets/Host/WidgetGallery.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "TessalyWidgets/Host/WidgetHost.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly_widgets {

namespace {

// Previews run nothing.
class PreviewActions : public WidgetActions {
public:
    void runIntent(const QString&, const QHash<QString, QString>&) override {}
    void openLink(const QUrl&) override {}
};
PreviewActions& previewActions() {
    // One instance lives until the program ends, so views may keep their reference to it however
    // long they exist.
    static PreviewActions actions;
    return actions;
}

}  // namespace

WidgetGallery::WidgetGallery(WidgetHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
    setObjectName(QStringLiteral("widgetGallery"));
    setWindowTitle(QStringLiteral("Tessaly Widgets"));
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(18);
    addSection(column, QStringLiteral("Widgets"), false);
    addSection(column, QStringLiteral("Controls"), true);
    column->addStretch(1);
    // The cells must exist by now, because drawPreviews() only fills what addSection() has
    // recorded. It runs once per widget, as one call covers all families of a kind.
    for (const WidgetDescription& widget : host.bundle().widgets()) drawPreviews(widget.kind);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeGallery"));
    // A Close button has the reject role, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    connect(&host, &WidgetHost::kindReloaded, this, &WidgetGallery::drawPreviews);
    resize(980, 660);
}

void WidgetGallery::addSection(QVBoxLayout* column, const QString& title, bool controls) {
    column->addWidget(ts::design::plainTextLabel(title, ts::design::TextStyle::title2, QFont::Bold));
    for (const WidgetDescription& widget : m_host.bundle().widgets()) {
        // Each call walks the whole bundle and keeps one sort, so the two calls together show each
        // widget once, in the bundle's order.
        if (widget.isControl() != controls) continue;
        QLabel* name = ts::design::plainTextLabel(widget.displayName, ts::design::TextStyle::headline, QFont::DemiBold);
        name->setObjectName(QStringLiteral("galleryName"));
        column->addWidget(name);
        QLabel* about = ts::design::plainTextLabel(widget.description, ts::design::TextStyle::caption);
        about->setWordWrap(true);
        column->addWidget(about);
        auto* previews = new QHBoxLayout;
        previews->setSpacing(14);
        for (WidgetFamily family : widget.families) {
            auto* cell = new QVBoxLayout;
            // The preview starts out null; the layout pointer is kept so that a view can be put in
            // later.
            m_cells.append(Cell{widget.kind, family, cell, nullptr});
            auto* add = new QPushButton(QStringLiteral("Add %1").arg(familyTitle(family)));
            add->setObjectName(QStringLiteral("add-%1-%2").arg(widget.kind, familyName(family)));
            connect(add, &QPushButton::clicked, this,
                    [this, kind = widget.kind, family] { m_host.place(kind, family); });
            cell->addWidget(add, 0, Qt::AlignLeft);
            cell->addStretch(1);
            previews->addLayout(cell);
        }
        previews->addStretch(1);
        column->addLayout(previews);
    }
}

void WidgetGallery::drawPreviews(const QString& kind) {
    for (Cell& cell : m_cells) {
        if (cell.kind != kind) continue;
        // Deleting the old view also takes it out of the layout and clears the QPointer. On the
        // first drawing the pointer is null, and deleting null does nothing.
        delete cell.preview.data();
        const WidgetContext context{cell.family, true, false};
        std::optional<WidgetTimeline> preview = m_host.bundle().timeline(kind, context, previewActions());
        // With no timeline the cell keeps its button but has no view, and preview() returns null
        // for it.
        if (!preview) continue;
        // The mouse passes through the view, so its own controls do not react in the gallery.
        preview->view->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Position 0 puts the view above the add button and the stretch, also when it is drawn
        // again.
        cell.layout->insertWidget(0, preview->view, 0, Qt::AlignLeft | Qt::AlignTop);
        cell.preview = preview->view;
    }
}

QWidget* WidgetGallery::preview(const QString& kind, WidgetFamily family) const {
    for (const Cell& cell : m_cells)
        if (cell.kind == kind && cell.family == family) return cell.preview.data();
    // Reached for a pair the bundle does not offer; a known cell without a view gives null as
    // well.
    return nullptr;
}

QStringList WidgetGallery::names(bool controls) const {
    QStringList names;
    // Uses the same test as addSection(), so the names match the section on screen.
    for (const WidgetDescription& widget : m_host.bundle().widgets())
        if (widget.isControl() == controls) names << widget.displayName;
    return names;
}

QStringList WidgetGallery::widgetNames() const { return names(false); }
QStringList WidgetGallery::controlNames() const { return names(true); }

}  // namespace tessaly_widgets
