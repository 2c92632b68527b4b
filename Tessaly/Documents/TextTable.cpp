/*
 * Appends cells to one growing text and reads them back by stored offset, never by searching for
 * tabs or line feeds. appendCell() fills an open row that the row readers see only once endRow()
 * records it; openRowCells() and dropOpenRow() work on the cells past the last record. A refusal
 * for size sets m_full, which nothing here clears, so later cells and rows are refused too.
 */
#include "TextTable.h"

#include <algorithm>
#include <climits>

// Offsets are kept as qint32, so the limit stays below INT_MAX; a negative one becomes 0, which
// refuses even an empty row.
TextTable::TextTable(qsizetype maxSize) : m_maxSize(std::clamp<qsizetype>(maxSize, 0, INT_MAX - 1)) {}

TextTable::TextTable(const QList<QStringList>& rows, qsizetype maxSize) : TextTable(maxSize) {
    for (const QStringList& row : rows) {
        for (const QString& cell : row)
            if (!appendCell(cell)) return;
        if (!endRow()) return;
    }
    squeeze();
}

qsizetype TextTable::openRowCells() const { return m_cellEnds.size() - (m_rows.isEmpty() ? 0 : m_rows.last().cells); }

bool TextTable::appendCell(QStringView text) {
    // With a limit of 4, "ab" fits (2 + 1), then "c" is refused: tab, letter and line feed need 3
    // of the 2 left.
    const bool tab = openRowCells() > 0;
    // Room is kept for the row's line feed too.
    if (m_full || text.size() + (tab ? 2 : 1) > m_maxSize - m_text.size()) {
        m_full = true;
        return false;
    }
    if (tab) m_text.append(u'\t');
    m_text.append(text);
    m_cellEnds.append(qint32(m_text.size()));
    return true;
}

bool TextTable::endRow() {
    if (m_full || m_text.size() + 1 > m_maxSize) {
        m_full = true;
        return false;
    }
    m_rows.append({qint32(m_text.size()), qint32(m_cellEnds.size())});
    m_text.append(u'\n');
    return true;
}

void TextTable::dropOpenRow() {
    m_text.truncate(openRowStart());
    m_cellEnds.resize(m_rows.isEmpty() ? 0 : m_rows.last().cells);
}

qsizetype TextTable::cellCount(qsizetype row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].cells - cellsBefore(row) : 0;
}

QStringView TextTable::cell(qsizetype row, qsizetype column) const {
    if (column < 0 || column >= cellCount(row)) return {};
    const qsizetype index = cellsBefore(row) + column;
    // For the row a, bc the ends are 1 and 4: column 1 starts at 2, past the tab, with length 2.
    const qsizetype start = column == 0 ? rowStart(row) : m_cellEnds[index - 1] + 1;
    return QStringView(m_text).sliced(start, m_cellEnds[index] - start);
}

QStringView TextTable::rowText(qsizetype row) const {
    if (row < 0 || row >= m_rows.size()) return {};
    const qsizetype start = rowStart(row);
    return QStringView(m_text).sliced(start, m_rows[row].lineFeed - start);
}

QStringList TextTable::row(qsizetype row) const {
    QStringList cells;
    const qsizetype count = cellCount(row);
    cells.reserve(count);
    for (qsizetype column = 0; column < count; ++column) cells.append(cell(row, column).toString());
    return cells;
}

QList<QStringList> TextTable::rows() const {
    QList<QStringList> all;
    all.reserve(m_rows.size());
    for (qsizetype r = 0; r < m_rows.size(); ++r) all.append(row(r));
    return all;
}

void TextTable::squeeze() {
    m_text.squeeze();
    m_cellEnds.squeeze();
    m_rows.squeeze();
}
