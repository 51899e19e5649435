/*
 * Turns clicks on the bar into a signal with button and position, and positions into ratings.
 */
#include "views/ratingbar.h"

#include <QMouseEvent>
#include <cfenv>
#include <cmath>

int RatingBar::ratingAt(double x, double width)
{
    if (width <= 0)
        return 0;
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // At width 200, x = 50 gives 2.5 and rates 20; x = 70 gives 3.5 and rates 40.
    const double r = std::nearbyint(x * 10.0 / width);
    std::fesetround(mode);
    return int(r) * 10;
}

void RatingBar::mousePressEvent(QMouseEvent *event)
{
    emit clicked(event->button(), int(event->position().x()));
}
