#include "System/Audio/RecordPermission.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#undef signals
#include <gio/gio.h>

namespace ts::audio {

bool recordPermissionGranted() {
    static constexpr char kSchema[] = "org.gnome.desktop.privacy";
    static constexpr char kKey[] = "disable-microphone";
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return true;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (!schema) return true;
    const bool known = g_settings_schema_has_key(schema, kKey);
    g_settings_schema_unref(schema);
    if (!known) return true;
    GSettings* settings = g_settings_new(kSchema);
    const bool disabled = g_settings_get_boolean(settings, kKey);
    g_object_unref(settings);
    return !disabled;
}

QCoro::Task<bool> requestRecordPermission() {
    QFuture<bool> answer = QtConcurrent::run(&recordPermissionGranted);
    const bool granted = co_await answer;
    co_return granted;
}

}  // namespace ts::audio
