#pragma once

#include <QtGlobal>

// The controls keep their places and sizes in twips (1/1440 inch); on screen
// one pixel is 15 twips.
namespace Twips {

constexpr int PerPixel = 15;

inline int toPixels(int twips)
{
    return qRound(double(twips) / PerPixel);
}
inline int fromPixels(int pixels)
{
    return pixels * PerPixel;
}

} // namespace Twips
