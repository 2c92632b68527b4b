/*
 * Reports whether a running GUI application has any top-level window, answering false without a
 * QGuiApplication.
 */
#include "System/StoreReview/StoreReview.h"

#include <QGuiApplication>
#include <QWindow>

namespace ts::storereview {

bool requestReviewInFirstWindow() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return !QGuiApplication::topLevelWindows().isEmpty();
}

}  // namespace ts::storereview
