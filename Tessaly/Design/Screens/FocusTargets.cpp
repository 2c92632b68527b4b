/*
 * Finds keyboard targets by dynamic properties set on the widgets, so a screen and its window
 * share no pointers. A search looks below the root, not at the root itself, and passes over hidden
 * or disabled widgets.
 */
#include "Tessaly/Design/Screens/FocusTargets.h"

#include <QVariant>
#include <QWidget>

namespace ts::design {

namespace {

constexpr const char* kSectionFocus = "tessalySectionFocus";
constexpr const char* kFindField = "tessalyFindField";

// Visibility is judged relative to the root, so a target can be found even before the root itself
// is shown.
bool usable(const QWidget* root, const QWidget* w) { return w->isVisibleTo(root) && w->isEnabled(); }

QWidget* marked(QWidget* root, const char* property) {
    if (!root) return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->property(property).toBool() && usable(root, w)) return w;
    return nullptr;
}

}  // namespace

void markSectionFocus(QWidget* widget) { widget->setProperty(kSectionFocus, true); }
void markFindField(QWidget* widget) { widget->setProperty(kFindField, true); }

QWidget* sectionFocusTarget(QWidget* root) {
    if (QWidget* w = marked(root, kSectionFocus)) return w;
    if (!root) return nullptr;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // root and skips widgets outside it.
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (!root->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && usable(root, w)) return w;
    }
    return nullptr;
}

QWidget* findFieldTarget(QWidget* root) { return marked(root, kFindField); }

}  // namespace ts::design
