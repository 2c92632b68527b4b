/*
 * Turns a design symbol name into the ligature text that the icon font draws, through one constant
 * hash built on first use. A lookup first strips the ".fill" parts, then tries the name and ever
 * shorter prefixes of it, cut at the dots, until one is listed. The longest listed prefix
 * therefore wins, and a name with no listed prefix gives the fallback ligature. The list of
 * ligatures is taken from the same hash, so a new entry shows up there without further work.
 */
#include "Tessaly/Design/SymbolTable.h"

#include <QHash>

namespace ts::design {

namespace {

// Design symbol names (without a trailing ".fill") → Material Icons ligature names.
// A name not listed here is looked up again without its last part ("person.2.circle"
// → "person.2" → "person"), then falls back to kFallbackSymbol.
const QHash<QString, QString>& table() {
    // Built by the lambda on the first call and kept until the program ends, so the reference
    // handed out stays valid and later calls cost no rebuilding. The language makes this first
    // initialisation run once even when several threads arrive together. The map is const, so
    // lookups and iteration never detach it.
    static const QHash<QString, QString> map = [] {
        // Keys are written without ".fill", because the lookup removes it before searching and a
        // key that held it would not be found. Several keys may share one ligature, as "clock" and
        // "bolt.badge.clock" both give "schedule". A name whose last part changes the meaning
        // needs its own entry: "bolt.slash" is listed and gives "flash_off", while an unlisted
        // "mic.slash" would shorten to "mic" and draw the plain microphone. Listing a long name
        // does not cover its shorter forms: "eye.slash" is here, but "eye" alone gives the
        // fallback.
        const std::pair<const char*, const char*> entries[] = {
            {"airplane", "flight"},
            {"airplane.departure", "flight_takeoff"},
            {"antenna.radiowaves.left.and.right", "settings_input_antenna"},
            {"app.badge", "apps"},
            {"apple.intelligence", "auto_awesome"},
            {"arrow.clockwise", "refresh"},
            {"arrow.counterclockwise", "replay"},
            {"arrow.counterclockwise.icloud", "cloud_sync"},
            {"arrow.down", "arrow_downward"},
            {"arrow.right.circle", "arrow_circle_right"},
            {"arrow.triangle.2.circlepath", "sync"},
            {"arrow.triangle.branch", "call_split"},
            {"arrow.turn.up.right", "subdirectory_arrow_right"},
            {"arrow.up", "arrow_upward"},
            {"arrow.up.circle", "arrow_circle_up"},
            {"arrow.up.forward.app", "open_in_new"},
            {"arrow.up.heart", "favorite"},
            {"arrow.up.right", "north_east"},
            {"arrow.up.right.circle", "open_in_new"},
            {"arrow.up.right.square", "open_in_new"},
            {"arrow.uturn.backward.circle", "undo"},
            {"bag", "shopping_bag"},
            {"banknote", "payments"},
            {"bell", "notifications"},
            {"bell.badge", "notifications_active"},
            {"bolt", "bolt"},
            {"bolt.badge.clock", "schedule"},
            {"bolt.slash", "flash_off"},
            {"book", "menu_book"},
            {"book.closed", "book"},
            {"bookmark", "bookmark"},
            {"brain.head.profile", "psychology"},
            {"briefcase", "work"},
            {"bubble.left.and.bubble.right", "forum"},
            {"bubble.left.and.text.bubble.right", "forum"},
            {"building.columns", "account_balance"},
            {"calendar", "calendar_today"},
            {"calendar.badge.checkmark", "event_available"},
            {"calendar.badge.plus", "edit_calendar"},
            {"calendar.day.timeline.leading", "view_timeline"},
            {"camera", "photo_camera"},
            {"camera.metering.none", "center_focus_weak"},
            {"camera.viewfinder", "document_scanner"},
            {"cart", "shopping_cart"},
            {"chart.bar", "bar_chart"},
            {"chart.bar.doc.horizontal", "summarize"},
            {"chart.bar.xaxis", "bar_chart"},
            {"chart.bar.xaxis.ascending", "leaderboard"},
            {"chart.line.uptrend.xyaxis", "trending_up"},
            {"chart.pie", "pie_chart"},
            {"checklist", "checklist"},
            {"checklist.checked", "checklist"},
            {"checkmark", "check"},
            {"checkmark.circle", "check_circle"},
            {"checkmark.message", "mark_chat_read"},
            {"checkmark.seal", "verified"},
            {"checkmark.shield", "verified_user"},
            {"chevron.right", "chevron_right"},
            {"circle", "radio_button_unchecked"},
            {"circle.hexagongrid", "hub"},
            {"clock", "schedule"},
            {"clock.arrow.circlepath", "history"},
            {"clock.badge.exclamationmark", "alarm"},
            {"cloud", "cloud"},
            {"cpu", "memory"},
            {"cross.case", "medical_services"},
            {"delete.left", "backspace"},
            {"desktopcomputer", "computer"},
            {"doc", "description"},
            {"doc.badge.gearshape", "settings_applications"},
            {"doc.on.doc", "content_copy"},
            {"doc.richtext", "article"},
            {"doc.text", "description"},
            {"doc.text.below.ecg", "monitor_heart"},
            {"doc.text.magnifyingglass", "find_in_page"},
            {"doc.viewfinder", "document_scanner"},
            {"dollarsign.circle", "monetization_on"},
            {"drop", "water_drop"},
            {"ellipsis.circle", "more_horiz"},
            {"envelope", "email"},
            {"envelope.arrow.triangle.branch", "forward_to_inbox"},
            {"envelope.badge", "mark_email_unread"},
            {"envelope.open", "drafts"},
            {"exclamationmark.2", "priority_high"},
            {"exclamationmark.circle", "error"},
            {"exclamationmark.triangle", "warning"},
            {"externaldrive.badge.icloud", "backup"},
            {"eye.slash", "visibility_off"},
            {"face.smiling", "sentiment_satisfied"},
            {"figure.walk.arrival", "directions_walk"},
            {"flag.checkered", "sports_score"},
            {"flag.checkered.circle", "sports_score"},
            {"flame", "local_fire_department"},
            {"folder", "folder"},
            {"fork.knife", "restaurant"},
            {"g.circle", "mail"},
            {"gearshape", "settings"},
            {"gearshape.2", "settings"},
            {"gift", "card_giftcard"},
            {"globe.europe.africa", "public"},
            {"graduationcap", "school"},
            {"hand.raised", "pan_tool"},
            {"hand.thumbsup", "thumb_up"},
            {"heart", "favorite"},
            {"heart.text.square", "monitor_heart"},
            {"house", "home"},
            {"infinity.circle", "all_inclusive"},
            {"info.circle", "info"},
            {"key", "key"},
            {"key.horizontal", "vpn_key"},
            {"lightbulb", "lightbulb"},
            {"lightbulb.max", "tips_and_updates"},
            {"line.3.horizontal.decrease.circle", "filter_list"},
            {"list.bullet", "format_list_bulleted"},
            {"list.clipboard", "assignment"},
            {"location", "place"},
            {"lock", "lock"},
            {"lock.doc", "lock"},
            {"lock.rotation", "screen_lock_rotation"},
            {"lock.shield", "shield"},
            {"magnifyingglass", "search"},
            {"mappin.and.ellipse", "place"},
            {"medal", "military_tech"},
            {"mic", "mic"},
            {"mic.circle", "mic"},
            {"minus", "remove"},
            {"minus.circle", "remove_circle_outline"},
            {"minus.magnifyingglass", "zoom_out"},
            {"moon", "dark_mode"},
            {"moon.circle", "bedtime"},
            {"moon.stars", "nights_stay"},
            {"moon.zzz", "bedtime"},
            {"note.text", "note"},
            {"paintbrush", "brush"},
            {"paintpalette", "palette"},
            {"paperclip", "attach_file"},
            {"pause", "pause"},
            {"person", "person"},
            {"person.2", "people"},
            {"person.3", "groups"},
            {"person.3.sequence", "groups"},
            {"person.badge.key", "admin_panel_settings"},
            {"person.badge.plus", "person_add"},
            {"person.badge.shield.checkmark", "verified_user"},
            {"person.crop.circle", "account_circle"},
            {"person.crop.circle.badge.checkmark", "how_to_reg"},
            {"person.crop.circle.badge.clock", "pending"},
            {"person.crop.circle.badge.gearshape", "manage_accounts"},
            {"person.crop.circle.badge.plus", "person_add"},
            {"person.crop.rectangle.stack", "recent_actors"},
            {"person.text.rectangle", "badge"},
            {"person.xmark", "person_off"},
            {"phone", "phone"},
            {"photo", "image"},
            {"photo.on.rectangle", "photo_library"},
            {"pills", "medication"},
            {"pills.circle", "medication"},
            {"pin", "push_pin"},
            {"play", "play_arrow"},
            {"play.circle", "play_circle"},
            {"plus", "add"},
            {"plus.bubble", "add_comment"},
            {"plus.circle", "add_circle"},
            {"plus.magnifyingglass", "zoom_in"},
            {"point.3.connected.trianglepath.dotted", "hub"},
            {"questionmark.circle", "help_outline"},
            {"record.circle", "fiber_manual_record"},
            {"scroll", "history_edu"},
            {"slider.horizontal.3", "tune"},
            {"sparkles", "auto_awesome"},
            {"speaker.slash", "volume_off"},
            {"speaker.wave.2", "volume_up"},
            {"square.and.arrow.down", "download"},
            {"square.and.arrow.up", "ios_share"},
            {"square.and.pencil", "edit_note"},
            {"square.resize", "open_in_full"},
            {"star", "star"},
            {"star.bubble", "reviews"},
            {"stop", "stop"},
            {"stop.circle", "stop_circle"},
            {"sun.max", "wb_sunny"},
            {"tablecells", "table_chart"},
            {"text.badge.plus", "playlist_add"},
            {"text.quote", "format_quote"},
            {"textformat.size", "format_size"},
            {"ticket", "confirmation_number"},
            {"tray.and.arrow.down", "move_to_inbox"},
            {"trophy", "emoji_events"},
            {"video", "videocam"},
            {"wand.and.stars", "auto_fix_high"},
            {"water.waves", "waves"},
            {"waveform.path.ecg", "monitor_heart"},
            {"wrench.and.screwdriver", "build"},
            {"xmark", "close"},
            {"xmark.circle", "cancel"},
            {"xmark.octagon", "dangerous"},
        };
        QHash<QString, QString> m;
        // insert replaces the value of a key that is already there, so if a name were listed twice
        // the later entry would win without any notice. Both columns are plain ASCII, which
        // fromLatin1 converts unchanged.
        for (const auto& [from, to] : entries) m.insert(QString::fromLatin1(from), QString::fromLatin1(to));
        return m;
    }();
    return map;
}

}  // namespace

// Matching is exact and case-sensitive at each step. For example
// "person.crop.circle.fill.badge.plus" becomes "person.crop.circle.badge.plus", which is listed
// and gives "person_add". "square.and.arrow.up.on.square" is not listed, nor is
// "square.and.arrow.up.on", but "square.and.arrow.up" is and gives "ios_share". An empty symbol
// skips the loop and gives the fallback.
QString materialIconName(QStringView symbol) {
    // An owned copy, since the steps below edit the name in place and the view only refers to the
    // caller's text.
    QString name = symbol.toString();
    // Five is the length of ".fill". The end needs its own step because the replacement below
    // looks for a dot on both sides and would leave a trailing ".fill" alone.
    if (name.endsWith(QLatin1String(".fill"))) name.chop(5);
    // One dot is put back so that the neighbouring parts stay separate: "person.fill.checkmark"
    // becomes "person.checkmark", not "personcheckmark".
    name.replace(QLatin1String(".fill."), QLatin1String("."));
    const auto& map = table();
    // Each pass either returns, breaks or makes the name shorter, so the loop ends. A symbol that
    // is just ".fill" is already empty here and goes straight to the fallback.
    while (!name.isEmpty()) {
        const auto it = map.constFind(name);
        if (it != map.constEnd()) return *it;
        const qsizetype dot = name.lastIndexOf(u'.');
        // A single part that is not listed, such as "square", has nothing left to drop.
        if (dot < 0) break;
        // Cuts the dot together with the part after it, so the next pass starts with a name that
        // has no trailing dot. A name whose only dot comes first becomes empty and ends the loop.
        name.truncate(dot);
    }
    return QString::fromLatin1(kFallbackSymbol);
}

QStringList materialIconNames() {
    // values() gives one item per key, so a ligature shared by several symbols appears several
    // times at this point.
    QStringList names = table().values();
    // The fallback can be returned without any table entry being matched, so it is added by hand.
    // It is also the ligature of "questionmark.circle" today, and appending it keeps the list
    // complete should that entry change.
    names.append(QString::fromLatin1(kFallbackSymbol));
    names.removeDuplicates();
    // A QHash has no fixed order, and it may differ from one run to the next; sorting gives
    // callers the same list each time.
    names.sort();
    return names;
}

}  // namespace ts::design
