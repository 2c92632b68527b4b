/*
 * Builds the labels, divider and scrolling column that agent screens are made of. The labels and
 * the divider are returned without a parent, so the caller's layout has to adopt them.
 * markdownLabel() is the one that renders markup, and it checks a link before opening it.
 */
#include "Tessaly/Agents/Screens/AgentWidgets.h"

#include "Tessaly/Secretary/InlineMarkdown.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ts::design;

namespace agent_ui {

QLabel* plainLabel(const QString& text, TextStyle style, QFont::Weight weight) {
    auto* l = new QLabel(text);
    // Left to itself, QLabel guesses the format and would render text that looks like HTML.
    l->setTextFormat(Qt::PlainText);
    l->setFont(textStyleFont(style, weight));
    return l;
}

QLabel* secondaryLabel(const QString& text, TextStyle style, const QPalette& palette) {
    QLabel* l = plainLabel(text, style);
    // The full name is needed: inside this namespace the short one finds this function, not the
    // colour.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(ts::design::secondaryLabel(palette).name()));
    return l;
}

QFrame* divider() {
    auto* d = new QFrame;
    d->setFrameShape(QFrame::HLine);
    d->setFrameShadow(QFrame::Plain);
    d->setStyleSheet(QStringLiteral("color: rgba(128,128,128,60);"));
    return d;
}

QVBoxLayout* scrollColumn(QVBoxLayout* outer, int spacing) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page follow the viewport's width, so long labels wrap.
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(spacing);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
    return column;
}

QLabel* markdownLabel(const QString& text, TextStyle style) {
    auto* l = new QLabel(secretary::inlineMarkdownHtml(text));
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    l->setFont(textStyleFont(style));
    l->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Keeps Qt from opening links itself, which would skip the check below.
    l->setOpenExternalLinks(false);
    QObject::connect(l, &QLabel::linkActivated, l, [](const QString& link) {
        const QUrl url(link);
        if (secretary::isOpenableLink(url)) QDesktopServices::openUrl(url);
    });
    return l;
}

}  // namespace agent_ui
