#pragma once
// Where Tessaly keeps its files. Everything moves under $TESSALY_HOME when it is set.
//
//   dataFolder()        ~/.local/share/Tessaly          (Application Support)
//   documentsFolder()   ~/Documents/Tessaly             (the document library, never all of Documents)
//   cacheFolder()       ~/.cache/Tessaly
//   configFolder()      ~/.config/Tessaly               (preference suites)
//   groupContainer()    ~/.local/share/Tessaly/Group    (shared with the widget host)
//   temporaryFolder()   $XDG_RUNTIME_DIR/Tessaly or the cache's tmp folder, 0700
//   runtimeFolder()     per-user sockets, 0700
#include <QByteArray>
#include <QString>

namespace ts::paths {

QString home();  // $TESSALY_HOME or the empty string
QString dataFolder();
QString documentsFolder();
QString cacheFolder();
QString configFolder();
QString groupContainer();
QString temporaryFolder();
QString runtimeFolder();

// Creates the folder and its missing parents with mode 0700; true when it exists afterwards.
bool ensurePrivateFolder(const QString& path);

// Writes the whole file or nothing (temporary file + rename), mode 0600, in a 0700 folder.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace ts::paths
