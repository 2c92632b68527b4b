#pragma once
// The share sheet for files and text: the items pass the confidential-export rules
// (a PDF may leave as a stamped or protected copy, text with a footer), then the share
// dialog offers them.
#include "Tessaly/Design/Screens/ShareDialog.h"

#include <QVariantList>

class QWidget;

// Opens the dialog over `parent` (deleted when closed) and answers it.
ts::design::ShareDialog* showExportShareSheet(QWidget* parent, const QString& title, const QVariantList& items);
