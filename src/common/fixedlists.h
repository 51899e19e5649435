#pragma once

#include <QString>

class QComboBox;

// Value lists written into the program for the personal details: years of
// birth, countries and their states. Items are plain texts.

// Adds the years 1930 to the current year minus 10; nothing is removed.
void GetYears(QComboBox *cboCombo);

// Adds the countries: the German names when g_strDBLanguage is "DE"
// (letter case ignored), the English names otherwise; text 1238 last.
void GetLänder(QComboBox *cboCombo);

// Clears the list and adds the states of strLand (letter case ignored:
// Deutschland/Germany, Österreich/Austria, Schweiz/Switzerland, USA), or
// the single text 1239 for any other country.
void GetBundesländer(const QString &strLand, QComboBox *cboCombo);
