/*
 * Turns checklists into text, reads items back from text, and makes new lists from a built-in
 * table. itemsFromText splits on line breaks and hands each non-empty piece to itemFromLine, which
 * recognises list markers, including the boxes that shareText writes. fromTemplate copies an entry
 * of the table into a fresh list, and the entry's position decides whether it resets daily.
 */
#include "Tessaly/Organizer/OrganizerList.h"

#include "System/Foundation/Text.h"

#include <QRegularExpression>

namespace {

// A carriage return followed by a line feed counts as two breaks; itemsFromText skips the empty
// piece between them.
bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

}  // namespace

int OrganizerList::remaining() const {
    return int(std::count_if(items.begin(), items.end(), [](const Item& i) { return !i.done; }));
}

// The name takes the first line, then each item follows behind its box; a list without items gives
// the name alone.
QString OrganizerList::shareText() const {
    QStringList lines{name};
    for (const Item& i : items) lines.append((i.done ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + i.text);
    return lines.join(u'\n');
}

const QList<OrganizerList::Template>& OrganizerList::templates() {
    static const QList<Template> table = [] {
        const auto t = [](const char* name, const char* icon, std::initializer_list<const char*> items) {
            Template out{QString::fromUtf8(name), QString::fromUtf8(icon), {}};
            for (const char* i : items) out.items.append(QString::fromUtf8(i));
            return out;
        };
        // The order matters: fromTemplate treats the first three entries as daily, so a template
        // inserted among them changes which lists reset.
        return QList<Template>{
            t("Leaving the house", "door.left.hand.open",
              {"Keys", "Wallet / cards", "Phone", "Charger", "Medication", "Stove & iron off", "Windows closed",
               "Door locked"}),
            t("Bedtime", "moon.stars",
              {"Alarm set", "Phone charging", "Tomorrow's bag packed", "Clothes ready", "Doors locked", "Medication"}),
            t("Morning", "sunrise", {"Water", "Medication", "Check today's plan", "Pack lunch", "Keys, wallet, phone"}),
            t("Groceries", "cart",
              {"Milk", "Eggs", "Bread", "Fruit", "Vegetables", "Rice or pasta", "Chicken or tofu", "Coffee or tea"}),
            t("Weekend away", "bag",
              {"Phone charger", "Toiletries", "Medication", "Change of clothes", "Sleepwear", "Wallet & ID"}),
            t("International trip", "airplane",
              {"Passport (6+ months valid)", "Visa / entry docs", "Travel insurance", "Adapter", "Cards & some cash",
               "Charger & power bank", "Medication & prescriptions", "Copies of documents", "Toiletries",
               "Clothes for the weather"}),
            t("Beach day", "sun.max", {"Sunscreen", "Water", "Towels", "Hat", "Snacks", "Swimwear", "Sunglasses"}),
            t("Moving house", "shippingbox",
              {"Book movers or van", "Change address with bank, employer & doctor", "Transfer utilities & internet",
               "Forward mail", "Label boxes by room", "Pack an essentials box", "Meter readings on move day",
               "Return keys"}),
            t("Back to school", "backpack",
              {"Backpack", "Notebooks", "Pens & pencils", "Calculator", "Lunch box", "Water bottle", "Uniform / shoes",
               "Forms signed"}),
            t("Emergency kit", "cross.case",
              {"Water (3 days)", "Non-perishable food", "Flashlight", "Batteries", "First-aid kit", "Medications",
               "Copies of IDs", "Cash", "Phone power bank"}),
        };
    }();
    return table;
}

std::optional<OrganizerList> OrganizerList::fromTemplate(const QString& name, const QDateTime& now) {
    const QList<Template>& table = templates();
    // The name must match exactly, including case; otherwise no list is made.
    const auto it = std::find_if(table.begin(), table.end(), [&](const Template& t) { return t.name == name; });
    if (it == table.end()) return std::nullopt;
    OrganizerList list;
    list.name = it->name;
    list.icon = it->icon;
    // New ids keep two lists made from the same template from sharing item identities.
    for (const QString& text : it->items) list.items.append(Item{QUuid::createUuid(), text, false});
    list.updated = now.isValid() ? now : QDateTime::currentDateTimeUtc();
    // The first three templates are the daily routines.
    if (it - table.begin() < 3) list.resetsDaily = true;
    return list;
}

QList<OrganizerList::Item> OrganizerList::itemsFromText(const QString& text) {
    QList<Item> out;
    qsizetype start = 0;
    // The index runs one past the last character so that a final line without a break is also
    // read: for Milk, a line feed and Eggs, the break at 4 ends Milk and the text's end at 9 ends
    // Eggs.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i])) continue;
        if (i > start)
            if (std::optional<Item> read = itemFromLine(text.mid(start, i - start))) out.append(*read);
        start = i + 1;
    }
    return out;
}

std::optional<OrganizerList::Item> OrganizerList::itemFromLine(const QString& line) {
    // Only one marker is matched, with the spaces after it: "1. 2% milk" becomes "2% milk" and
    // keeps its 2.
    static const QRegularExpression marker(QStringLiteral("^(\\[[ xX]\\]|[☐☑•\\-*–]|\\d+[.)])\\s*"));
    const QString trimmed = ts::trimmedOfSpaces(line);
    // Done is read before the marker is removed, as the tick is part of the marker; lowercasing
    // accepts [X] too.
    const bool done = trimmed.startsWith(u'☑') || trimmed.toLower().startsWith(QStringLiteral("[x]"));
    QString rest = trimmed;
    if (const QRegularExpressionMatch m = marker.match(trimmed); m.hasMatch()) rest = trimmed.mid(m.capturedLength());
    // A line holding only a marker, such as a lone dash, gives no item.
    if (rest.isEmpty()) return std::nullopt;
    return Item{QUuid::createUuid(), rest, done};
}
