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
    for (const WidgetDescription& widget : host.bundle().widgets()) {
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
            const WidgetContext context{family, true, false};
            if (std::optional<WidgetTimeline> preview =
                    host.bundle().timeline(widget.kind, context, previewActions())) {
                preview->view->setAttribute(Qt::WA_TransparentForMouseEvents);
                cell->addWidget(preview->view, 0, Qt::AlignLeft | Qt::AlignTop);
            }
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
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeGallery"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    resize(980, 660);
}

QStringList WidgetGallery::widgetNames() const {
    QStringList names;
    for (const WidgetDescription& widget : m_host.bundle().widgets()) names << widget.displayName;
    return names;
}

}  // namespace tessaly_widgets
