#pragma once
// A question with one destructive action and Cancel, the default: opened over PARENT at
// once, deleted when it closes; ON_CONFIRM runs when the action is chosen. The buttons are
// named "confirmAction" and "cancelAction".
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace ts::design {

QMessageBox* confirmDestructive(const QString& name, const QString& title, const QString& message,
                                const QString& action, QWidget* parent, std::function<void()> onConfirm);

}  // namespace ts::design
