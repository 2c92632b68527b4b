#pragma once
// The small views of the smart import screen: a statistic (StatItem), a supported file
// type (FormatBadge), an output format to choose (FormatOptionChip) and a document style
// to choose (StyleOptionCard). The chip and the card are buttons; their creator decides
// which one shows as selected.
#include <QAbstractButton>
#include <QColor>
#include <QWidget>

namespace ts::design {
class SymbolLabel;
}
class QLabel;

class StatItem : public QWidget {
    Q_OBJECT
public:
    StatItem(const QString& value, const QString& label, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;

private:
    QLabel* m_value;
};

class FormatBadge : public QWidget {
    Q_OBJECT
public:
    FormatBadge(const QString& icon, const QString& label, const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
};

class FormatOptionChip : public QAbstractButton {
    Q_OBJECT
public:
    FormatOptionChip(const QString& icon, const QString& label, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    bool m_selected = false;
};

class StyleOptionCard : public QAbstractButton {
    Q_OBJECT
public:
    StyleOptionCard(const QString& icon, const QString& title, const QString& description, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    const QString& description() const { return m_description; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    QString m_description;
    bool m_selected = false;
};
