/*
 * Carries reminders or tasks between organisers as a JSON pack. Going out, fromReminders copies
 * the list into a pack and writeTemporaryFile encodes it under a name made from the title. Coming
 * in, read bounds the file size, decode parses the bytes and applies the other limits, and
 * importItems turns the accepted items into new records. A refusal in these steps is thrown by
 * check as a HouseholdPackError. importItems does no range checks itself, so a received pack has
 * to come through decode first.
 */
#include "Tessaly/Sync/HouseholdPack.h"

#include "System/Paths/Paths.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// The years 1 to 9999, in seconds since 1970.
constexpr qint64 kEarliestDue = -62135596800LL;
// Both bounds are themselves allowed; this one is 9999-12-31 23:59:59 UTC.
constexpr qint64 kLatestDue = 253402300799LL;

// Composed form, so that an accented letter stored as one character equals the letter followed by
// a combining accent. Case and blanks still count.
QString canonical(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

void check(bool ok, const QString& message) {
    if (!ok) throw HouseholdPackError(message);
}

}  // namespace

HouseholdPack HouseholdPack::fromReminders(const QList<SecretaryReminder>& reminders, const QString& sharedBy,
                                           const QDateTime& created) {
    HouseholdPack pack;
    pack.kind = Kind::reminders;
    pack.title = QStringLiteral("Household reminders");
    pack.sharedBy = sharedBy;
    pack.created = created;
    pack.items.reserve(reminders.size());
    for (const SecretaryReminder& r : reminders) {
        // Only these four values travel. The reminder's id, repeat interval and creation time stay
        // behind, and the import makes its own.
        Item item;
        item.title = r.title;
        item.notes = r.notes;
        // Whole seconds, the fraction dropped toward zero (integer division truncates).
        item.dueEpoch = r.reminderDate.toMSecsSinceEpoch() / 1000;
        item.completed = r.isCompleted;
        pack.items.append(item);
    }
    return pack;
}

// Dots and slashes are dropped too, so a title cannot lead out of the folder or add an extension.
// For example "Food: 1/2 kg." becomes "Food 12 kg.tespack".
QString HouseholdPack::fileNameFor(const QString& title) {
    QString base;
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ' || u == '_' ||
            u == '-')
            base.append(c);
    }
    if (base.isEmpty()) base = QStringLiteral("Shared list");
    return base + u'.' + fileExtension;
}

QString HouseholdPack::writeTemporaryFile() const {
    QString error;
    // Encoding comes first, so a pack that cannot be encoded touches no folder or file.
    const auto bytes = ts::json::encode(*this, &error);
    check(bytes.has_value(), QStringLiteral("The pack could not be encoded: %1").arg(error));
    const QString folder = ts::paths::temporaryFolder();
    check(ts::paths::ensurePrivateFolder(folder), QStringLiteral("The temporary folder could not be made."));
    const QString path = QDir(folder).filePath(fileNameFor(title));
    check(ts::paths::writeFileAtomically(path, *bytes, &error),
          QStringLiteral("The pack could not be written: %1").arg(error));
    return path;
}

// Only the part after the last dot counts: "List.TESPACK" passes, "list.tespack.json" does not.
// The content is not looked at.
bool HouseholdPack::isPackFile(const QString& path) { return QFileInfo(path).suffix().toLower() == fileExtension; }

HouseholdPack HouseholdPack::read(const QString& path) {
    QFile file(path);
    check(file.open(QIODevice::ReadOnly), QStringLiteral("The pack could not be opened."));
    // One byte past the limit tells an over-long file apart without reading all of it.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    // A file of exactly 8388608 bytes passes; a longer one gives 8388609 here and is refused
    // before any parsing.
    check(bytes.size() <= maxFileBytes, QStringLiteral("The pack is too large."));
    return decode(bytes);
}

HouseholdPack HouseholdPack::decode(const QByteArray& bytes) {
    QString error;
    auto pack = ts::json::decode<HouseholdPack>(bytes, &error);
    check(pack.has_value(), QStringLiteral("The pack could not be read: %1").arg(error));
    check(pack->version == 1, QStringLiteral("The pack could not be read: unknown version."));
    check(pack->created.isValid(), QStringLiteral("The pack could not be read: no valid date."));
    check(pack->items.size() <= maxItems, QStringLiteral("The pack has more than %1 items.").arg(maxItems));
    // Lengths are in UTF-16 units, so a character outside the basic plane counts as two.
    check(pack->title.size() <= maxTextLength && pack->sharedBy.size() <= maxTextLength,
          QStringLiteral("The pack's title or sender is too long."));
    for (const Item& item : std::as_const(pack->items)) {
        check(item.title.size() <= maxTextLength && item.notes.value_or(QString()).size() <= maxNotesLength,
              QStringLiteral("An item of the pack is too long."));
        // An item without a due moment passes; importItems deals with it.
        check(!item.dueEpoch || (*item.dueEpoch >= kEarliestDue && *item.dueEpoch <= kLatestDue),
              QStringLiteral("An item of the pack has a date out of range."));
    }
    // The pack sits inside the optional, so without the move it would be copied.
    return std::move(*pack);
}

int HouseholdPack::importItems(SecretaryManager& secretary) const {
    // Holds the titles from before the import and is not extended in the loop. With "Milk" in the
    // store, a pack of "Milk", "Eggs", "Eggs" adds two records, both named "Eggs".
    QSet<QString> existing;
    if (kind == Kind::tasks)
        for (const SecretaryTask& t : secretary.tasks()) existing.insert(canonical(t.title));
    else
        for (const SecretaryReminder& r : secretary.reminders()) existing.insert(canonical(r.title));

    const QDateTime now = secretary.now();
    QList<SecretaryTask> tasks;
    QList<SecretaryReminder> reminders;
    for (const Item& item : items) {
        if (existing.contains(canonical(item.title))) continue;
        std::optional<QDateTime> due;
        if (item.dueEpoch) due = QDateTime::fromSecsSinceEpoch(*item.dueEpoch, Qt::UTC);
        if (kind == Kind::tasks) {
            SecretaryTask t;
            t.id = QUuid::createUuid();
            t.title = item.title;
            t.description = item.notes;
            t.dueDate = due;
            t.isCompleted = item.completed;
            t.createdAt = now;
            tasks.append(t);
        } else {
            SecretaryReminder r;
            r.id = QUuid::createUuid();
            r.title = item.title;
            r.notes = item.notes;
            // A reminder needs a date, so an item without one is dated at the import; a task can
            // stay without.
            r.reminderDate = due.value_or(now);
            r.isCompleted = item.completed;
            r.createdAt = now;
            reminders.append(r);
        }
    }
    // The kind is the same for the whole pack, so at least one of these two lists is empty.
    secretary.addTasks(tasks);
    secretary.addReminders(reminders);
    return int(tasks.size() + reminders.size());
}
