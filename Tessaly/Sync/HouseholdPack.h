#pragma once
// A household pack: a list of reminders or tasks carried to another person's organiser
// as one small JSON file with the extension "tespack". The reminders list writes one
// into the private temporary folder for sharing; a received one is read and its items
// imported into the secretary store as new records, skipping titles already there.
//
// Pack files come from outside: reading refuses files larger than maxFileBytes, more
// than maxItems items, texts longer than maxTextLength characters (notes:
// maxNotesLength) and due moments outside the years 1 to 9999.
#include "System/Foundation/Errors.h"
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class SecretaryManager;

enum class HouseholdPackKind { reminders, tasks };

template <>
struct ts::EnumTable<HouseholdPackKind> {
    using K = HouseholdPackKind;
    static constexpr std::array cases{
        EnumCase<K>{K::reminders, "reminders", "Reminders"},
        EnumCase<K>{K::tasks, "tasks", "Tasks"},
    };
};

struct HouseholdPackItem {
    QString title;
    std::optional<QString> notes;
    std::optional<qint64> dueEpoch;  // whole seconds since 1970-01-01 UTC
    bool completed = false;
    bool operator==(const HouseholdPackItem&) const = default;
};
TS_JSON_FIELDS(HouseholdPackItem, title, notes, dueEpoch, completed)

// A pack that cannot be written or read; the message says why.
class HouseholdPackError : public ts::UserFacingError {
public:
    using ts::UserFacingError::UserFacingError;
};

struct HouseholdPack {
    using Item = HouseholdPackItem;
    using Kind = HouseholdPackKind;

    qint64 version = 1;
    Kind kind = Kind::reminders;
    QString title;
    QString sharedBy;
    QDateTime created;  // coded as seconds since 2001-01-01
    QList<Item> items;

    inline static const QString fileExtension = QStringLiteral("tespack");
    static constexpr qint64 maxFileBytes = 8 * 1024 * 1024;
    static constexpr qsizetype maxItems = 2000;
    static constexpr qsizetype maxTextLength = 1000;
    static constexpr qsizetype maxNotesLength = 10000;

    // The pack of the reminders list: every reminder in store order, done and past ones too.
    static HouseholdPack fromReminders(const QList<SecretaryReminder>& reminders, const QString& sharedBy,
                                       const QDateTime& created);

    // The file name for a title: ASCII letters, digits, blanks, "_" and "-" kept, the rest
    // removed ("Shared list" when nothing is left), then ".tespack".
    static QString fileNameFor(const QString& title);
    // Writes the pack atomically into the private temporary folder, replacing a file of
    // the same name; gives the file's path. Throws HouseholdPackError.
    QString writeTemporaryFile() const;

    // True when the file's extension, lower-cased, is "tespack".
    static bool isPackFile(const QString& path);
    // Reads and checks a pack file. Throws HouseholdPackError.
    static HouseholdPack read(const QString& path);
    // The same for bytes already read.
    static HouseholdPack decode(const QByteArray& bytes);

    // Adds the items as new reminders or tasks, with one save. An item whose title is
    // already in the target list (before the import; canonically equal texts match) is
    // skipped. Gives the number added.
    int importItems(SecretaryManager& secretary) const;
};
TS_JSON_FIELDS(HouseholdPack, version, kind, title, sharedBy, created, items)
