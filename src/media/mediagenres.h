#pragma once

#include <QString>

// The name of a standard ID3 genre number (0 "Blues" to 191); empty for a
// number outside the list. The one place that knows the list here.
QString StandardGenreName(int number);
