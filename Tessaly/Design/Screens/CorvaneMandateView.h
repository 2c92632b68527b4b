#pragma once
// "About Corvane": the maker's mark and mission, its six commitments and a link to its
// web site. Static: it reads no stored data.
#include <QList>
#include <QString>
#include <QWidget>

namespace Corvane {

struct Principle {
    QString icon;
    QString title;
    QString detail;
};
const QList<Principle>& principles();

}  // namespace Corvane

// The maker's mark: a white "C" on the mark gradient in a rounded square, with a soft
// shadow in the gradient's second colour.
class CorvaneMark : public QWidget {
    Q_OBJECT
public:
    explicit CorvaneMark(double size, QWidget* parent = nullptr);

    struct Metrics {
        double letterSize;    // 0.52 × size
        double cornerRadius;  // 0.26 × size
        double shadowRadius;  // 0.12 × size
        double shadowOffset;  // 0.05 × size, downwards
    };
    static Metrics metrics(double size);
    static QColor firstColor();
    static QColor secondColor();

    QSize sizeHint() const override;

protected:
    void paintEvent(class QPaintEvent*) override;

private:
    double m_size;
};

class CorvaneMandateView : public QWidget {
    Q_OBJECT
public:
    explicit CorvaneMandateView(QWidget* parent = nullptr);
};
