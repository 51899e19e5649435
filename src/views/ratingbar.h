#pragma once

#include <QProgressBar>

// A rating bar (0 to 100) that reports where it was clicked.
class RatingBar : public QProgressBar
{
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;
    // The rating of a click at x: 10 × (10 × x ÷ width, rounded half to even).
    static int ratingAt(double x, double width);
Q_SIGNALS:
    void clicked(Qt::MouseButton button, int x);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
