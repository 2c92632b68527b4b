#pragma once
// A table of texts kept as one text: in each row its cells separated by tabs, every row
// followed by a line feed, beside where each cell and row ends, so that a cell holding a
// tab or a line feed reads back as it was. A large sheet is a few allocations, not one
// string per cell, and its text is the one the importer shows.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class TextTable {
public:
    // The largest text a table holds by default, in UTF-16 code units.
    static constexpr qsizetype kLargestText = qsizetype(64) << 20;

    explicit TextTable(qsizetype maxSize = kLargestText);
    // The rows as given, rows without cells too; `full()` when they pass `maxSize`.
    explicit TextTable(const QList<QStringList>& rows, qsizetype maxSize = kLargestText);

    // Adds a cell to the open row. False, adding nothing, when the text would pass the
    // largest size: the table is then full.
    bool appendCell(QStringView text);
    // Closes the open row, one without cells too; false when the table is full.
    bool endRow();
    // Forgets the open row's cells.
    void dropOpenRow();
    qsizetype openRowCells() const;

    // Whether a cell or row was refused for the size.
    bool full() const { return m_full; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    qsizetype rowCount() const { return m_rows.size(); }
    qsizetype cellCount(qsizetype row) const;
    QStringView cell(qsizetype row, qsizetype column) const;
    // The row's cells joined with tabs.
    QStringView rowText(qsizetype row) const;
    QStringList row(qsizetype row) const;
    QList<QStringList> rows() const;
    // Every closed row's text followed by a line feed.
    const QString& text() const { return m_text; }
    // Gives back the room reserved for growing.
    void squeeze();

    friend bool operator==(const TextTable& a, const TextTable& b) {
        return a.m_text == b.m_text && a.m_cellEnds == b.m_cellEnds && a.m_rows == b.m_rows;
    }

private:
    struct RowEnd {
        qint32 lineFeed = 0;  // where the row's line feed is
        qint32 cells = 0;     // the cells up to the row's end, this row's included
        friend bool operator==(const RowEnd&, const RowEnd&) = default;
    };
    qsizetype openRowStart() const { return m_rows.isEmpty() ? 0 : m_rows.last().lineFeed + 1; }
    qsizetype cellsBefore(qsizetype row) const { return row == 0 ? 0 : m_rows[row - 1].cells; }
    qsizetype rowStart(qsizetype row) const { return row == 0 ? 0 : m_rows[row - 1].lineFeed + 1; }

    QString m_text;
    QList<qint32> m_cellEnds;  // per cell, where its text ends
    QList<RowEnd> m_rows;
    qsizetype m_maxSize;
    bool m_full = false;
};
