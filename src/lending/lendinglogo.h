#pragma once

#include <QPixmap>

// The 32-pixel picture of the lending windows' headers: a card with an
// arrow going out.
QPixmap lendingLogo();
