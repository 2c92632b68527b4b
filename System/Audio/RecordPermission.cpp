/*
 * Answers from one boolean desktop setting, read through GIO, and grants permission wherever the
 * library, the schema or the key is absent. The coroutine runs that same blocking check on the
 * worker pool and hands its answer on.
 */
#include "System/Audio/RecordPermission.h"

#include "System/Foundation/WorkerPool.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include "System/Foundation/LazyLibrary.h"

#undef signals
#include <gio/gio.h>

namespace ts::audio {

namespace {

// GIO (and GLib's object library) load with the first question.
LazyLibrary& gio() {
    static LazyLibrary library(TS_SONAME_GIO);
    return library;
}
TS_LAZY_FUNCTION(gio, g_settings_schema_source_get_default)
TS_LAZY_FUNCTION(gio, g_settings_schema_source_lookup)
TS_LAZY_FUNCTION(gio, g_settings_schema_has_key)
TS_LAZY_FUNCTION(gio, g_settings_schema_unref)
TS_LAZY_FUNCTION(gio, g_settings_new)
TS_LAZY_FUNCTION(gio, g_settings_get_boolean)
TS_LAZY_FUNCTION(gio, g_object_unref)

}  // namespace

bool recordPermissionGranted() {
    static constexpr char kSchema[] = "org.gnome.desktop.privacy";
    static constexpr char kKey[] = "disable-microphone";
    // Without GIO there is no desktop setting to honour.
    if (!gio().available()) return true;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return true;
    // TRUE also searches the parent sources. The lookup returns a reference that must be released,
    // while the default source above is only borrowed.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (!schema) return true;
    // GIO aborts the program when asked for a schema or key that is not installed, so both are
    // confirmed before g_settings_new.
    const bool known = g_settings_schema_has_key(schema, kKey);
    g_settings_schema_unref(schema);
    if (!known) return true;
    GSettings* settings = g_settings_new(kSchema);
    const bool disabled = g_settings_get_boolean(settings, kKey);
    g_object_unref(settings);
    return !disabled;
}

QCoro::Task<bool> requestRecordPermission() {
    QFuture<bool> answer = QtConcurrent::run(&ts::workerPool(), &recordPermissionGranted);
    const bool granted = co_await answer;
    co_return granted;
}

}  // namespace ts::audio
