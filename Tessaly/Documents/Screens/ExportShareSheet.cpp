/*
 * Passes the items through protectShareItems first, so the dialog is given what that call returns,
 * not the caller's list. Local file URLs collect as paths, while a later string replaces an
 * earlier one and other items are dropped.
 */
#include "Tessaly/Documents/Screens/ExportShareSheet.h"

#include "Tessaly/Platform/ConfidentialExport.h"

#include <QUrl>

ts::design::ShareDialog* showExportShareSheet(QWidget* parent, const QString& title, const QVariantList& items) {
    ts::design::ShareContent content{title, QString(), {}};
    for (const QVariant& item : protectShareItems(items)) {
        if (item.canConvert<QUrl>() && item.toUrl().isLocalFile())
            content.files << item.toUrl().toLocalFile();
        else if (item.typeId() == QMetaType::QString)
            content.text = item.toString();
    }
    auto* dialog = new ts::design::ShareDialog(std::move(content), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
