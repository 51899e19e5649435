/*
 * Fills combo boxes with fixed choices: a range of years, country names, and the states or cantons
 * of a chosen country. The lists are constants built on first use; nothing is read from a table.
 * Each filling function first checks its combo box through present() and returns untouched if it
 * is null. The functions are linked by text: a country name that GetLänder offers can be handed to
 * GetBundesländer, which compares it with names spelled out in the code. A country renamed in one
 * place must therefore be renamed in the other, or its states are no longer found.
 */
#include "common/fixedlists.h"

#include "common/commonerrors_p.h"
#include "db/dbconnection.h"
#include "platform/services.h"

#include <QComboBox>
#include <QDate>
#include <QStringList>

namespace {

// English country names, in the order they appear in the combo box, since addItems appends them as
// they stand. A new name has to be put in its alphabetical place by hand. "Germany", "Austria",
// "Switzerland" and "USA" are also compared in GetBundesländer; change one of them only here and
// choosing that country gives the single "other" entry instead of its states.
const QStringList &englishCountries()
{
    // A function-local static is built on the first call and kept until the program ends, so a
    // program that only uses the German country names never builds this list. Since C++11 that
    // first construction is also guarded against two threads entering at once.
    static const QStringList c = {QStringLiteral("Afghanistan"),
                                  QStringLiteral("Albania"),
                                  QStringLiteral("Algeria"),
                                  QStringLiteral("American Samoa"),
                                  QStringLiteral("Andorra"),
                                  QStringLiteral("Angola"),
                                  QStringLiteral("Anguilla"),
                                  QStringLiteral("Antarctica"),
                                  QStringLiteral("Antigua and Barbuda"),
                                  QStringLiteral("Argentina"),
                                  QStringLiteral("Armenia"),
                                  QStringLiteral("Aruba"),
                                  QStringLiteral("Australia"),
                                  QStringLiteral("Austria"),
                                  QStringLiteral("Azerbaijan"),
                                  QStringLiteral("Bahamas"),
                                  QStringLiteral("Bahrain"),
                                  QStringLiteral("Bangladesh"),
                                  QStringLiteral("Barbados"),
                                  QStringLiteral("Belarus"),
                                  QStringLiteral("Belgium"),
                                  QStringLiteral("Belize"),
                                  QStringLiteral("Benin"),
                                  QStringLiteral("Bermuda"),
                                  QStringLiteral("Bhutan"),
                                  QStringLiteral("Bolivia"),
                                  QStringLiteral("Bosnia and Herzegovina"),
                                  QStringLiteral("Botswana"),
                                  QStringLiteral("Bouvet Island"),
                                  QStringLiteral("Brazil"),
                                  QStringLiteral("British Indian Ocean Territory"),
                                  QStringLiteral("Brunei Darussalam"),
                                  QStringLiteral("Bulgaria"),
                                  QStringLiteral("Burkina Faso"),
                                  QStringLiteral("Burundi"),
                                  QStringLiteral("Cambodia"),
                                  QStringLiteral("Cameroon"),
                                  QStringLiteral("Canada"),
                                  QStringLiteral("Canary Islands"),
                                  QStringLiteral("Cape Verde"),
                                  QStringLiteral("Cayman Islands"),
                                  QStringLiteral("Central African Republic"),
                                  QStringLiteral("Chad"),
                                  QStringLiteral("Chile"),
                                  QStringLiteral("China"),
                                  QStringLiteral("Christmas Island"),
                                  QStringLiteral("Cocos (Keeling) Islands"),
                                  QStringLiteral("Colombia"),
                                  QStringLiteral("Comoros"),
                                  QStringLiteral("Congo, Dem.Republic"),
                                  QStringLiteral("Congo, Republic"),
                                  QStringLiteral("Cook Islands"),
                                  QStringLiteral("Costa Rica"),
                                  QStringLiteral("Cote d 'Ivoire"),
                                  QStringLiteral("Croatia"),
                                  QStringLiteral("Cyprus"),
                                  QStringLiteral("Czech Republic"),
                                  QStringLiteral("Denmark"),
                                  QStringLiteral("Djibouti"),
                                  QStringLiteral("Dominica"),
                                  QStringLiteral("Dominican Republic"),
                                  QStringLiteral("East-Timor"),
                                  QStringLiteral("Ecuador"),
                                  QStringLiteral("Egypt"),
                                  QStringLiteral("El Salvador"),
                                  QStringLiteral("Equatorial Guinea"),
                                  QStringLiteral("Eritrea"),
                                  QStringLiteral("Estonia"),
                                  QStringLiteral("Ethiopia"),
                                  QStringLiteral("Falkland Islands"),
                                  QStringLiteral("Faroe Islands"),
                                  QStringLiteral("Fiji"),
                                  QStringLiteral("Finland"),
                                  QStringLiteral("France"),
                                  QStringLiteral("French Guiana"),
                                  QStringLiteral("French Polynesia"),
                                  QStringLiteral("French Southern Territories"),
                                  QStringLiteral("Gabon"),
                                  QStringLiteral("Gambia"),
                                  QStringLiteral("Georgia"),
                                  QStringLiteral("Germany"),
                                  QStringLiteral("Ghana"),
                                  QStringLiteral("Gibraltar"),
                                  QStringLiteral("Greece"),
                                  QStringLiteral("Greenland"),
                                  QStringLiteral("Grenada"),
                                  QStringLiteral("Guadeloupe"),
                                  QStringLiteral("Guam"),
                                  QStringLiteral("Guatemala"),
                                  QStringLiteral("Guerney"),
                                  QStringLiteral("Guinea"),
                                  QStringLiteral("Guinea-Bissau"),
                                  QStringLiteral("Guyana"),
                                  QStringLiteral("Haiti"),
                                  QStringLiteral("Heard Island and McDonald Islands"),
                                  QStringLiteral("Honduras"),
                                  QStringLiteral("Hong Kong"),
                                  QStringLiteral("Hungary"),
                                  QStringLiteral("Iceland"),
                                  QStringLiteral("India"),
                                  QStringLiteral("Indonesia"),
                                  QStringLiteral("Iraq"),
                                  QStringLiteral("Ireland"),
                                  QStringLiteral("Isle Of Man"),
                                  QStringLiteral("Israel"),
                                  QStringLiteral("Italy"),
                                  QStringLiteral("Jamaica"),
                                  QStringLiteral("Japan"),
                                  QStringLiteral("Jersey"),
                                  QStringLiteral("Jordan"),
                                  QStringLiteral("Kazakhstan"),
                                  QStringLiteral("Kenya"),
                                  QStringLiteral("Kiribati"),
                                  QStringLiteral("Korea, South"),
                                  QStringLiteral("Kuwait"),
                                  QStringLiteral("Kyrgyzstan"),
                                  QStringLiteral("Laos"),
                                  QStringLiteral("Latvia"),
                                  QStringLiteral("Lebanon"),
                                  QStringLiteral("Lesotho"),
                                  QStringLiteral("Liberia"),
                                  QStringLiteral("Liechtenstein"),
                                  QStringLiteral("Lithuania"),
                                  QStringLiteral("Luxembourg"),
                                  QStringLiteral("Macau"),
                                  QStringLiteral("Macedonia (Former Yugoslav Republic)"),
                                  QStringLiteral("Madagascar"),
                                  QStringLiteral("Malawi"),
                                  QStringLiteral("Malaysia"),
                                  QStringLiteral("Maldives"),
                                  QStringLiteral("Mali"),
                                  QStringLiteral("Malta"),
                                  QStringLiteral("Marshall Islands"),
                                  QStringLiteral("Martinique"),
                                  QStringLiteral("Mauritania"),
                                  QStringLiteral("Mauritius"),
                                  QStringLiteral("Mayotte"),
                                  QStringLiteral("Mexico"),
                                  QStringLiteral("Micronesia"),
                                  QStringLiteral("Moldova"),
                                  QStringLiteral("Monaco"),
                                  QStringLiteral("Mongolia"),
                                  QStringLiteral("Montenegro"),
                                  QStringLiteral("Montserrat"),
                                  QStringLiteral("Morocco"),
                                  QStringLiteral("Mozambique"),
                                  QStringLiteral("Myanmar"),
                                  QStringLiteral("Namibia"),
                                  QStringLiteral("Nauru"),
                                  QStringLiteral("Nepal"),
                                  QStringLiteral("Netherlands"),
                                  QStringLiteral("Netherlands Antilles"),
                                  QStringLiteral("New Caledonia"),
                                  QStringLiteral("New Zealand"),
                                  QStringLiteral("Nicaragua"),
                                  QStringLiteral("Niger"),
                                  QStringLiteral("Nigeria"),
                                  QStringLiteral("Niue"),
                                  QStringLiteral("Norfolk Island"),
                                  QStringLiteral("Northern Mariana Islands"),
                                  QStringLiteral("Norway"),
                                  QStringLiteral("Oman"),
                                  QStringLiteral("Pakistan"),
                                  QStringLiteral("Palau"),
                                  QStringLiteral("Palestinian Territory"),
                                  QStringLiteral("Panama"),
                                  QStringLiteral("Papua New Guinea"),
                                  QStringLiteral("Paraguay"),
                                  QStringLiteral("Peru"),
                                  QStringLiteral("Philippines"),
                                  QStringLiteral("Pitcairn Islands"),
                                  QStringLiteral("Poland"),
                                  QStringLiteral("Portugal"),
                                  QStringLiteral("Puerto Rico"),
                                  QStringLiteral("Qatar"),
                                  QStringLiteral("Reunion"),
                                  QStringLiteral("Romania"),
                                  QStringLiteral("Russia"),
                                  QStringLiteral("Rwanda"),
                                  QStringLiteral("Samoa"),
                                  QStringLiteral("San Marino"),
                                  QStringLiteral("Sao Tome And Principe"),
                                  QStringLiteral("Saudi Arabia"),
                                  QStringLiteral("Senegal"),
                                  QStringLiteral("Serbia"),
                                  QStringLiteral("Seychelles"),
                                  QStringLiteral("Sierra Leone"),
                                  QStringLiteral("Singapore"),
                                  QStringLiteral("Slovakia"),
                                  QStringLiteral("Slovenia"),
                                  QStringLiteral("Solomon Islands"),
                                  QStringLiteral("Somalia"),
                                  QStringLiteral("South Africa"),
                                  QStringLiteral("South Georgia and Sandwich Islands"),
                                  QStringLiteral("Spain"),
                                  QStringLiteral("Sri Lanka"),
                                  QStringLiteral("St. Helena"),
                                  QStringLiteral("St. Kitts and Nevis"),
                                  QStringLiteral("St. Lucia"),
                                  QStringLiteral("St. Pierre and Miquelon"),
                                  QStringLiteral("St. Vincent and the Grenadines"),
                                  QStringLiteral("Suriname"),
                                  QStringLiteral("Svalbard"),
                                  QStringLiteral("Swaziland"),
                                  QStringLiteral("Sweden"),
                                  QStringLiteral("Switzerland"),
                                  QStringLiteral("Taiwan"),
                                  QStringLiteral("Tajikistan"),
                                  QStringLiteral("Tanzania"),
                                  QStringLiteral("Thailand"),
                                  QStringLiteral("Togo"),
                                  QStringLiteral("Tokelau"),
                                  QStringLiteral("Tonga"),
                                  QStringLiteral("Trinidad and Tobago"),
                                  QStringLiteral("Tunisia"),
                                  QStringLiteral("Turkey"),
                                  QStringLiteral("Turkmenistan"),
                                  QStringLiteral("Turks and Caicos Islands"),
                                  QStringLiteral("Tuvalu"),
                                  QStringLiteral("Uganda"),
                                  QStringLiteral("Ukraine"),
                                  QStringLiteral("United Arab Emirates"),
                                  QStringLiteral("United Kingdom"),
                                  QStringLiteral("Uruguay"),
                                  QStringLiteral("US Minor Outlying Islands"),
                                  QStringLiteral("USA"),
                                  QStringLiteral("Uzbekistan"),
                                  QStringLiteral("Vanuatu"),
                                  QStringLiteral("Vatican City State"),
                                  QStringLiteral("Venezuela"),
                                  QStringLiteral("Viet Nam"),
                                  QStringLiteral("Virgin Islands (British)"),
                                  QStringLiteral("Virgin Islands (U.S.)"),
                                  QStringLiteral("Wallis and Futuna"),
                                  QStringLiteral("Western Sahara"),
                                  QStringLiteral("Yemen"),
                                  QStringLiteral("Zambia"),
                                  QStringLiteral("Zimbabwe")};
    // Returning a reference avoids a copy of the list and is valid because the static outlives the
    // call. The const keeps a caller from changing the list for everyone who asks later.
    return c;
}

// The 16 German states, offered by GetBundesländer for both "Deutschland" and "Germany". The names
// are German in either case; the database language has no influence on them.
const QStringList &germanStates()
{
    // Names with umlauts, such as "Thüringen", rely on the compiler reading this source as UTF-8.
    // QStringLiteral turns them into UTF-16 at compile time, so a wrong source encoding would show
    // up as garbled entries in the combo box and not as a run-time error.
    static const QStringList s = {QStringLiteral("Baden-Württemberg"),
                                  QStringLiteral("Bayern"),
                                  QStringLiteral("Berlin"),
                                  QStringLiteral("Brandenburg"),
                                  QStringLiteral("Bremen"),
                                  QStringLiteral("Hamburg"),
                                  QStringLiteral("Hessen"),
                                  QStringLiteral("Mecklenburg-Vorpommern"),
                                  QStringLiteral("Niedersachsen"),
                                  QStringLiteral("Nordrhein-Westfalen"),
                                  QStringLiteral("Rheinland-Pfalz"),
                                  QStringLiteral("Saarland"),
                                  QStringLiteral("Sachsen"),
                                  QStringLiteral("Sachsen-Anhalt"),
                                  QStringLiteral("Schleswig-Holstein"),
                                  QStringLiteral("Thüringen")};
    // The same reference to the same object comes back on each call, so filling several combo
    // boxes builds the list once.
    return s;
}

// The nine Austrian states under their German names, offered for "Österreich" and for "Austria"
// alike.
const QStringList &austrianStates()
{
    // The order here is the order on screen: "Burgenland" becomes the first entry, because
    // GetBundesländer clears the combo box before it adds these names.
    static const QStringList s = {QStringLiteral("Burgenland"),
                                  QStringLiteral("Kärnten"),
                                  QStringLiteral("Niederösterreich"),
                                  QStringLiteral("Oberösterreich"),
                                  QStringLiteral("Salzburg"),
                                  QStringLiteral("Steiermark"),
                                  QStringLiteral("Tirol"),
                                  QStringLiteral("Vorarlberg"),
                                  QStringLiteral("Wien")};
    // addItems copies the texts into the combo box's model, so edits made to the items there do
    // not reach back into this list.
    return s;
}

// The 26 Swiss cantons under their German names, so "Genf" and "Tessin" appear even when the
// country was chosen as "Switzerland".
const QStringList &swissCantons()
{
    // The order follows the usual two-letter canton codes and not the full names: AG, AI, AR, BE,
    // BL, BS and so on. That is why "Bern" stands before "Basel Land" and "St. Gallen" before
    // "Schaffhausen". Sorting by name would change what users see.
    static const QStringList s = {QStringLiteral("Aargau"),
                                  QStringLiteral("Appenzell Innerrhoden"),
                                  QStringLiteral("Appenzell Ausserrhoden"),
                                  QStringLiteral("Bern"),
                                  QStringLiteral("Basel Land"),
                                  QStringLiteral("Basel Stadt"),
                                  QStringLiteral("Freiburg"),
                                  QStringLiteral("Genf"),
                                  QStringLiteral("Glarus"),
                                  QStringLiteral("Graubünden"),
                                  QStringLiteral("Jura"),
                                  QStringLiteral("Luzern"),
                                  QStringLiteral("Neuenburg"),
                                  QStringLiteral("Nidwalden"),
                                  QStringLiteral("Obwalden"),
                                  QStringLiteral("St. Gallen"),
                                  QStringLiteral("Schaffhausen"),
                                  QStringLiteral("Solothurn"),
                                  QStringLiteral("Schwyz"),
                                  QStringLiteral("Thurgau"),
                                  QStringLiteral("Tessin"),
                                  QStringLiteral("Uri"),
                                  QStringLiteral("Waadt"),
                                  QStringLiteral("Wallis"),
                                  QStringLiteral("Zug"),
                                  QStringLiteral("Zürich")};
    // The list holds cantons only, without an "other" entry; GetBundesländer adds that entry just
    // for countries it does not recognise.
    return s;
}

// The 50 US states in alphabetical order, without the District of Columbia or the territories;
// Guam and Puerto Rico, for instance, stand in the country list instead.
const QStringList &usStates()
{
    // "Georgia" occurs here and among the countries. The two do not clash, because GetBundesländer
    // compares only the country it is given and never looks a state up.
    static const QStringList s = {
        QStringLiteral("Alabama"),        QStringLiteral("Alaska"),
        QStringLiteral("Arizona"),        QStringLiteral("Arkansas"),
        QStringLiteral("California"),     QStringLiteral("Colorado"),
        QStringLiteral("Connecticut"),    QStringLiteral("Delaware"),
        QStringLiteral("Florida"),        QStringLiteral("Georgia"),
        QStringLiteral("Hawaii"),         QStringLiteral("Idaho"),
        QStringLiteral("Illinois"),       QStringLiteral("Indiana"),
        QStringLiteral("Iowa"),           QStringLiteral("Kansas"),
        QStringLiteral("Kentucky"),       QStringLiteral("Louisiana"),
        QStringLiteral("Maine"),          QStringLiteral("Maryland"),
        QStringLiteral("Massachusetts"),  QStringLiteral("Michigan"),
        QStringLiteral("Minnesota"),      QStringLiteral("Mississippi"),
        QStringLiteral("Missouri"),       QStringLiteral("Montana"),
        QStringLiteral("Nebraska"),       QStringLiteral("Nevada"),
        QStringLiteral("New Hampshire"),  QStringLiteral("New Jersey"),
        QStringLiteral("New Mexico"),     QStringLiteral("New York"),
        QStringLiteral("North Carolina"), QStringLiteral("North Dakota"),
        QStringLiteral("Ohio"),           QStringLiteral("Oklahoma"),
        QStringLiteral("Oregon"),         QStringLiteral("Pennsylvania"),
        QStringLiteral("Rhode Island"),   QStringLiteral("South Carolina"),
        QStringLiteral("South Dakota"),   QStringLiteral("Tennessee"),
        QStringLiteral("Texas"),          QStringLiteral("Utah"),
        QStringLiteral("Vermont"),        QStringLiteral("Virginia"),
        QStringLiteral("Washington"),     QStringLiteral("West Virginia"),
        QStringLiteral("Wisconsin"),      QStringLiteral("Wyoming")};
    // As with the other lists, callers get a reference to the shared constant and must not cast
    // the const away.
    return s;
}

// Tells whether land is one of two spellings of a country, ignoring case but nothing else:
// "GERMANY" matches "Germany", while "Germany " with a trailing blank does not. Both spellings
// must be plain ASCII or Latin-1 bytes, because QLatin1String reads each byte as one character.
// "Österreich" in a UTF-8 source has two bytes for its first letter, would be read as 11
// characters instead of 10 and would never match.
bool isOneOf(const QString &land, const char *german, const char *english)
{
    // compare() returns 0 for equality, hence the test against 0. The English name is tried only
    // if the German one differs, and an empty land matches neither of the names passed in here.
    return land.compare(QLatin1String(german), Qt::CaseInsensitive) == 0 ||
           land.compare(QLatin1String(english), Qt::CaseInsensitive) == 0;
}

// A missing combo box is the caller's fault; it is logged like any failure.
bool present(const QComboBox *combo, const char *procedure)
{
    // The normal path returns before anything is logged, so the check costs just a pointer test.
    if (combo)
        return true;
    // The error code is passed twice, once as the code and once to look up its description, and
    // the two must stay the same. The procedure name is the only part that differs between
    // callers. It is decoded with fromUtf8 because "GetLänder" and "GetBundesländer" contain an
    // umlaut, which a Latin-1 conversion would split into two characters.
    CommonErrors::log(CommonErrors::InvalidProcedureCall,
                      CommonErrors::description(CommonErrors::InvalidProcedureCall),
                      CommonErrors::ModGlobal, CommonErrors::Function,
                      QString::fromUtf8(procedure));
    // false tells the caller to return at once. Going on would call a member function through a
    // null pointer.
    return false;
}

} // namespace

// Adds the years from 1930 up to ten years before the current one, oldest first. Items already in
// the combo box stay, and a second call adds the same years again, so a caller that refills the
// box has to clear it first.
void GetYears(QComboBox *cboCombo)
{
    // The name is passed as text for the log entry, so it has to be changed by hand when the
    // function is renamed.
    if (!present(cboCombo, "GetYears"))
        return;
    // The upper end moves with the system clock: in 2024 it is 2014, which gives 2014 - 1930 + 1 =
    // 85 entries. With a clock set before 1940 the end lies below 1930 and the loop adds nothing.
    const int last = QDate::currentDate().year() - 10;
    // Both ends are included. QString::number writes plain digits without a group separator in any
    // locale, so the entry reads "1930" and can be turned back into a number with toInt().
    for (int year = 1930; year <= last; ++year)
        cboCombo->addItem(QString::number(year));
}

// Adds the country names in the language of the database, followed by one "other" entry. Like
// GetYears it appends without clearing, so calling it twice on one combo box doubles the list.
void GetLänder(QComboBox *cboCombo)
{
    // Checked before the language is looked at, so a null combo box leaves a log entry and has no
    // other effect here.
    if (!present(cboCombo, "GetLänder"))
        return;
    // Only "DE", in any case, selects the three German names; any other value, an empty one
    // included, gets the English list. All three names are recognised by GetBundesländer, whereas
    // most of the English ones lead to its "other" entry.
    if (g_strDBLanguage.compare(QLatin1String("DE"), Qt::CaseInsensitive) == 0)
        cboCombo->addItems({QStringLiteral("Deutschland"), QStringLiteral("Schweiz"),
                            QStringLiteral("Österreich")});
    else
        cboCombo->addItems(englishCountries());
    // Added after either branch, so it is the last of the new entries whatever the language. In a
    // combo box that was empty and got the German names it has index 3. Code that looks for it
    // should not rely on a fixed index, since the English list is much longer.
    cboCombo->addItem(GetString(1238, QStringLiteral("---Andere---")));
}

// Replaces the contents of the combo box with the states of strLand. German and English country
// names are both accepted whatever the database language is, so a stored "Germany" still works in
// a German database. Unlike the two functions above, it can be called again each time the country
// changes.
void GetBundesländer(const QString &strLand, QComboBox *cboCombo)
{
    // The check has to come before clear(), which would otherwise be the first call through a null
    // pointer.
    if (!present(cboCombo, "GetBundesländer"))
        return;
    // Removes the states of the country chosen before. Without it, changing from "Germany" to
    // "Austria" would leave the 16 German states above the nine Austrian ones. Code that needs the
    // old selection must read it before this call.
    cboCombo->clear();
    // The names tested are all different, so at most one branch fits and their order does not
    // matter. Austria is compared without isOneOf because its German name needs a real QString
    // literal for the "Ö", and "USA" because it has a single spelling. Every other text, the empty
    // one and the "other" country included, falls through to a lone "other" entry, so the combo
    // box is not left empty. A new country needs a list function and a branch here, with its name
    // spelled as GetLänder offers it.
    if (isOneOf(strLand, "Deutschland", "Germany"))
        cboCombo->addItems(germanStates());
    else if (strLand.compare(QStringLiteral("Österreich"), Qt::CaseInsensitive) == 0 ||
             strLand.compare(QLatin1String("Austria"), Qt::CaseInsensitive) == 0)
        cboCombo->addItems(austrianStates());
    else if (isOneOf(strLand, "Schweiz", "Switzerland"))
        cboCombo->addItems(swissCantons());
    else if (strLand.compare(QLatin1String("USA"), Qt::CaseInsensitive) == 0)
        cboCombo->addItems(usStates());
    else
        cboCombo->addItem(GetString(1239, QStringLiteral("---Andere---")));
}
