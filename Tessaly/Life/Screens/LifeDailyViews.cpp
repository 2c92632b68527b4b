/*
 * Builds the widgets of the daily life page, a journal page and a goal check-in dialog, with the
 * delegates that paint their list rows. LifeTodayList copies the hub's state into labels and two
 * list models in rebuild(), while the check-in, habit, water and journal widgets read their own
 * store or agent in a refresh() run by its change signal. User actions go out to stores, agents or
 * preferences, and the signals that follow bring the new values back. Rows have painted buttons,
 * whose rectangles come from static functions shared by painting and hit testing. Constructors
 * build the widgets first and call refresh() or rebuild() at the end, since those touch widgets
 * from the whole layout.
 */
#include "Tessaly/Life/Screens/LifeDailyViews.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/DisplayScaler.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/HabitListModels.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/Screens/HabitTrackerViews.h"
#include "Tessaly/Life/Screens/LifeChanges.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Life/Screens/LifeScoreCard.h"
#include "Tessaly/Life/Screens/WellnessViews.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Life/WellnessDisplay.h"
#include "Tessaly/Secretary/Screens/SecretaryChanges.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace ts::design;
using namespace life_ui;
namespace wd = WellnessDisplay;

namespace {

// A small flat button with a symbol, in the caption font.
QPushButton* linkButton(const QString& name, const QString& symbol, const QString& text,
                        const QColor& color = brandPrimary()) {
    // An empty symbol gives a button without an icon. The label goes through literalText(); code
    // that changes the text later does the same, as rebuild() does for the goal and "more"
    // buttons.
    auto* b = new QPushButton(symbol.isEmpty() ? QIcon() : symbolIcon(symbol, color, 14), literalText(text));
    b->setObjectName(name);
    b->setFlat(true);
    b->setFont(textStyleFont(TextStyle::caption, QFont::Bold));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A text field that grows between `minLines` and `maxLines` lines.
QPlainTextEdit* growingField(const QString& name, const QString& placeholder, int minLines, int maxLines) {
    auto* field = new QPlainTextEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    // Tab moves on to the next control instead of typing a tab character, so the form can be
    // walked through by keyboard.
    field->setTabChangesFocus(true);
    const int line = QFontMetrics(field->font()).lineSpacing();
    // Both bounds come from the font's line spacing plus 12 pixels. With a spacing of 16, a field
    // of 1 to 3 lines is held between 28 and 60 pixels, and one of 2 to 5 lines between 44 and 92.
    field->setMinimumHeight(line * minLines + 12);
    field->setMaximumHeight(line * maxLines + 12);
    return field;
}

// Paints a symbol and a word as a small button; returns its width.
int paintRowButton(QPainter* p, const QRect& r, const QString& symbol, const QString& text, const QColor& color,
                   bool enabled, bool bordered) {
    // The pen, brush and font set below are undone by the restore() at the end, so a delegate can
    // go on painting with its own settings.
    p->save();
    QColor ink = color;
    // A disabled button fades its symbol and text. The border takes the same color but gets its
    // own alpha of 0.5 afterwards, so it looks alike in both states.
    if (!enabled) ink.setAlphaF(0.45f);
    if (bordered) {
        QColor border = ink;
        border.setAlphaF(0.5f);
        p->setPen(QPen(border, 1));
        p->setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel pen on pixel centers, which keeps the line sharp
        // and inside the button's rectangle.
        p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    p->setPen(ink);
    int x = r.left() + (bordered ? 8 : 0);
    // The symbol takes a slot 16 wide and 4 of space. These 20 pixels, and the 8 on the left of a
    // bordered button, are the same figures rowButtonWidth() adds up; change them together or the
    // text gets cut.
    if (!symbol.isEmpty()) {
        p->setFont(symbolFont(14));
        p->drawText(QRect(x, r.top(), 16, r.height()), Qt::AlignCenter, materialIconName(symbol));
        x += 20;
    }
    p->setFont(textStyleFont(TextStyle::caption, QFont::Bold));
    p->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    p->restore();
    return r.width();
}

// Gives the width paintRowButton() needs for the same symbol, text and border. A text 60 wide
// takes 82 with a symbol and no border (60 + 20 + 2), and 76 with a border and no symbol (60 +
// 16). The 2 is needed because QRect::right() lies one pixel short of left plus width.
int rowButtonWidth(const QString& symbol, const QString& text, bool bordered) {
    return QFontMetrics(textStyleFont(TextStyle::caption, QFont::Bold)).horizontalAdvance(text) +
           (symbol.isEmpty() ? 0 : 20) + (bordered ? 16 : 2);
}

// ---- the action row ----

constexpr int kButtonLine = 22;

// Paints a next action as a severity dot, a title, up to two lines of detail and a line of
// buttons. The buttons are not widgets: the click handling in LifeTodayList asks buttonRect()
// where they are, so the geometry must depend on nothing but the index and the row's rectangle.
class ActionRowDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    // These values are also the button numbers that the hit test in LifeTodayList returns, where
    // -1 stands for no button.
    enum Button { add, notToday };

    // Adds up the row from top to bottom. With a title height of 18 and a caption height of 15, a
    // row with detail is 4 + 18 + 32 + 6 + 22 + 6 = 88 high, and one without is 56. Two caption
    // lines are reserved for a detail of one line too, so the height does not depend on the row's
    // width.
    static int height(const QModelIndex& index) {
        const int title = QFontMetrics(textStyleFont(TextStyle::subheadline, QFont::Medium)).height();
        const int caption = QFontMetrics(textStyleFont(TextStyle::caption)).height();
        const bool detail = !index.data(LifeActionsModel::DetailRole).toString().isEmpty();
        return 4 + title + (detail ? 2 + 2 * caption : 0) + 6 + kButtonLine + 6;
    }
    // Counts up from the bottom of the row: in the 88 pixel row the buttons start 60 down. The
    // left edge, 8 of margin and 16 for the dot, lines them up with the title.
    static QRect buttonRect(const QModelIndex& index, const QRect& row, Button which) {
        const int y = row.top() + height(index) - 6 - kButtonLine;
        int x = row.left() + 8 + 16;
        const bool hasTask = index.data(LifeActionsModel::SuggestedTaskRole).isValid();
        const bool added = index.data(LifeActionsModel::AddedRole).toBool();
        // The label shrinks from "Add to Tasks" to "Added", so the second button moves left once a
        // task is added. Painting and hit testing both read AddedRole here, which keeps them in
        // step. The symbol changes too, but for the width it matters just that there is one.
        const int addWidth = rowButtonWidth(QStringLiteral("plus.circle"),
                                            added ? QStringLiteral("Added") : QStringLiteral("Add to Tasks"), false);
        // Without a suggested task the add button has an empty rectangle. It is not painted, no
        // point lies inside it, and "Not today" takes its place at the left.
        if (which == add) return hasTask ? QRect(x, y, addWidth, kButtonLine) : QRect();
        if (hasTask) x += addWidth + 18;
        return {x, y, rowButtonWidth(QStringLiteral("moon.zzz"), QStringLiteral("Not today"), false), kButtonLine};
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {option.rect.width(), height(index)};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool selected = option.state & QStyle::State_Selected;
        // A selected row uses the palette's highlighted text color for its texts and buttons, so
        // that they stand out from the selection background. The severity dot keeps its color.
        const QColor primary =
            selected ? option.palette.color(QPalette::HighlightedText) : primaryLabel(option.palette);
        const QColor secondary = selected ? primary : secondaryLabel(option.palette);
        const QRect r = option.rect.adjusted(8, 4, -8, 0);
        const bool urgent = index.data(LifeActionsModel::SeverityRole).toInt() == int(WorkSignal::Severity::urgent);
        const QFont titleFont = textStyleFont(TextStyle::subheadline, QFont::Medium);
        const QFontMetrics titleMetrics(titleFont);
        p->setPen(Qt::NoPen);
        p->setBrush(urgent ? systemRed() : systemOrange());
        // Centers the 8 pixel dot on the title line rather than on the row: with a title height of
        // 18 it starts 5 pixels down.
        p->drawEllipse(QRectF(r.left(), r.top() + (titleMetrics.height() - 8) / 2.0, 8, 8));
        p->setFont(titleFont);
        p->setPen(primary);
        const QRect text(r.left() + 16, r.top(), r.width() - 16, titleMetrics.height());
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        const QString detail = index.data(LifeActionsModel::DetailRole).toString();
        if (!detail.isEmpty()) {
            const QFont caption = textStyleFont(TextStyle::caption);
            const QFontMetrics cm(caption);
            p->setFont(caption);
            p->setPen(secondary);
            // At most two lines; the second ends in an ellipsis when the text goes on.
            const QStringList words = detail.split(u' ');
            // The words of the detail are dealt out to two strings: what fits the first line, and
            // the remainder, which is painted below it and shortened.
            QString first, rest;
            for (const QString& w : words) {
                const QString next = first.isEmpty() ? w : first + u' ' + w;
                // Once a word has gone to the second line, the later ones follow it, even a short
                // one that would still fit the first. Without the test on rest the words would
                // change order. If "Call the bank" fits and "before" does not, "before" and what
                // comes after it go to rest.
                if (rest.isEmpty() && cm.horizontalAdvance(next) <= text.width())
                    first = next;
                else
                    rest += (rest.isEmpty() ? QString() : QStringLiteral(" ")) + w;
            }
            // QRect::bottom() is the last pixel inside the rectangle, so adding 3 leaves the gap
            // of 2 that height() counts between title and detail.
            const int y = text.bottom() + 3;
            p->drawText(QRect(text.left(), y, text.width(), cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        cm.elidedText(first, Qt::ElideRight, text.width()));
            if (!rest.isEmpty())
                p->drawText(QRect(text.left(), y + cm.height(), text.width(), cm.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, cm.elidedText(rest, Qt::ElideRight, text.width()));
        }
        // The rectangle is computed from option.rect, the full row, and not from the inset r,
        // because the hit test passes the full row as well.
        if (const QRect b = buttonRect(index, option.rect, add); b.isValid()) {
            const bool added = index.data(LifeActionsModel::AddedRole).toBool();
            paintRowButton(p, b, added ? QStringLiteral("checkmark") : QStringLiteral("plus.circle"),
                           added ? QStringLiteral("Added") : QStringLiteral("Add to Tasks"),
                           selected ? primary : brandPrimary(), !added, false);
        }
        // "Not today" is painted for a row with or without a suggested task, and stays enabled
        // after the task was added.
        paintRowButton(p, buttonRect(index, option.rect, notToday), QStringLiteral("moon.zzz"),
                       QStringLiteral("Not today"), secondary, true, false);
        p->restore();
    }
};

// ---- the coming-up row ----

class ComingUpDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    // The height is fixed, so sizeHint() needs no data from the index; paint() centers its two
    // lines in it.
    static constexpr int rowHeight = 48;
    // Gives the payment button, right-aligned with a margin of 8 and centered in the row: 24 high
    // in a row of 48, it starts 12 down. Items that are not bills get an empty rectangle, which
    // paints nothing and catches no click. The width follows the label, so it changes when "Mark
    // Paid" becomes "Paid".
    static QRect payRect(const QModelIndex& index, const QRect& row) {
        if (!index.data(ComingUpModel::IsBillRole).toBool()) return {};
        const bool paid = index.data(ComingUpModel::PaidRole).toBool();
        const int w = rowButtonWidth({}, paid ? QStringLiteral("Paid") : QStringLiteral("Mark Paid"), true);
        return {row.right() - 8 - w, row.top() + (row.height() - 24) / 2, w, 24};
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), rowHeight};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor primary =
            selected ? option.palette.color(QPalette::HighlightedText) : primaryLabel(option.palette);
        const bool overdue = index.data(ComingUpModel::OverdueRole).toBool();
        // Selection wins over the overdue state: a selected overdue row has its symbol in the
        // highlight color and not in red.
        const QColor tint = selected ? primary : (overdue ? systemRed() : systemOrange());
        const QRect r = option.rect.adjusted(8, 4, -8, -4);
        p->setFont(symbolFont(18));
        p->setPen(tint);
        p->drawText(QRect(r.left(), r.top(), 24, r.height()), Qt::AlignCenter,
                    materialIconName(index.data(ComingUpModel::SymbolRole).toString()));
        const QRect pay = payRect(index, option.rect);
        // The texts end 12 pixels before the button if there is one and reach to the row's margin
        // otherwise, so a long title is shortened instead of running under the button.
        const int right = pay.isValid() ? pay.left() - 12 : r.right();
        const QRect text(r.left() + 36, r.top(), right - r.left() - 36, r.height());
        QFont title = textStyleFont(TextStyle::subheadline, QFont::Medium);
        // A paid bill has its title struck out; the caption stays plain. The strike-out is set
        // before the metrics are taken, so measuring and painting use the same font.
        title.setStrikeOut(index.data(ComingUpModel::PaidRole).toBool());
        const QFont caption = textStyleFont(TextStyle::caption);
        const QFontMetrics tm(title), cm(caption);
        // Centers title, gap and caption as one block. In a text area 40 high, with a title of 18
        // and a caption of 15, the block is 35 high and starts 2 pixels down, as the division
        // drops the half.
        const int y = text.top() + (text.height() - tm.height() - 2 - cm.height()) / 2;
        p->setFont(title);
        p->setPen(primary);
        p->drawText(QRect(text.left(), y, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    tm.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        p->setFont(caption);
        p->setPen(selected ? primary
                           : (overdue ? readableText(systemRed(), option.palette) : secondaryLabel(option.palette)));
        p->drawText(QRect(text.left(), y + tm.height() + 2, text.width(), cm.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    cm.elidedText(index.data(ComingUpModel::CaptionRole).toString(), Qt::ElideRight, text.width()));
        // A paid bill keeps its button, faded and reading "Paid". Clicks on it still reach
        // LifeTodayList::markPaid(), which turns them down by checking PaidRole.
        if (pay.isValid()) {
            const bool paid = index.data(ComingUpModel::PaidRole).toBool();
            paintRowButton(p, pay, {}, paid ? QStringLiteral("Paid") : QStringLiteral("Mark Paid"),
                           selected ? primary : brandPrimary(), !paid, true);
        }
        p->restore();
    }
};

// ---- the journal row ----

class JournalRowDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    // One painted line below the date. With a symbol the text starts 22 pixels in, without one at
    // the left edge.
    struct Line {
        QString symbol;
        QString text;
        QFont font;
        QColor color;
    };
    // Decides which parts of an entry are shown and in which order: intention, gratitude,
    // reflection, sleep. Empty parts are left out, and the sleep line needs a recorded value; 7.5
    // hours reads "Slept 7.5h". sizeHint() and paint() both go through this list, so a new line
    // added here is measured and painted alike.
    static QList<Line> lines(const JournalEntry& e, const QPalette& palette) {
        QList<Line> out;
        const QFont sub = textStyleFont(TextStyle::subheadline);
        if (!e.intention.isEmpty()) out << Line{QStringLiteral("sun.max"), e.intention, sub, primaryLabel(palette)};
        if (!e.gratitude.isEmpty()) out << Line{QStringLiteral("heart"), e.gratitude, sub, primaryLabel(palette)};
        if (!e.reflection.isEmpty())
            out << Line{QStringLiteral("moon.stars"), e.reflection, sub, secondaryLabel(palette)};
        if (e.sleepHours)
            out << Line{{},
                        QStringLiteral("Slept ") + wd::figure("%.1f", *e.sleepHours) + u'h',
                        textStyleFont(TextStyle::caption),
                        systemIndigo()};
        return out;
    }
    // Goes from a row of the search result to the entry in the source model. The casts are
    // unchecked: this delegate works just on a view whose model is a JournalSearchModel with a
    // JournalListModel as its source, as LifeJournalView sets up. Mapping is needed because a
    // filtered row number differs from the source's.
    const JournalEntry& entryOf(const QModelIndex& index) const {
        const auto* filter = static_cast<const JournalSearchModel*>(index.model());
        const auto* source = static_cast<const JournalListModel*>(filter->sourceModel());
        return source->entry(filter->mapToSource(index).row());
    }
    // Has to add up the same steps as paint(): 8 above, the date line, 6 plus the height of each
    // line, and 8 below. With a date of 18, an intention of 18 and a sleep line of 15 that is 8 +
    // 18 + 24 + 21 + 8 = 79.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        int h = 8 + QFontMetrics(textStyleFont(TextStyle::subheadline, QFont::DemiBold)).height();
        for (const Line& l : lines(entryOf(index), option.palette)) h += 6 + QFontMetrics(l.font).height();
        return {option.rect.width(), h + 8};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        const JournalEntry& e = entryOf(index);
        p->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QColor highlighted = option.palette.color(QPalette::HighlightedText);
        const QRect r = option.rect.adjusted(12, 8, -12, -8);
        const QFont dateFont = textStyleFont(TextStyle::subheadline, QFont::DemiBold);
        const QFontMetrics dm(dateFont);
        int y = r.top();
        p->setFont(dateFont);
        p->setPen(selected ? highlighted : primaryLabel(option.palette));
        // The date leaves 100 pixels free on the right for the mood's symbol and word.
        p->drawText(QRect(r.left(), y, r.width() - 100, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data().toString());
        if (e.mood) {
            const auto look = wd::moodLook(*e.mood);
            const QColor c = selected ? highlighted : namedColor(look.color, option.palette);
            const QFont caption = textStyleFont(TextStyle::caption);
            const QString word = ts::displayText(*e.mood);
            // The mood is laid out from the right edge. A word 40 wide in a row ending at 400
            // starts at 360, and its symbol has the slot of 16 starting at 340, which leaves a gap
            // of 4.
            const int w = QFontMetrics(caption).horizontalAdvance(word);
            p->setPen(c);
            p->setFont(caption);
            p->drawText(QRect(r.right() - w, y, w, dm.height()), Qt::AlignRight | Qt::AlignVCenter, word);
            p->setFont(symbolFont(14));
            p->drawText(QRect(r.right() - w - 20, y, 16, dm.height()), Qt::AlignCenter, materialIconName(look.symbol));
        }
        y += dm.height();
        // Walks down with y by the same amounts sizeHint() counted. A different step here would
        // make the last line spill into the next row or leave a hole.
        for (const Line& l : lines(e, option.palette)) {
            y += 6;
            const QFontMetrics lm(l.font);
            int x = r.left();
            p->setPen(selected ? highlighted : l.color);
            if (!l.symbol.isEmpty()) {
                p->setFont(symbolFont(14));
                p->drawText(QRect(x, y, 16, lm.height()), Qt::AlignCenter, materialIconName(l.symbol));
                x += 22;
            }
            p->setFont(l.font);
            // An entry may hold several lines of text. Just the part before the first line break
            // is shown, since sizeHint() reserves one text line for it.
            p->drawText(QRect(x, y, r.right() - x, lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        lm.elidedText(l.text.section(u'\n', 0, 0), Qt::ElideRight, r.right() - x));
            y += lm.height();
        }
        p->restore();
    }
};

// Colors a button through its palette. Filled, the color becomes the background and the text is
// chosen to be read on it; otherwise the background stays as it was and the color, adjusted for
// that palette, goes to the text.
void setButtonTone(QPushButton* b, const QColor& color, bool filled) {
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, filled ? color : b->palette().color(QPalette::Button));
    pal.setColor(QPalette::ButtonText, filled ? textOnFill(color) : readableText(color, pal));
    b->setPalette(pal);
}

}  // namespace

// ---- DailyCheckInCard -----------------------------------------------------------------------

DailyCheckInCard::DailyCheckInCard(DailyRitualStore& journal, HealthWellnessAgent& wellness,
                                   std::function<QDateTime()> clock, QWidget* parent)
    : QWidget(parent), m_journal(journal), m_wellness(wellness), m_checkIn(journal, wellness, std::move(clock)) {
    // The card keeps its answers in m_checkIn, not in the widgets: handlers write there, and
    // fillFields() and refresh() carry the values back to the screen. Handlers that call refresh()
    // can run safely after the whole form exists, so nothing below may set them off during
    // construction.
    setObjectName(QStringLiteral("DailyCheckInCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* phases = new QHBoxLayout;
    phases->setSpacing(0);
    auto* phaseGroup = new QButtonGroup(this);
    // m_phases is filled in the order of allCases, and phaseButton() looks buttons up by the
    // enum's number. That works as long as the phases count up from zero in that order.
    for (DailyCheckIn::Phase phase : ts::allCases<DailyCheckIn::Phase>()) {
        auto* b = new QPushButton(ts::displayText(phase));
        b->setObjectName(QStringLiteral("phase.") + ts::displayText(phase));
        b->setCheckable(true);
        b->setAutoDefault(false);
        phaseGroup->addButton(b, int(phase));
        phases->addWidget(b);
        m_phases << b;
    }
    // idClicked comes from a click by the user, not from setChecked(), so refresh() can check the
    // current phase's button without ending up here again. The phase is switched first, because
    // both calls after it read it.
    connect(phaseGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_checkIn.setPhase(static_cast<DailyCheckIn::Phase>(id));
        fillFields();
        refresh();
    });
    column->addLayout(phases);

    auto* moodBlock = new QVBoxLayout;
    moodBlock->setSpacing(6);
    moodBlock->addWidget(plainTextLabel(QStringLiteral("How are you feeling?"), TextStyle::subheadline, QFont::Medium));
    auto* moods = new QHBoxLayout;
    auto cases = ts::allCases<MoodLevel>();
    // The mood buttons are laid out from the last enum case to the first, so appending them would
    // give the wrong order for moodButton(). The list is sized beforehand and each button put at
    // its mood's own number.
    m_moods.resize(int(cases.size()));
    for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
        const MoodLevel mood = *it;
        const auto look = wd::moodLook(mood);
        auto* b = new ChoiceButton(look.symbol, ts::displayText(mood), namedColorOf(look.color, this), true);
        b->setObjectName(QStringLiteral("mood.") + ts::displayText(mood));
        b->setAccessibleName(QStringLiteral("Mood ") + ts::displayText(mood));
        // The mood buttons are in no button group. refresh() sets the checked state of all of them
        // from m_checkIn, which is what leaves a single one marked.
        connect(b, &QPushButton::clicked, this, [this, mood] {
            m_checkIn.selectMood(mood);
            refresh();
        });
        moods->addWidget(b);
        m_moods[int(mood)] = b;
    }
    moodBlock->addLayout(moods);
    auto* energies = new QHBoxLayout;
    energies->setSpacing(0);
    auto* energyGroup = new QButtonGroup(this);
    for (WellnessEnergyLevel e : ts::allCases<WellnessEnergyLevel>()) {
        auto* b = new QPushButton(ts::displayText(e));
        b->setObjectName(QStringLiteral("energy.") + ts::displayText(e));
        b->setCheckable(true);
        b->setAutoDefault(false);
        energyGroup->addButton(b, int(e));
        energies->addWidget(b);
        m_energies << b;
    }
    // No refresh is needed: the exclusive group already shows the choice, and no other part of the
    // card depends on the energy level.
    connect(energyGroup, &QButtonGroup::idClicked, this,
            [this](int id) { m_checkIn.energy = static_cast<WellnessEnergyLevel>(id); });
    moodBlock->addLayout(energies);
    column->addLayout(moodBlock);

    m_sleepInputs = new QWidget;
    auto* sleep = new QHBoxLayout(m_sleepInputs);
    sleep->setContentsMargins(0, 0, 0, 0);
    m_sleepLabel = plainTextLabel({}, TextStyle::subheadline);
    sleep->addWidget(m_sleepLabel);
    m_sleep = new QDoubleSpinBox;
    m_sleep->setObjectName(QStringLiteral("sleepHours"));
    m_sleep->setAccessibleName(QStringLiteral("Hours slept"));
    m_sleep->setRange(2, 12);
    m_sleep->setSingleStep(0.5);
    m_sleep->setDecimals(1);
    // The value is set before the signal is connected. The handler calls refresh(), which uses the
    // sleep summary, text fields and save button, and these do not exist yet at this point.
    m_sleep->setValue(m_checkIn.sleepHours);
    connect(m_sleep, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        m_checkIn.sleepHours = v;
        refresh();
    });
    sleep->addWidget(m_sleep);
    sleep->addSpacing(12);
    sleep->addWidget(new QLabel(QStringLiteral("Quality")));
    m_quality = new QComboBox;
    m_quality->setObjectName(QStringLiteral("sleepQuality"));
    for (SleepQuality q : ts::allCases<SleepQuality>()) m_quality->addItem(ts::displayText(q), int(q));
    // Picks the entry by the enum's number, which fits as the entries were added in enum order. It
    // happens before the connect below, so the starting value is not written back as a choice.
    m_quality->setCurrentIndex(int(m_checkIn.sleepQuality));
    connect(m_quality, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_checkIn.sleepQuality = static_cast<SleepQuality>(m_quality->itemData(i).toInt()); });
    sleep->addWidget(m_quality);
    sleep->addStretch();
    column->addWidget(m_sleepInputs);
    m_sleepSummary = textLabel({}, TextStyle::subheadline, QFont::Normal, systemIndigo());
    m_sleepSummary->setObjectName(QStringLiteral("sleepSummary"));
    column->addWidget(m_sleepSummary);

    m_intention =
        growingField(QStringLiteral("intention"), QStringLiteral("Today's intention — one thing that matters"), 1, 3);
    m_gratitude = growingField(QStringLiteral("gratitude"), QStringLiteral("One thing you're grateful for"), 1, 3);
    m_reflection = growingField(QStringLiteral("reflection"),
                                QStringLiteral("How did today go? What will you do differently?"), 2, 5);
    // These three handlers take over typed text at once. While fillFields() sets the fields
    // m_filling is true, and the change is not mistaken for typing.
    connect(m_intention, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling) m_checkIn.intention = m_intention->toPlainText();
    });
    connect(m_gratitude, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling) m_checkIn.gratitude = m_gratitude->toPlainText();
    });
    connect(m_reflection, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling) m_checkIn.reflection = m_reflection->toPlainText();
    });
    column->addWidget(m_intention);
    column->addWidget(m_gratitude);
    column->addWidget(m_reflection);

    m_save = new QPushButton;
    m_save->setObjectName(QStringLiteral("saveCheckIn"));
    m_save->setAutoDefault(false);
    // save() writes through m_checkIn, and refresh() then lets the button tell whether the
    // check-in counts as saved.
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_checkIn.save();
        refresh();
    });
    column->addWidget(m_save);

    // The journal read late (or restored) fills in the texts not edited yet.
    connect(&journal, &DailyRitualStore::changed, this, [this] {
        // The order matters: refill() updates m_checkIn, fillFields() copies its texts to the
        // fields, and refresh() brings the remaining controls up to date. Filling the fields first
        // would show the old texts.
        m_checkIn.refill();
        fillFields();
        refresh();
    });
    // A change in the wellness data can bring or remove last night's sleep, which decides between
    // the sleep inputs and the summary line. The texts do not come from there, so refresh() is
    // enough.
    connect(&wellness, &HealthWellnessAgent::changed, this, &DailyCheckInCard::refresh);
    // Runs last, when all widgets exist. prefill() loads the answers, and the two calls after it
    // show them.
    m_checkIn.prefill();
    fillFields();
    refresh();
}

// The three lookups index by the enum's number and need the lists the constructor filled; at()
// asserts on a number outside the list in debug builds.
QPushButton* DailyCheckInCard::phaseButton(DailyCheckIn::Phase phase) const { return m_phases.at(int(phase)); }
QPushButton* DailyCheckInCard::moodButton(MoodLevel mood) const { return m_moods.at(int(mood)); }
QPushButton* DailyCheckInCard::energyButton(WellnessEnergyLevel energy) const { return m_energies.at(int(energy)); }

// The card may have been hidden for hours, so on being shown it prefills again and shows the
// result, in the same order as in the constructor.
void DailyCheckInCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_checkIn.prefill();
    fillFields();
    refresh();
}

// Copies the texts from m_checkIn to the fields, the opposite way to the textChanged handlers.
// setPlainText() emits textChanged before it returns, so the flag has to be set around all three
// calls.
void DailyCheckInCard::fillFields() {
    m_filling = true;
    // A field that already holds the text is left alone. setPlainText() would put the cursor at
    // the start and clear the undo history, which would disturb someone typing while the journal
    // reports a change.
    if (m_intention->toPlainText() != m_checkIn.intention) m_intention->setPlainText(m_checkIn.intention);
    if (m_gratitude->toPlainText() != m_checkIn.gratitude) m_gratitude->setPlainText(m_checkIn.gratitude);
    if (m_reflection->toPlainText() != m_checkIn.reflection) m_reflection->setPlainText(m_checkIn.reflection);
    m_filling = false;
}

// Brings the controls in line with m_checkIn but leaves the text fields to fillFields(). In the
// morning it shows the sleep part and the intention, in the evening the gratitude and the
// reflection.
void DailyCheckInCard::refresh() {
    const bool morning = m_checkIn.phase() == DailyCheckIn::Phase::morning;
    // Checking one button of the exclusive group unchecks the previous one, so there is no need to
    // clear the others. The same goes for the energy button below.
    phaseButton(m_checkIn.phase())->setChecked(true);
    const auto mood = m_checkIn.mood();
    // The mood may not be chosen yet. An empty optional equals no mood, so in that case no button
    // is checked.
    for (MoodLevel m : ts::allCases<MoodLevel>()) moodButton(m)->setChecked(mood == m);
    energyButton(m_checkIn.energy)->setChecked(true);
    const auto night = m_checkIn.lastNightSleep();
    // In the morning exactly one of the two sleep parts is shown: the inputs if no sleep is known
    // for last night, the summary if it is. In the evening both are hidden.
    m_sleepInputs->setVisible(morning && !night);
    m_sleepLabel->setText(QStringLiteral("Slept ") + wd::figure("%.1f", m_checkIn.sleepHours) +
                          QStringLiteral(" hours"));
    m_sleepSummary->setVisible(morning && night.has_value());
    // The text is set just when there is a night to read, since night is an empty optional
    // otherwise. A duration of 7.5 gives "Slept 7.5h" followed by the quality.
    if (night)
        m_sleepSummary->setText(QStringLiteral("Slept ") + wd::figure("%.1f", night->duration) +
                                QStringLiteral("h · ") + ts::displayText(night->quality));
    m_intention->setVisible(morning);
    m_gratitude->setVisible(!morning);
    m_reflection->setVisible(!morning);
    // The button doubles as the status display: green with "Saved" after saving, otherwise in the
    // brand color with a text for the current phase. It stays enabled in both states.
    if (m_checkIn.saved()) {
        m_save->setText(QStringLiteral("Saved"));
        m_save->setIcon(symbolIcon(QStringLiteral("checkmark.circle.fill"), textOnFill(systemGreen()), 16));
        setButtonTone(m_save, systemGreen(), true);
    } else {
        m_save->setText(morning ? QStringLiteral("Save Morning Check-in") : QStringLiteral("Save Evening Reflection"));
        m_save->setIcon(symbolIcon(QStringLiteral("square.and.arrow.down"), textOnFill(brandPrimary()), 16));
        setButtonTone(m_save, brandPrimary(), true);
    }
}

// ---- FlowChips -------------------------------------------------------------------------------

FlowChips::FlowChips(const QStringList& items, std::function<void(const QString&)> onTap, QWidget* parent)
    : QWidget(parent) {
    // The chips are created once, here. Later changes of width move the same buttons to other grid
    // cells in relayout().
    setObjectName(QStringLiteral("starterChips"));
    auto* grid = new QGridLayout(this);
    // The width decides the columns, not the other way round.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    for (const QString& item : items) {
        auto* chip = new QPushButton(symbolIcon(QStringLiteral("plus.circle"), systemGreen(), 14), literalText(item));
        chip->setObjectName(QStringLiteral("chip"));
        // Holds the item's unaltered text, while the visible label went through literalText().
        // chip() finds its button by this name, so it must stay equal to the item.
        chip->setAccessibleName(item);
        chip->setFont(textStyleFont(TextStyle::caption));
        chip->setMinimumWidth(140);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The background is the green at a tenth of its opacity. HexArgb puts the alpha into the
        // color's name; the plain form of name() would drop it and give a solid green.
        chip->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; border-radius: 12px; "
                                           "border: none; background: %1; }")
                                .arg([] {
                                    QColor c = systemGreen();
                                    c.setAlphaF(0.1f);
                                    return c.name(QColor::HexArgb);
                                }()));
        // The handler captures the callback and the item by value, as both parameters are gone by
        // the time of the click. An empty callback is skipped, because calling it would throw.
        connect(chip, &QPushButton::clicked, this, [onTap, item] {
            if (onTap) onTap(item);
        });
        m_chips << chip;
    }
    relayout();
}

// Searches by the item's original text and returns null if there is no such chip. With two equal
// items the first is found.
QPushButton* FlowChips::chip(const QString& text) const {
    for (QPushButton* c : m_chips)
        if (c->accessibleName() == text) return c;
    return nullptr;
}

// The number of columns depends on the width, so it is worked out again on each change of size.
void FlowChips::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void FlowChips::relayout() {
    // As many columns of at least 140 as fit, 8 apart.
    const int columns = std::max(1, (width() + 8) / (140 + 8));
    // Most resizes leave the column count as it is and end here. For a width of 436 the division
    // is 444 / 148 = 3, which is three chips and two gaps; at 435 it is 2. Below 288 one column is
    // left, and max() keeps that true for a very small width.
    if (columns == m_columns) return;
    m_columns = columns;
    auto* grid = static_cast<QGridLayout*>(layout());
    // Takes the chips out of the grid without deleting them, then deals them out again row by row.
    // With 3 columns, chip 4 goes to row 1, column 1.
    for (QPushButton* c : m_chips) grid->removeWidget(c);
    for (int i = 0; i < m_chips.size(); ++i) grid->addWidget(m_chips.at(i), i / columns, i % columns);
    updateGeometry();
}

// One chip's width of 140 is enough as the minimum, so the surrounding page can get narrower and
// the chips move into fewer columns. Without chips the height is zero.
QSize FlowChips::minimumSizeHint() const {
    const int rows = m_chips.isEmpty() ? 0 : int(m_chips.size());
    const int chipHeight = m_chips.isEmpty() ? 0 : m_chips.first()->sizeHint().height();
    return {140, rows == 0 ? 0 : chipHeight};
}

// ---- TodayHabitsCard -----------------------------------------------------------------------

const QList<Habit>& TodayHabitsCard::starterHabits() {
    // The list is built at the first call and then shared, which makes the returned reference
    // valid for the rest of the program. The entries are templates: addStarter() copies one and
    // gives the copy its own id and creation time.
    static const QList<Habit> list = [] {
        const struct {
            const char* name;
            HabitCategory category;
            std::optional<double> target;
            const char* unit;
            const char* icon;
            const char* color;
        } rows[] = {
            {"Drink 8 glasses of water", HabitCategory::health, 8.0, "glasses", "drop.fill", "cyan"},
            {"Walk 20 minutes", HabitCategory::fitness, std::nullopt, "", "figure.walk", "green"},
            {"Read 10 pages", HabitCategory::learning, std::nullopt, "", "book.fill", "orange"},
            {"Meditate 5 minutes", HabitCategory::mindfulness, std::nullopt, "", "brain.head.profile", "purple"},
            {"Plan tomorrow", HabitCategory::productivity, std::nullopt, "", "list.bullet.clipboard", "blue"},
            {"No screens after 10 PM", HabitCategory::selfCare, std::nullopt, "", "moon.fill", "indigo"},
        };
        QList<Habit> out;
        for (const auto& r : rows) {
            Habit h;
            h.name = QString::fromUtf8(r.name);
            h.category = r.category;
            // Just the water habit has a target, 8 with the unit "glasses". The others keep an
            // empty optional and an empty unit.
            h.targetValue = r.target;
            h.unit = QString::fromUtf8(r.unit);
            h.icon = QString::fromUtf8(r.icon);
            h.colorName = QString::fromUtf8(r.color);
            out << h;
        }
        return out;
    }();
    return list;
}

TodayHabitsCard::TodayHabitsCard(HabitTracker& tracker, QWidget* parent)
    : QWidget(parent), m_tracker(tracker), m_model(new TodayHabitsModel(tracker, this)) {
    // Builds all the card's states at once: progress and list, the line for a day without habits,
    // and the starter chips. refresh() then shows one of them and hides the other two.
    setObjectName(QStringLiteral("TodayHabitsCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_progress = new QWidget;
    auto* progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("habitsProgress"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    QPalette pal = m_bar->palette();
    pal.setColor(QPalette::Highlight, systemGreen());
    m_bar->setPalette(pal);
    progress->addWidget(m_bar, 1);
    m_count = plainTextLabel({}, TextStyle::caption, QFont::Bold);
    m_count->setObjectName(QStringLiteral("habitsCount"));
    progress->addWidget(m_count);
    column->addWidget(m_progress);
    m_list = makeTodayHabitsList(tracker, m_model, {});
    column->addWidget(m_list);
    m_noneDue = secondaryText(QStringLiteral("No habits scheduled today. Enjoy the rest."), TextStyle::subheadline);
    m_noneDue->setObjectName(QStringLiteral("noneDue"));
    column->addWidget(m_noneDue);
    m_starters = new QWidget;
    auto* starters = new QVBoxLayout(m_starters);
    starters->setContentsMargins(0, 0, 0, 0);
    starters->addWidget(
        secondaryText(QStringLiteral("Start with one small habit — click to add:"), TextStyle::subheadline));
    QStringList names;
    for (const Habit& h : starterHabits()) names << h.name;
    // A chip hands back the name it was made with, and addStarter() finds the template by it. The
    // names come from starterHabits(), so the lookup succeeds for each chip.
    m_chips = new FlowChips(names, [this](const QString& name) { addStarter(name); });
    starters->addWidget(m_chips);
    column->addWidget(m_starters);
    auto* footer = new QHBoxLayout;
    m_add = linkButton(QStringLiteral("addHabit"), QStringLiteral("plus"), QStringLiteral("Add Habit"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        // open() returns at once, while the dialog is still on screen. It therefore lives on the
        // heap and deletes itself when closed. Window modality blocks this window alone, not the
        // whole application.
        auto* form = new AddHabitView(m_tracker, this);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setWindowModality(Qt::WindowModal);
        form->open();
    });
    footer->addWidget(m_add);
    footer->addStretch();
    m_all = linkButton(QStringLiteral("allHabits"), {}, QStringLiteral("All habits & streaks"));
    connect(m_all, &QPushButton::clicked, this, &TodayHabitsCard::openHabitsRequested);
    footer->addWidget(m_all);
    column->addLayout(footer);
    // Both signals are needed: one reports changes to the habits, the other changes to their
    // completions, and the progress depends on both.
    connect(&tracker, &HabitTracker::changed, this, &TodayHabitsCard::refresh);
    connect(&tracker, &HabitTracker::completionsChanged, this, &TodayHabitsCard::refresh);
    refresh();
}

QListView* TodayHabitsCard::habitsList() const { return m_list; }

// Three cases: without active habits the starters are shown; with active ones but none due today,
// the line about resting; otherwise the progress and the list. The conditions exclude each other,
// so exactly one case applies.
void TodayHabitsCard::refresh() {
    const bool anyActive = !m_tracker.activeHabits().isEmpty();
    const QList<Habit> due = m_tracker.habitsDueToday();
    // The time is read once, so that one refresh judges all habits by the same moment, even around
    // midnight.
    const QDateTime now = m_tracker.now();
    const int done =
        int(std::count_if(due.begin(), due.end(), [&](const Habit& h) { return m_tracker.isCompleted(h.id, now); }));
    // The upper end is at least 1, because a QProgressBar with the range 0 to 0 turns into a
    // moving busy indicator. With 2 of 5 habits done the range is 0 to 5, the value 2 and the
    // label "2/5".
    m_bar->setRange(0, std::max(int(due.size()), 1));
    m_bar->setValue(done);
    m_count->setText(QStringLiteral("%1/%2").arg(done).arg(due.size()));
    m_progress->setVisible(anyActive && !due.isEmpty());
    m_list->setVisible(anyActive && !due.isEmpty());
    m_noneDue->setVisible(anyActive && due.isEmpty());
    m_starters->setVisible(!anyActive);
}

void TodayHabitsCard::addStarter(const QString& name) {
    for (const Habit& starter : starterHabits()) {
        // A name that matches no starter falls through the loop, and nothing is added.
        if (starter.name != name) continue;
        Habit h = starter;
        // The template is shared, so the copy needs an id of its own and the tracker's present
        // time before it is added.
        h.id = QUuid::createUuid();
        h.createdAt = m_tracker.now();
        // Through the tracker, so that a change made while its lists are read is kept; a
        // starter's target is a set number, which it does not refuse.
        static_cast<void>(m_tracker.addHabit(h));
        return;
    }
}

// ---- HydrationRow ------------------------------------------------------------------------------

HydrationRow::HydrationRow(HealthWellnessAgent& wellness, QWidget* parent) : QWidget(parent), m_wellness(wellness) {
    // The buttons change nothing on screen themselves. They go through the life functions, and the
    // row shows the new amount when the agent's changed signal runs refresh().
    setObjectName(QStringLiteral("HydrationRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* drop = new SymbolLabel(QStringLiteral("drop.fill"));
    drop->setColor(systemCyan());
    row->addWidget(drop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_label = plainTextLabel({}, TextStyle::subheadline);
    m_label->setObjectName(QStringLiteral("waterLabel"));
    texts->addWidget(m_label);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("waterBar"));
    // The bar counts in thousandths, as a QProgressBar takes whole numbers and steps of whole
    // glasses would hide parts of a glass.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    QPalette pal = m_bar->palette();
    pal.setColor(QPalette::Highlight, systemCyan());
    m_bar->setPalette(pal);
    texts->addWidget(m_bar);
    row->addLayout(texts, 1);
    m_remove = new QPushButton(symbolIcon(QStringLiteral("minus.circle"), systemCyan(), 20), QString());
    m_remove->setObjectName(QStringLiteral("removeGlass"));
    m_remove->setAccessibleName(QStringLiteral("Remove a glass"));
    m_remove->setToolTip(QStringLiteral("Remove a glass"));
    m_remove->setFlat(true);
    connect(m_remove, &QPushButton::clicked, this, [this] { life::removeLastWaterToday(this, m_wellness); });
    row->addWidget(m_remove);
    m_add = new QPushButton(symbolIcon(QStringLiteral("plus.circle.fill"), systemCyan(), 26), QString());
    m_add->setObjectName(QStringLiteral("addGlass"));
    m_add->setAccessibleName(QStringLiteral("Add a glass of water"));
    m_add->setToolTip(QStringLiteral("Add a glass of water"));
    m_add->setIconSize(QSize(26, 26));
    m_add->setFlat(true);
    connect(m_add, &QPushButton::clicked, this, [this] { life::logWater(this, m_wellness, 1); });
    row->addWidget(m_add);
    connect(&wellness, &HealthWellnessAgent::changed, this, &HydrationRow::refresh);
    refresh();
}

void HydrationRow::refresh() {
    const double total = m_wellness.todayWaterTotal(), goal = m_wellness.dailyWaterGoal();
    // Whole numbers with the fraction dropped.
    m_label->setText(QStringLiteral("Water %1/%2 glasses").arg(qint64(total)).arg(qint64(goal)));
    // The bar uses the exact amounts, unlike the label. With a total of 5.7 and a goal of 8 the
    // label reads 5/8, and a progress of 0.7125 sets the bar to 713.
    m_bar->setValue(int(std::lround(wd::waterProgress(total, goal) * 1000)));
    // With no water today there is nothing to take back, so the button is disabled.
    m_remove->setEnabled(total > 0);
}

// ---- BurnoutCard -------------------------------------------------------------------------------

BurnoutCard::BurnoutCard(const BurnoutAssessment& a, QWidget* parent) : QWidget(parent) {
    // Shows one assessment as it was when the card was made. There is no way to update it;
    // LifeTodayList makes a new card at each rebuild.
    setObjectName(QStringLiteral("BurnoutCard"));
    // Moderate is orange and high is red; the remaining levels get green.
    const QColor tint = a.level == BurnoutAssessment::Level::moderate ? systemOrange()
                        : a.level == BurnoutAssessment::Level::high   ? systemRed()
                                                                      : systemGreen();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    m_gauge = new ScoreRing(44, 5);
    m_gauge->setObjectName(QStringLiteral("burnoutGauge"));
    m_gauge->setValue(a.score);
    m_gauge->setArcColor(tint);
    m_gauge->setNumberStyle(textStyleFont(TextStyle::caption, QFont::Bold));
    top->addWidget(m_gauge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_level = plainTextLabel(QStringLiteral("Burnout risk: ") + ts::displayText(a.level), TextStyle::subheadline,
                             QFont::DemiBold);
    m_level->setObjectName(QStringLiteral("burnoutLevel"));
    texts->addWidget(m_level);
    texts->addWidget(secondaryText(QStringLiteral("Workload, sleep, recovery signals and mood"), TextStyle::caption));
    top->addLayout(texts, 1);
    column->addLayout(top);
    // Shows at most the first three drivers, in the order given. mid() copes with a shorter list,
    // so one driver gives one line and an empty list none.
    for (const QString& driver : a.drivers.mid(0, 3)) {
        auto* line = new QHBoxLayout;
        auto* arrow = new SymbolLabel(QStringLiteral("arrow.up.right"));
        arrow->setPointSize(12);
        line->addWidget(arrow);
        auto* text = plainTextLabel(driver, TextStyle::caption);
        text->setObjectName(QStringLiteral("burnoutDriver"));
        line->addWidget(text, 1);
        column->addLayout(line);
        m_drivers << text;
    }
    // The label is made even without a suggestion and then hidden, so that m_suggestion points to
    // a label in both cases.
    m_suggestion = secondaryText(a.suggestion, TextStyle::caption);
    m_suggestion->setObjectName(QStringLiteral("burnoutSuggestion"));
    m_suggestion->setVisible(!a.suggestion.isEmpty());
    column->addWidget(m_suggestion);
    // Gives the whole card one name for screen readers, made of the level line and the score,
    // since the ring itself is just drawn.
    setAccessibleName(m_level->text() + QStringLiteral(", score %1").arg(a.score));
}

QStringList BurnoutCard::driverTexts() const {
    QStringList out;
    for (QLabel* l : m_drivers) out << l->text();
    return out;
}

// ---- WeekDots ----------------------------------------------------------------------------------

WeekDots::WeekDots(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("weekDots"));
    // The content reaches down to 33: the dot from 2 to 16 and the day's letter from 19 to 33. A
    // smaller height would cut the letters.
    setMinimumHeight(34);
}

// Keeps the computed dots, so painting needs neither the days nor the clock. update() asks for a
// repaint; the accessible name says in words what the dots show.
void WeekDots::setDays(const DaySet& days, const QDateTime& now) {
    m_dots = LifeTodayText::weekDots(days, now);
    setAccessibleName(QStringLiteral("Checked in %1 of the last 7 days").arg(m_dots.count));
    update();
}

void WeekDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(m_dots.days.size());
    // Before the first setDays() there are no days, and nothing is painted.
    if (n == 0) return;
    // Each day gets an equal share of the width, as a fraction so that no pixels are lost at the
    // end. At a width of 350 with seven days a cell is 50, and the first dot is centered at 25 and
    // reaches from 18 to 32.
    const double cell = width() / double(n);
    const QFont letterFont = textStyleFont(TextStyle::caption2);
    for (int i = 0; i < n; ++i) {
        const double cx = cell * i + cell / 2;
        QColor fill = secondaryLabel(palette());
        fill.setAlphaF(0.2f);
        p.setPen(Qt::NoPen);
        // filled runs parallel to days: the entry at i tells whether that day had a check-in.
        // Other days get a faint gray dot, so the row keeps its shape.
        p.setBrush(m_dots.filled.at(i) ? systemOrange() : fill);
        p.drawEllipse(QRectF(cx - 7, 2, 14, 14));
        p.setFont(letterFont);
        p.setPen(secondaryLabel(palette()));
        p.drawText(QRectF(cell * i, 19, cell, 14), Qt::AlignCenter,
                   ts::Formatters::withSkeleton(m_dots.days.at(i), QStringLiteral("EEEEE")));
    }
}

// ---- the action's task ---------------------------------------------------------------------------

SecretaryTask taskForAction(const WorkSignal& action, const QDateTime& now) {
    // Turns a next action into a task that is due now. An urgent action becomes a task of high
    // priority; the other severities give medium.
    SecretaryTask task;
    task.id = QUuid::createUuid();
    // The title is cut after 200 graphemes, so an accented letter or an emoji is not split in two.
    // Without a suggested task it would be empty; addActionTask() checks for one before calling.
    task.title = ts::graphemePrefix(action.suggestedTask.value_or(QString()), 200);
    task.dueDate = now;
    task.priority = action.severity == WorkSignal::Severity::urgent ? TaskPriority::high : TaskPriority::medium;
    task.category = TaskCategory::general;
    task.createdAt = now;
    return task;
}

// ---- LifeJournalView -----------------------------------------------------------------------------

LifeJournalView::LifeJournalView(DailyRitualStore& journal, std::function<QDateTime()> clock, QWidget* parent)
    : QWidget(parent),
      m_journal(journal),
      m_clock(std::move(clock)),
      m_source(new JournalListModel(journal, this)),
      m_filter(new JournalSearchModel(this)) {
    // The list shows the journal through two models: m_source reads the store and m_filter, on top
    // of it, keeps what matches the search. The delegate and deleteRows() depend on this pairing.
    setObjectName(QStringLiteral("LifeJournalView"));
    // A caller may leave out the clock. The current time is used then, so the later calls need no
    // check for an empty function.
    if (!m_clock) m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    m_filter->setSourceModel(m_source);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("journalSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search your journal"));
    m_search->setClearButtonEnabled(true);
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    // The find shortcut works while the focus is in this view or one of its children. With a wider
    // reach it could clash with the same shortcut elsewhere in the window.
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, m_search, qOverload<>(&QWidget::setFocus));
    addAction(find);
    column->addWidget(m_search);
    QVBoxLayout* head = nullptr;
    column->addWidget(card(&head));
    auto* line = new QHBoxLayout;
    auto* flame = new SymbolLabel(QStringLiteral("flame.fill"));
    flame->setColor(systemOrange());
    line->addWidget(flame);
    m_streak = plainTextLabel({}, TextStyle::subheadline);
    m_streak->setObjectName(QStringLiteral("journalStreak"));
    line->addWidget(m_streak, 1);
    m_count = secondaryText({}, TextStyle::caption);
    m_count->setObjectName(QStringLiteral("journalCount"));
    line->addWidget(m_count);
    head->addLayout(line);
    m_dots = new WeekDots;
    head->addWidget(m_dots);
    m_empty = new EmptyState(QStringLiteral("book.closed"), {}, {});
    column->addWidget(m_empty);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("journalList"));
    m_list->setAccessibleName(QStringLiteral("Journal entries"));
    m_list->setModel(m_filter);
    m_list->setItemDelegate(new JournalRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    // Several entries can be selected, so the delete action hands over a list of rows, numbered as
    // in the filtered list.
    addDeleteAction(m_list, [this](const QList<int>& rows) { deleteRows(rows); });
    column->addWidget(m_list, 1);
    // The filter has to be set before refresh(), which looks at the number of matching rows to
    // choose between the list and the empty page.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setSearch(text);
        refresh();
    });
    connect(&journal, &DailyRitualStore::changed, this, &LifeJournalView::refresh);
    refresh();
}

// The streak, the count and the dots describe the whole journal, whatever the search; the choice
// between list and empty page depends on the search result.
void LifeJournalView::refresh() {
    const QDateTime now = m_clock();
    m_streak->setText(QString::number(m_journal.streak(now)) + QStringLiteral("-day check-in streak"));
    m_count->setText(QString::number(m_journal.entries().size()) + QStringLiteral(" entries"));
    DaySet days;
    // Entries are reduced to the start of their day and put in a set, so a day with several
    // entries fills one dot and counts once.
    for (const JournalEntry& e : m_journal.entries()) days.insert(ts::Calendar::startOfDay(e.date));
    m_dots->setDays(days, now);
    const bool empty = m_filter->rowCount() == 0;
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    // There are two reasons for an empty list. A journal without entries gets an introduction, and
    // otherwise the search found nothing. The texts are set even while the page is hidden, which
    // does no harm.
    if (m_journal.entries().isEmpty()) {
        m_empty->title()->setText(QStringLiteral("Your Journal Starts Today"));
        m_empty->description()->setText(
            QStringLiteral("Morning intentions and evening reflections from your daily check-in collect here."));
    } else {
        m_empty->title()->setText(QStringLiteral("No Matches"));
        m_empty->description()->setText(QStringLiteral("Try another word."));
    }
}

void LifeJournalView::deleteRows(const QList<int>& rows) {
    // The rows are those of the search result as it stands now; rows beyond it are ignored.
    QSet<QUuid> ids;
    // Row numbers are turned into ids before the first deletion. Deleting by row would go wrong as
    // soon as one entry left and the rows below it moved up. The set also drops a row named twice.
    for (int row : rows)
        if (row >= 0 && row < m_filter->rowCount())
            ids.insert(m_filter->index(row, 0).data(JournalListModel::IdRole).toUuid());
    life::deleteJournalEntries(this, m_journal, ids);
}

// ---- GoalCheckInSheet ----------------------------------------------------------------------------

GoalCheckInSheet::GoalCheckInSheet(LifeGoalStore& store, std::function<QDateTime()> clock, QWidget* parent)
    : QDialog(parent),
      m_checkIn(store, clock),
      m_clock(clock ? clock : [] { return QDateTime::currentDateTimeUtc(); }) {
    // The goals are read once, at opening, and the form is built from that copy. Field, bar and
    // key result share the key result's id as the key in three maps, which is how refresh() finds
    // what belongs together.
    setObjectName(QStringLiteral("GoalCheckInSheet"));
    setWindowTitle(QStringLiteral("Goal Check-in"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(plainTextLabel(QStringLiteral("Goal Check-in"), TextStyle::headline), 0, Qt::AlignHCenter);

    auto* page = new ListPage;
    column->addWidget(page, 1);
    const QList<LifeGoal> goals = m_checkIn.goals();
    if (goals.isEmpty()) {
        m_empty = new EmptyState(QStringLiteral("flag.checkered"), QStringLiteral("No measurable goals"),
                                 QStringLiteral("Add key results to a goal to track it weekly."));
        page->add(m_empty);
    }
    const QDateTime now = m_clock();
    QWidget* first = nullptr;
    for (const LifeGoal& goal : goals) {
        m_titles << goal.title;
        ListSection* section = page->addSection(goal.title, GoalCheckIn::footer(goal, now));
        for (const KeyResult& kr : goal.keyResults) {
            // Keeps a copy of the key result, since refresh() needs its target long after this
            // loop's goals are gone.
            m_results.insert(kr.id, kr);
            section->addRow(plainTextLabel(kr.title, TextStyle::subheadline));
            auto* row = new QHBoxLayout;
            // The number is written and later read with the same default locale, so "2,5" comes
            // back as the same value where a comma is the decimal sign. The shortest form that
            // still gives the exact number is used, so an untouched field is not rounded.
            auto* field = new QLineEdit(QLocale().toString(kr.current, 'g', QLocale::FloatingPointShortest));
            field->setObjectName(QStringLiteral("now"));
            field->setAccessibleName(kr.title + QStringLiteral(": now"));
            field->setPlaceholderText(QStringLiteral("Now"));
            field->setMaximumWidth(110);
            // textEdited reports typing and not setText(), so just fields the user changed are
            // passed to m_checkIn. The id is captured by value, because kr ends with the loop.
            connect(field, &QLineEdit::textEdited, this, [this, id = kr.id](const QString& text) {
                m_checkIn.setText(id, text);
                refresh();
            });
            row->addWidget(field);
            row->addWidget(secondaryText(QStringLiteral("of ") + QLocale().toString(kr.target) + u' ' + kr.unit,
                                         TextStyle::caption));
            row->addStretch();
            auto* progress = new QProgressBar;
            progress->setRange(0, 1000);
            progress->setTextVisible(false);
            progress->setFixedSize(80, 6);
            row->addWidget(progress);
            section->rows()->addLayout(row);
            m_fields.insert(kr.id, field);
            m_bars.insert(kr.id, progress);
            // Remembers the first field, which gets the focus once the dialog is complete; without
            // key results it stays null.
            if (!first) first = field;
        }
    }
    m_hint = textLabel(QStringLiteral("Enter a number."), TextStyle::caption, QFont::Normal, systemRed());
    m_hint->setObjectName(QStringLiteral("numberHint"));
    column->addWidget(m_hint);
    m_save = addDialogButtons(this, column, QStringLiteral("Save"), &m_cancel);
    // The figures are saved before the dialog closes. refresh() disables the button while an entry
    // cannot be read, so a click here has readable fields behind it.
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_checkIn.save();
        accept();
    });
    if (first) first->setFocus();
    refresh();
    resize(520, 560);
}

QStringList GoalCheckInSheet::goalTitles() const { return m_titles; }

// Looks at each field, not just the edited one, because the hint and the save button depend on all
// of them together.
void GoalCheckInSheet::refresh() {
    bool allRead = true;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        bool ok = false;
        const double typed = QLocale().toDouble(it.value()->text(), &ok);
        // Parsing without an error is not enough: a value that comes out as infinity or not a
        // number counts as unreadable too.
        const bool readable = ok && std::isfinite(typed);
        // One unreadable field keeps this false for the rest of the loop, while the loop goes on
        // to color the other fields and set their bars.
        allRead = allRead && readable;
        setTextColor(it.value(), readable ? primaryLabel(palette()) : systemRed());
        // value() returns a temporary copy, and binding it to a const reference keeps it alive to
        // the end of this pass.
        const KeyResult& kr = m_results.value(it.key());
        const double value = m_checkIn.value(kr);
        // The progress in thousandths, held between 0 and 1000: 3 of 12 gives 250, 15 of 12 gives
        // 1000, a negative value 0. The lower limit of 0.0001 avoids dividing by zero, so with a
        // target of 0 a value of 5 fills the bar and 0 leaves it empty.
        m_bars.value(it.key())->setValue(
            int(std::lround(std::clamp(value / std::max(kr.target, 0.0001), 0.0, 1.0) * 1000)));
    }
    m_hint->setVisible(!allRead);
    // Saving needs both: m_checkIn has something it can save, and no field holds an unreadable
    // entry.
    m_save->setEnabled(m_checkIn.canSave() && allRead);
}

// ---- LifeTodayList ---------------------------------------------------------------------------------

LifeTodayList::LifeTodayList(LifeScreenContext context, QWidget* parent)
    : ListPage(parent),
      m_context(std::move(context)),
      m_actions(new LifeActionsModel(this)),
      m_comingUp(new ComingUpModel(this)) {
    // Builds the fixed sections of the page; rebuild() fills them later and shows or hides their
    // parts. The pointers in the context are used without checks, so the preferences, hub,
    // wellness agent and habits have to be set before the page is made.
    setObjectName(QStringLiteral("LifeTodayList"));
    ts::Preferences& prefs = *m_context.preferences;
    add(new LifeSegmentPicker(prefs));

    // Life score, streak and the week.
    ListSection* score = addSection();
    score->addRow(new LifeScoreCard(*m_context.hub));
    auto* streakRow = new QHBoxLayout;
    auto* flame = new SymbolLabel(QStringLiteral("flame.fill"));
    flame->setColor(systemOrange());
    streakRow->addWidget(flame);
    m_streak = plainTextLabel({}, TextStyle::subheadline);
    m_streak->setObjectName(QStringLiteral("streak"));
    streakRow->addWidget(m_streak, 1);
    m_habitsCount = plainTextLabel({}, TextStyle::caption, QFont::Bold);
    m_habitsCount->setObjectName(QStringLiteral("habitsCount"));
    streakRow->addWidget(m_habitsCount);
    score->rows()->addLayout(streakRow);
    m_dots = new WeekDots;
    score->addRow(m_dots);

    // Focus and next actions.
    ListSection* focus = addSection(QStringLiteral("Focus & Next Actions"));
    auto* focusRow = new QHBoxLayout;
    m_focusIcon = new SymbolLabel;
    m_focusIcon->setColor(systemIndigo());
    focusRow->addWidget(m_focusIcon);
    m_focus = plainTextLabel({}, TextStyle::subheadline, QFont::Medium);
    m_focus->setObjectName(QStringLiteral("focus"));
    focusRow->addWidget(m_focus, 1);
    focus->rows()->addLayout(focusRow);
    m_goalButton = linkButton(QStringLiteral("goalCheckIn"), QStringLiteral("flag.checkered.circle.fill"), {});
    m_goalButton->setFont(textStyleFont(TextStyle::subheadline, QFont::Medium));
    connect(m_goalButton, &QPushButton::clicked, this, &LifeTodayList::showGoalCheckIn);
    auto* goalRow = new QHBoxLayout;
    goalRow->addWidget(m_goalButton);
    goalRow->addStretch();
    focus->rows()->addLayout(goalRow);
    m_actionsList = new FitListView;
    m_actionsList->setObjectName(QStringLiteral("actions"));
    m_actionsList->setAccessibleName(QStringLiteral("Next actions"));
    m_actionsList->setModel(m_actions);
    m_actionsList->setItemDelegate(new ActionRowDelegate(m_actionsList));
    // Handles clicks on the painted buttons. The first function tells which button lies under the
    // point, the second acts on it. Both rectangles come from the delegate, so a change of layout
    // there needs no change here.
    new RowButtons(
        m_actionsList,
        [](const QModelIndex& index, const QRect& row, const QPoint& at) {
            // For a row without a suggested task this rectangle is empty and contains no point, so
            // the test goes on to "Not today".
            if (ActionRowDelegate::buttonRect(index, row, ActionRowDelegate::add).contains(at))
                return int(ActionRowDelegate::add);
            if (ActionRowDelegate::buttonRect(index, row, ActionRowDelegate::notToday).contains(at))
                return int(ActionRowDelegate::notToday);
            return -1;
        },
        [this](const QModelIndex& index, int button) {
            if (button == ActionRowDelegate::add)
                addActionTask(index.row());
            else
                setActionAside(index.row());
        });
    // Keys: Return adds the selected action's task, Delete sets it aside for today.
    auto* addKey = new QAction(QStringLiteral("Add to Tasks"), m_actionsList);
    // The main Return key and the one on the number pad are different keys in Qt, so both are
    // listed. The shortcut is limited to the list itself; otherwise Return in a text field of the
    // page could add a task.
    addKey->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    addKey->setShortcutContext(Qt::WidgetShortcut);
    connect(addKey, &QAction::triggered, this, [this] {
        // Without a current row there is nothing to act on. An action that was already added is
        // turned down in addActionTask().
        if (m_actionsList->currentIndex().isValid()) addActionTask(m_actionsList->currentIndex().row());
    });
    m_actionsList->addAction(addKey);
    // Just the first of the rows handed over is set aside.
    addDeleteAction(
        m_actionsList, [this](const QList<int>& rows) { setActionAside(rows.first()); }, QStringLiteral("Not Today"));
    focus->addRow(m_actionsList);
    m_actionsFooter = secondaryText({}, TextStyle::caption);
    m_actionsFooter->setObjectName(QStringLiteral("actionsFooter"));
    add(m_actionsFooter);

    // Recovery.
    m_recovery = addSection(QStringLiteral("Recovery"));
    m_recovery->setObjectName(QStringLiteral("recovery"));

    // Check-in.
    m_checkInSection = addSection(QStringLiteral("Morning Check-in"));
    // Keeps the section's header label, because buildCheckIn() changes it between the morning and
    // the evening title.
    m_checkInHeader = m_checkInSection->header();
    m_summary = new QWidget;
    m_summary->setObjectName(QStringLiteral("checkInSummary"));
    auto* summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    auto* tick = new SymbolLabel(QStringLiteral("checkmark.circle.fill"));
    tick->setColor(systemGreen());
    summaryRow->addWidget(tick, 0, Qt::AlignTop);
    auto* summaryTexts = new QVBoxLayout;
    summaryTexts->setSpacing(3);
    m_summaryTitle = plainTextLabel({}, TextStyle::subheadline, QFont::Medium);
    m_summaryMood = plainTextLabel({}, TextStyle::caption);
    m_summaryMood->setObjectName(QStringLiteral("summaryMood"));
    m_summaryIntention = secondaryText({}, TextStyle::caption);
    m_summaryIntention->setObjectName(QStringLiteral("summaryIntention"));
    m_summaryEvening = secondaryText(QStringLiteral("Your evening reflection opens at 3 pm."), TextStyle::caption2);
    for (QLabel* l : {m_summaryTitle, m_summaryMood, m_summaryIntention, m_summaryEvening}) summaryTexts->addWidget(l);
    summaryRow->addLayout(summaryTexts, 1);
    m_edit = linkButton(QStringLiteral("editCheckIn"), {}, QStringLiteral("Edit"));
    // Editing is just a flag: buildCheckIn(), called from rebuild(), then hides the summary and
    // puts the form back.
    connect(m_edit, &QPushButton::clicked, this, [this] {
        m_editing = true;
        rebuild();
    });
    summaryRow->addWidget(m_edit, 0, Qt::AlignTop);
    m_checkInSection->addRow(m_summary);
    m_checkInFooter = secondaryText(
        QStringLiteral("30 seconds a day powers your mood insights, Life Score and weekly review. Private to this "
                       "device."),
        TextStyle::caption);
    m_checkInFooter->setObjectName(QStringLiteral("checkInFooter"));
    add(m_checkInFooter);

    // Habits and water.
    ListSection* habits = addSection(QStringLiteral("Today's Habits"));
    m_habitsCard = new TodayHabitsCard(*m_context.habits);
    connect(m_habitsCard, &TodayHabitsCard::openHabitsRequested, this, &LifeTodayList::openHabitsRequested);
    habits->addRow(m_habitsCard);
    m_hydration = new HydrationRow(*m_context.wellness);
    habits->addRow(m_hydration);

    // Coming up.
    ListSection* coming = addSection(QStringLiteral("Coming Up"));
    m_nothingDue = textLabel(QStringLiteral("Nothing due in the next 7 days."), TextStyle::subheadline, QFont::Normal,
                             systemGreen());
    m_nothingDue->setObjectName(QStringLiteral("nothingComingUp"));
    coming->addRow(m_nothingDue);
    m_comingUpList = new FitListView;
    m_comingUpList->setObjectName(QStringLiteral("comingUp"));
    m_comingUpList->setAccessibleName(QStringLiteral("Coming up"));
    m_comingUpList->setModel(m_comingUp);
    m_comingUpList->setItemDelegate(new ComingUpDelegate(m_comingUpList));
    // Each row has one button, so the number is 0 for a hit and -1 otherwise, and the handler can
    // ignore it. Rows that are not bills have an empty rectangle and give -1.
    new RowButtons(
        m_comingUpList,
        [](const QModelIndex& index, const QRect& row, const QPoint& at) {
            return ComingUpDelegate::payRect(index, row).contains(at) ? 0 : -1;
        },
        [this](const QModelIndex& index, int) { markPaid(index.row()); });
    auto* payKey = new QAction(QStringLiteral("Mark Paid"), m_comingUpList);
    payKey->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    payKey->setShortcutContext(Qt::WidgetShortcut);
    // The key reaches any row, including ones without a button and bills already paid; markPaid()
    // does the checking.
    connect(payKey, &QAction::triggered, this, [this] {
        if (m_comingUpList->currentIndex().isValid()) markPaid(m_comingUpList->currentIndex().row());
    });
    m_comingUpList->addAction(payKey);
    coming->addRow(m_comingUpList);
    m_more = linkButton(QStringLiteral("moreInLifeAdmin"), {}, {});
    connect(m_more, &QPushButton::clicked, this, &LifeTodayList::openLifeAdminRequested);
    auto* moreRow = new QHBoxLayout;
    moreRow->addWidget(m_more);
    moreRow->addStretch();
    coming->rows()->addLayout(moreRow);

    // Refresh (F5).
    auto* refresh = new QAction(QStringLiteral("Refresh"), this);
    refresh->setShortcut(QKeySequence::Refresh);
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QAction::triggered, this, &LifeTodayList::refreshNow);
    addAction(refresh);

    connect(m_context.hub, &TessalyIntelligenceHub::refreshed, this, &LifeTodayList::rebuild);
    // Setting an action aside or dismissing it writes these two keys. The page rebuilds for them
    // and ignores the other preferences.
    connect(&prefs, &ts::Preferences::changed, this, [this](const QString& key) {
        if (key == LifeDailyFocus::dismissedActionsKey || key == LifeDailyFocus::actionHistoryKey) rebuild();
    });
    // The first fill comes after everything is built, since it touches nearly all the widgets made
    // above.
    rebuild();
}

BurnoutCard* LifeTodayList::burnoutCard() const { return m_burnout; }

// Writes the hub's present state into the page. It can run often and at any time, so it updates
// the existing widgets; the recovery card is the one that is made anew each time.
void LifeTodayList::rebuild() {
    const LifeTodayState& state = m_context.hub->lifeToday();
    const QDateTime now = m_context.now();
    ts::Preferences& prefs = *m_context.preferences;

    m_streak->setText(LifeTodayText::streak(state.streak));
    m_habitsCount->setText(LifeTodayText::habitsCount(state.habitsDone, state.habitsDue));
    // The count is hidden when nothing is due. With 0 done of 0 due the test below would otherwise
    // show a green count on a day without habits.
    m_habitsCount->setVisible(state.habitsDue >= 1);
    setTextColor(m_habitsCount, state.habitsDone == state.habitsDue ? systemGreen() : secondaryLabel(palette()));
    m_dots->setDays(state.checkInDays, now);

    m_focusIcon->setSymbol(state.focus.icon);
    m_focus->setText(state.focus.text);
    m_goalButton->setVisible(state.goalCheckInsDue >= 1);
    m_goalButton->setText(literalText(LifeTodayText::goalCheckIn(state.goalCheckInsDue)));
    // The model gets the hub's actions together with the stored dismissals and the history, so an
    // action set aside affects the list at the next rebuild without a new state from the hub.
    m_actions->setActions(state.actions, prefs.stringValue(LifeDailyFocus::dismissedActionsKey, {}),
                          prefs.stringValue(LifeDailyFocus::actionHistoryKey, {}), now);
    m_actionsList->setVisible(m_actions->rowCount() > 0);
    // Takes the number of rows the model shows and the number of actions the hub has, so the
    // footer can speak of the difference. An empty footer is hidden and takes no space.
    const QString footer = LifeTodayText::actionsFooter(m_actions->rowCount(), int(state.actions.size()));
    m_actionsFooter->setText(footer);
    m_actionsFooter->setVisible(!footer.isEmpty());

    const BurnoutAssessment burnout = m_context.burnoutAssessment();
    m_recovery->setVisible(burnout.level != BurnoutAssessment::Level::unknown);
    // The card cannot be updated, so the old one is replaced. deleteLater() leaves it in place
    // until control is back in the event loop, which lets a running handler finish.
    if (m_burnout) m_burnout->deleteLater();
    // An unknown level means there is nothing to show: no card is made, and the section was hidden
    // above.
    if (burnout.level != BurnoutAssessment::Level::unknown) {
        m_burnout = new BurnoutCard(burnout);
        m_recovery->addRow(m_burnout);
    }

    buildCheckIn();

    // n counts the hub's items and not the rows of the model. That is why the "more" link can
    // compare it with ComingUpModel::shownItems.
    const int n = int(state.comingUp.size());
    m_comingUp->setItems(state.comingUp, now);
    m_nothingDue->setVisible(n == 0);
    m_comingUpList->setVisible(n > 0);
    m_more->setText(literalText(LifeTodayText::moreInLifeAdmin(n)));
    // The link appears when there are more items than the section is set to show; at exactly
    // shownItems it stays hidden.
    m_more->setVisible(n > ComingUpModel::shownItems);
}

// Chooses between the form and a short summary. The summary is shown when the check-in of the
// current half of the day is done and the user is not editing it.
void LifeTodayList::buildCheckIn() {
    const LifeTodayState& state = m_context.hub->lifeToday();
    const bool done = state.isEvening ? state.eveningDone : state.morningDone;
    // A done flag turning false (evening came, or a new day) ends an edit.
    if (m_done && *m_done && !done) m_editing = false;
    // Remembered for the next call, after the comparison above has used the old value. Say the
    // morning is done and being edited when evening comes: done goes from true to false, m_editing
    // is cleared, and the summary can appear once the evening reflection is saved.
    m_done = done;
    m_checkInHeader->setText(state.isEvening ? QStringLiteral("Evening Reflection")
                                             : QStringLiteral("Morning Check-in"));
    const bool summary = done && !m_editing;
    m_summary->setVisible(summary);
    // The note on why checking in is worth it is for people who have not done it yet, so it is
    // also hidden while a finished check-in is being edited.
    m_checkInFooter->setVisible(!done);
    if (summary) {
        // The form is not needed beside the summary. It goes through deleteLater() because one of
        // its own handlers may still be running when the rebuild happens.
        if (m_checkInCard) m_checkInCard->deleteLater();
        m_summaryTitle->setText(state.isEvening ? QStringLiteral("Evening reflection saved")
                                                : QStringLiteral("Morning check-in done"));
        // The mood may be missing even in a finished check-in. The line is hidden then, and its
        // text and color are left as they were.
        m_summaryMood->setVisible(state.todayMood.has_value());
        if (state.todayMood) {
            const auto look = wd::moodLook(*state.todayMood);
            m_summaryMood->setText(QStringLiteral("Feeling ") + ts::displayText(*state.todayMood).toLower());
            setTextColor(m_summaryMood, namedColorOf(look.color, this));
        }
        // The intention belongs to the morning summary and is left out if empty. The label below
        // is set even then, but the quotation marks around nothing stay hidden.
        m_summaryIntention->setVisible(!state.isEvening && !state.todayIntention.isEmpty());
        m_summaryIntention->setText(u'\u201C' + state.todayIntention + u'\u201D');
        m_summaryEvening->setVisible(!state.isEvening);
        return;
    }
    // A form that is already there is kept. The page rebuilds whenever the hub reports a refresh,
    // and a new form each time would throw away the focus and what was being typed.
    if (!m_checkInCard) {
        m_checkInCard = new DailyCheckInCard(*m_context.journal, *m_context.wellness, m_context.clock);
        m_checkInSection->addRow(m_checkInCard);
    }
}

// Adds the action's suggested task, marks the row as added and dismisses the action a little
// later, so that the user gets to see "Added" before the row goes.
void LifeTodayList::addActionTask(int row) {
    if (row < 0 || row >= m_actions->rowCount()) return;
    // Held as a copy, because the calls below may lead to a rebuild that replaces the model's
    // rows.
    const WorkSignal action = m_actions->action(row);
    // Stops a second click or key press during the short delay from adding the task twice, and
    // turns down actions that suggest no task.
    if (!action.suggestedTask || m_actions->index(row).data(LifeActionsModel::AddedRole).toBool()) return;
    secretary::addTask(this, *m_context.secretary, taskForAction(action, m_context.now()));
    m_actions->markAdded(action.id());
    // The action leaves the list a moment later; nothing runs once this list is gone.
    const QString id = action.id();
    // The action is remembered by its id, as the row number may mean another action after 800
    // milliseconds. The stored dismissals are read when the timer fires and not now, so that one
    // made in between is not overwritten.
    QTimer::singleShot(800, this, [this, id] {
        ts::Preferences& prefs = *m_context.preferences;
        prefs.set(
            LifeDailyFocus::dismissedActionsKey,
            LifeDailyFocus::dismiss(prefs.stringValue(LifeDailyFocus::dismissedActionsKey, {}), id, m_context.now()));
    });
}

// Hides the action for today and notes it in the history, which the model also receives in
// rebuild(). Rows outside the model are ignored.
void LifeTodayList::setActionAside(int row) {
    if (row < 0 || row >= m_actions->rowCount()) return;
    // The copy and both new values are prepared from the present state before the first write. A
    // write to either key can run rebuild() through the preferences signal, and that refills the
    // model the action came from.
    const WorkSignal action = m_actions->action(row);
    ts::Preferences& prefs = *m_context.preferences;
    const QDateTime now = m_context.now();
    const auto history = LifeDailyFocus::decodeActionHistory(prefs.stringValue(LifeDailyFocus::actionHistoryKey, {}));
    const QString dismissed =
        LifeDailyFocus::dismiss(prefs.stringValue(LifeDailyFocus::dismissedActionsKey, {}), action.id(), now);
    // Decodes the stored history, adds this action with the present time and stores it encoded
    // again. It is written before the dismissal, so a rebuild set off by the dismissal already
    // finds the new history.
    prefs.set(LifeDailyFocus::actionHistoryKey,
              LifeDailyFocus::encodeActionHistory(LifeDailyFocus::recordSetAside(action, history, now)));
    prefs.set(LifeDailyFocus::dismissedActionsKey, dismissed);
}

// Pays the bill in a row. Clicks and the Return key both end here, so the checks cover what either
// can deliver: a row outside the list, an item that is not a bill, or a bill already marked as
// paid.
void LifeTodayList::markPaid(int row) {
    if (row < 0 || row >= m_comingUp->rowCount()) return;
    // A copy, since paying may change the list; the item's id is still needed afterwards to mark
    // the row.
    const LifeComingUpItem item = m_comingUp->item(row);
    if (item.kind != LifeComingUpItem::Kind::bill || m_comingUp->index(row).data(ComingUpModel::PaidRole).toBool())
        return;
    // The list shows the hub's last state, which can be older than the bills themselves, so the
    // bill is looked up by its id before anything is paid.
    const auto& bills = m_context.lifeAdmin->bills();
    const bool known = std::any_of(bills.begin(), bills.end(), [&](const Bill& b) { return b.id == item.billID; });
    if (!known) return;  // deleted since: nothing changes
    life::payBill(this, *m_context.lifeAdmin, item.billID);
    // Marks the row by the item's id at once, so it reads "Paid" without waiting for the hub's
    // next state.
    m_comingUp->markPaid(item.id);
}

void LifeTodayList::showGoalCheckIn() {
    // One sheet at a time: while one is open, a further click does nothing. The sheet deletes
    // itself on closing, so m_goalSheet has to read as null afterwards for the next one to open.
    if (m_goalSheet) return;
    m_goalSheet = new GoalCheckInSheet(*m_context.goals, m_context.clock, this);
    m_goalSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_goalSheet->setWindowModality(Qt::WindowModal);
    m_goalSheet->open();
}

void LifeTodayList::refreshNow() {
    // The page is not rebuilt here directly. That happens through the hub's refreshed signal,
    // which is connected to rebuild().
    m_context.hub->refresh(true);
    // The function is optional in the context; calling an empty one would throw.
    if (m_context.refreshConnections) m_context.refreshConnections();
}

#include "moc_LifeDailyViews.cpp"
