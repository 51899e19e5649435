/*
 * Turns the XML answers of the film services into result rows (ParseSearch) or into one film
 * record (ParseMovie). Both pass the text through loadAnswer and then pick element names by the
 * working language. Helpers report bad content by throwing ReadError, which is caught before the
 * public functions return and becomes a log entry, an ErrPair or a message. GetMiniCover writes
 * the preview picture to a temporary file and keeps its name in g_lastMiniCover, which outlives
 * the single call.
 */
#include "dvdlookup/brenvikreader.h"

#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/brenviktext.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/xmlguard.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QTemporaryFile>

#include <cmath>
#include <limits>

namespace {

constexpr qint32 ErrTypeMismatch = 13;
constexpr qint32 ErrObjectMissing = 91;
constexpr qint32 ErrInvalidCall = 5;

// Path of the preview file written last. GetMiniCover deletes that file before it tries for the
// next one, so a path handed out earlier, such as strMiniCoverPath of the previous film, stops
// being usable then.
QString g_lastMiniCover;

void showMessage(int number, const QString &german, MessageService::Icon icon)
{
    Services::messages().show(Brenvik::text(number, german), icon, MessageService::Buttons::Ok,
                              Brenvik::Product);
}

// A document that parses and holds no errorDocument element.
bool loadAnswer(const QString &answer, QDomDocument &doc)
{
    if (!XmlGuard::setContent(doc, answer))
        return false;
    // The search covers all depths, so an errorDocument nested anywhere rejects the whole answer.
    return doc.elementsByTagName(QStringLiteral("errorDocument")).isEmpty();
}

// Carries a failure from a helper to the nearest catch, which logs it or replaces it with an error
// of its own field.
struct ReadError
{
    qint32 number;
    QString description;
};

// Only direct children count and the name is case-sensitive, which is why ParseSearch asks for UID
// in German answers and Uid in the others. An element that is present but empty passes.
QDomElement required(const QDomElement &film, const QString &name)
{
    const QDomElement e = film.firstChildElement(name);
    if (e.isNull())
        throw ReadError{ErrObjectMissing, QStringLiteral("Object variable not set (element ") +
                                              name + QLatin1Char(')')};
    return e;
}

// Whole number as the services write it: digits, optionally with a sign
// and a decimal part (rounded); false for anything else.
bool toWhole(const QString &input, qint64 &value)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    // A failed conversion sets value to 0, so callers have to test the result before they use it.
    value = text.toLongLong(&ok);
    if (ok)
        return true;
    // Reached for a decimal part, an exponent or too many digits for qint64. The conversion uses
    // the C locale: "95.5" is rounded to 96, "95,5" is refused. Within 1e15 a double holds each
    // whole number exactly, and llround cannot overflow.
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 1e15)
        return false;
    value = static_cast<qint64>(std::llround(d));
    return true;
}

qint32 mediaTypeOf(const QString &text)
{
    qint64 value = 0;
    // The range test comes before the cast below, which would otherwise turn a large number into a
    // different media type.
    if (!toWhole(text, value) || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        throw ReadError{ErrTypeMismatch, QStringLiteral("Type mismatch (Mediatype)")};
    return static_cast<qint32>(value);
}

bool isNumber(const QString &text)
{
    qint64 value = 0;
    return toWhole(text, value);
}

// A list starts as one empty entry, and the first real entry fills that slot instead of following
// it: [""] becomes ["a"], then ["a", "b"]. The list passed in must hold at least one entry, since
// last() needs one.
void appendEntry(QStringList &list, const QString &entry)
{
    if (!list.last().isEmpty())
        list.append(QString());
    QString text = entry;
    list.last() = BrenvikText::ReplaceLineBreakes(text);
}

// The entry text of a node: the text of its first child node.
QString entryText(const QDomNode &node)
{
    // An element without content has no first child and counts as an error. It ends the reading of
    // that list, but entries already taken stay in it.
    const QDomNode first = node.firstChild();
    if (first.isNull())
        throw ReadError{ErrObjectMissing, QStringLiteral("Object variable not set (entry)")};
    return first.nodeValue();
}

// GetArrayData for a German-shaped list: the text split at " , ".
void listFromText(QStringList &target, const QString &data)
{
    // An empty text keeps the one empty entry, the same form an empty English list has. The
    // separator includes its blanks: "A , B" gives two entries, "A, B" stays one. Repeats are kept
    // here, unlike in listFromNodes.
    target = QStringList{QString()};
    if (!data.isEmpty())
        target = data.split(QStringLiteral(" , "));
}

// GetArrayData for English entries; with languages the entries are
// "language format" and the languages go into their own list.
void listFromNodes(QStringList &target, const QDomNodeList &nodes, QStringList *languages)
{
    target = QStringList{QString()};
    if (languages)
        *languages = QStringList{QString()};
    // Drops repeats while the order of first appearance stays. "English DTS" followed by "German
    // DTS" gives the languages English and German, but DTS only once. The comparison is
    // case-sensitive, the one with "unknown" is not.
    QSet<QString> taken;
    const QString unknown = QStringLiteral("unknown");
    for (int i = 0; i < nodes.count(); ++i) {
        const QString entry = entryText(nodes.at(i));
        if (!languages) {
            if (entry.contains(unknown, Qt::CaseInsensitive) || taken.contains(entry))
                continue;
            taken.insert(entry);
            appendEntry(target, entry);
            continue;
        }
        // The cut is at the first blank, so "English Dolby Digital" gives the language English and
        // the format Dolby Digital. An entry without a blank throws, and the entries behind it are
        // not read.
        const qsizetype blank = entry.indexOf(QLatin1Char(' '));
        if (blank < 0)
            throw ReadError{ErrInvalidCall,
                            QStringLiteral("Invalid procedure call or argument (AudioFormat)")};
        const QString language = entry.left(blank);
        const QString format = entry.mid(blank + 1);
        // Language and format are judged separately, so "Unknown DTS" adds no language but still
        // adds DTS. A language has to equal "unknown" to be dropped; for a format it is enough to
        // contain the word.
        if (language.compare(unknown, Qt::CaseInsensitive) != 0 && !taken.contains(language)) {
            taken.insert(language);
            appendEntry(*languages, language);
        }
        if (!format.contains(unknown, Qt::CaseInsensitive) && !taken.contains(format)) {
            taken.insert(format);
            appendEntry(target, format);
        }
    }
}

// Brings an age rating into the component's notation: "12" becomes FSK-12, "6" and "06" both
// become FSK-06, and the four fixed German labels pass unchanged. Only a text that matches none of
// these depends on the search language: DE gives an empty text, EN keeps the text as received, and
// another language keeps the value already in the record, passed as current.
QString fskRule(const QString &text, const QString &globalLanguage, const QString &current)
{
    for (const char *kept : {"Infoprogramm", "JK/SPIO", "Keine Jugendfreigabe", "Ungeprueft"}) {
        if (text.compare(QString::fromLatin1(kept), Qt::CaseInsensitive) == 0)
            return text;
    }
    if (text == QStringLiteral("6") || text == QStringLiteral("06"))
        return QStringLiteral("FSK-06");
    for (const char *age : {"12", "16", "18"}) {
        if (text == QString::fromLatin1(age))
            return QStringLiteral("FSK-") + text;
    }
    if (text.compare(QStringLiteral("o. A."), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ohne");
    if (Brenvik::isGerman(globalLanguage))
        return QString();
    if (globalLanguage.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0)
        return text;
    return current;
}

// A number gets a prefix, so "2" becomes RC-2. The letters A, B and C get a numbered suffix and
// keep their case, so "b" becomes "b/2". Other texts, such as a finished "A/1", pass unchanged.
QString regionRule(const QString &text)
{
    if (isNumber(text))
        return QStringLiteral("RC-") + text;
    if (text.compare(QStringLiteral("A"), Qt::CaseInsensitive) == 0)
        return text + QStringLiteral("/1");
    if (text.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0)
        return text + QStringLiteral("/2");
    if (text.compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0)
        return text + QStringLiteral("/3");
    return text;
}

// With a null err the failure is only logged; otherwise the caller receives the number and the
// same extended description as the log. A later error overwrites an earlier one in err.
void logRead(const ReadError &e, const QString &procedure, ErrPair *err)
{
    const QString description = Krondel::errorText(e.description, QStringLiteral("frmSearch"),
                                                   QStringLiteral("Function"), procedure);
    if (err) {
        err->lngErrNo = e.number;
        err->strErrDescr = description;
    }
    Krondel::logError(e.number, description, 0, Brenvik::Product);
}

bool GetMiniCover(const QString &link, const BrenvikReader::MovieContext &context,
                  QString &miniCoverPath)
{
    // The old picture goes first, even if the link is empty or the fetch fails afterwards, so
    // lastMiniCoverFile cannot name the previous film's cover after this call.
    if (!g_lastMiniCover.isEmpty()) {
        QFile::remove(g_lastMiniCover);
        g_lastMiniCover.clear();
    }
    // A film without a cover is no failure: the result is true and miniCoverPath stays as the
    // caller set it.
    if (link.isEmpty())
        return true;
    QByteArray bytes;
    QString why;
    try {
        // The first test catches an unset fetcher. Calling an empty std::function would throw
        // bad_function_call, which the handler below does not catch.
        if (!context.fetchCover || !context.fetchCover(link, context.offlineAnswer, bytes, why))
            throw ReadError{ErrInvalidCall,
                            why.isEmpty() ? QStringLiteral("Download failed") : why};
        QTemporaryFile file(AppFolders::tempFolder() +
                            QStringLiteral("/tmpMiniCover_Brenvik_XXXXXX.jpg"));
        // The file has to outlive this object, so Qt must not delete it. From here on the code
        // removes it itself: in the block below on failure, otherwise at the next call.
        file.setAutoRemove(false);
        // A write can take fewer bytes than given, and buffered data can still fail at the flush,
        // so all three steps must succeed before the path is published.
        if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
            // The name is empty if no file was created. Closing comes before the removal because
            // Windows refuses to delete a file that is still open.
            const QString name = file.fileName();
            file.close();
            if (!name.isEmpty())
                QFile::remove(name);
            throw ReadError{75, QStringLiteral("Path/File access error")};
        }
        file.close();
        g_lastMiniCover = file.fileName();
        Services::events().processEvents();
        miniCoverPath = g_lastMiniCover;
        return true;
    } catch (const ReadError &e) {
        logRead(e, QStringLiteral("GetMiniCover"), nullptr);
        return false;
    }
}

} // namespace

namespace BrenvikReader {

bool textToBool(const QString &input, bool &value)
{
    const QString text = input.trimmed();
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
        text.compare(QStringLiteral("wahr"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 ||
        text.compare(QStringLiteral("falsch"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    // Numbers are tried after the words: "-1" gives true, and "0.4" is rounded to 0 and gives
    // false. If this fails too, value stays untouched.
    qint64 number = 0;
    if (toWhole(text, number)) {
        value = number != 0;
        return true;
    }
    return false;
}

bool ParseSearch(const QString &answer, const QString &workingLanguage, const QString &medium,
                 QList<SearchRow> &rows, ErrPair &err, int *filmCount)
{
    QDomDocument doc;
    // This case and the one without results show a message and leave err untouched; the catch at
    // the end does the reverse.
    if (!loadAnswer(answer, doc)) {
        showMessage(24,
                    QStringLiteral("Es ist ein Fehler beim Laden der Suchergebnisse aufgetreten."),
                    MessageService::Icon::Critical);
        return false;
    }
    const bool german = Brenvik::isGerman(workingLanguage);
    const bool allMedia = medium.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0;
    try {
        const QDomElement root = doc.documentElement();
        if (root.tagName() != QStringLiteral("Brenvik"))
            throw ReadError{ErrObjectMissing, QStringLiteral("Object variable not set (Brenvik)")};
        // Counting has its own pass before a row is read, so filmCount is already set when a film
        // below throws.
        int count = 0;
        for (QDomElement film = root.firstChildElement(); !film.isNull();
             film = film.nextSiblingElement())
            ++count;
        if (filmCount)
            *filmCount = count;
        // The list is not cleared here, and the limit applies to its whole size: with 10 rows
        // already present, at most 40 are added.
        for (QDomElement film = root.firstChildElement();
             !film.isNull() && rows.size() < MaxSearchRows; film = film.nextSiblingElement()) {
            // Pending events are handled once per film, so other handlers can run while rows is
            // only partly filled.
            Services::events().processEvents();
            SearchRow row;
            // Both branches give the tag the same two-part form. The second reads no Multibox
            // element and appends a fixed False, as in "123|False".
            if (german)
                row.optionTag = required(film, QStringLiteral("UID")).text() + QLatin1Char('|') +
                                required(film, QStringLiteral("Multibox")).text();
            else
                row.optionTag =
                    required(film, QStringLiteral("Uid")).text() + QStringLiteral("|False");
            const QString title =
                required(film, german ? QStringLiteral("Titel") : QStringLiteral("Title")).text();
            // The media type is read even if the title does not show it, so a film with an
            // unreadable Mediatype ends the reading for each choice of medium.
            const qint32 mediaType =
                mediaTypeOf(required(film, QStringLiteral("Mediatype")).text());
            QString shown = title;
            if (allMedia)
                shown += QStringLiteral(" [") +
                         modGlobalFunctions::GetMediumFromMediatype(mediaType) + QLatin1Char(']');
            row.titleToolTip = shown;
            // Qt can take a single "&" in a caption as a shortcut mark, so "A & B" becomes "A &&
            // B" here, while the tool tip keeps the plain form. The temporary copy is needed
            // because replace works in place.
            row.titleCaption = QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&"));
            row.titleTag = required(film, QStringLiteral("Link")).text();
            row.fsk =
                required(film, german ? QStringLiteral("FSK") : QStringLiteral("Rating")).text();
            row.laufzeit =
                required(film, german ? QStringLiteral("Laufzeit") : QStringLiteral("Runtime"))
                    .text() +
                QStringLiteral(" Min.");
            row.genre = required(film, QStringLiteral("Genre")).text();
            // A missing element throws before this point, so the list receives complete rows only.
            rows.append(row);
        }
        if (count == 0) {
            showMessage(23, QStringLiteral("Es wurden keine Ergebnisse gefunden."),
                        MessageService::Icon::Information);
            return false;
        }
        return true;
    } catch (const ReadError &e) {
        logRead(e, QStringLiteral("ParseSearch"), &err);
        return false;
    }
}

void ClearMovieData(udtBrenvik_Data &data)
{
    data = udtBrenvik_Data();
}

bool ParseMovie(const QString &answer, const MovieContext &context, udtBrenvik_Data &data,
                ErrPair &err)
{
    // Clearing comes before parsing, so a refused answer leaves an empty record and not the
    // previous film.
    ClearMovieData(data);
    QDomDocument doc;
    if (!loadAnswer(answer, doc))
        return false;
    const bool german = Brenvik::isGerman(context.workingLanguage);
    const bool english =
        context.workingLanguage.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0;
    const QDomElement root = doc.documentElement();
    // A working language that is neither DE nor EN also needs the movie root. Its plain fields are
    // then read, but its lists stay empty and the English values at the end are not set.
    if (root.tagName() != (german ? QStringLiteral("Brenvik") : QStringLiteral("movie"))) {
        logRead({ErrObjectMissing, QStringLiteral("Object variable not set (document element)")},
                QStringLiteral("ParseMovie"), &err);
        return false;
    }
    // The first element of an exact name anywhere below the root.
    const auto firstNamed = [&root](const QString &name) {
        // If nothing matches, at(0) gives a null node and this a null element, whose own searches
        // find nothing. A missing container thus leads to an empty list.
        return root.elementsByTagName(name).at(0).toElement();
    };
    // A list field: the German text split, or the English entries below
    // listName/entryName; the other shape is an error of that list alone.
    const auto readList = [&](QStringList &target, const QDomElement &element, bool englishShape,
                              const QDomElement &entriesParent, const QString &entryName,
                              QStringList *languages) {
        try {
            // The reset makes a repeated element replace the list instead of extending it.
            target = QStringList{QString()};
            if (languages)
                *languages = QStringList{QString()};
            // englishShape describes the layout that goes with the element's name; german and
            // english describe the answer. If the two disagree, as with Bildformate in an English
            // answer, the list gets a mismatch error. With neither language it keeps its one empty
            // entry and no error arises.
            if (german && !englishShape)
                listFromText(target, element.text());
            else if (english && englishShape)
                listFromNodes(target, entriesParent.elementsByTagName(entryName), languages);
            else if (german || english)
                throw ReadError{ErrTypeMismatch, QStringLiteral("Type mismatch (list ") +
                                                     element.tagName() + QLatin1Char(')')};
        } catch (const ReadError &e) {
            // Passing no err keeps a broken list out of the caller's error pair, and the loop goes
            // on with the next element.
            logRead(e, QStringLiteral("GetArrayData"), nullptr);
        }
    };
    // A value that does not convert leaves its own field only.
    const auto fieldError = [&err](const QString &what) {
        // ParseMovie still returns true after this, so only err and the log tell that a field was
        // left out. With several such fields err holds the last one.
        logRead({ErrTypeMismatch, QStringLiteral("Type mismatch (") + what + QLatin1Char(')')},
                QStringLiteral("ParseMovie"), &err);
    };

    // A film has one preview cover and one list of extras: an answer that
    // repeats their elements gets them read once, not once per repeat.
    bool coverTried = false;
    bool extrasRead = false;
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        // Lower case lets German and English spellings share one chain of tests. If a plain text
        // element is repeated, the last one wins.
        const QString name = child.tagName().toLower();
        const QString text = child.text();
        if (name == u"filmtitel" || name == u"title") {
            data.strFilmtitel = text;
        } else if (name == u"originaltitel" || name == u"originaltitle") {
            data.strOriginaltitel = text;
        } else if (name == u"fsk") {
            data.strFSK = fskRule(text, context.globalLanguage, data.strFSK);
        } else if (name == u"rating") {
            data.strFSK = text;
        } else if (name == u"laufzeit" || name == u"runtime") {
            // An empty text sets 0, a text that is no number is passed over without a log entry,
            // and a number outside the qint16 range is logged. "95" is stored, while "40000"
            // leaves the field as it was.
            qint64 minutes = 0;
            if (text.isEmpty())
                data.intLaufzeit = 0;
            else if (!isNumber(text))
                continue;
            else if (toWhole(text, minutes) && minutes >= std::numeric_limits<qint16>::min() &&
                     minutes <= std::numeric_limits<qint16>::max())
                data.intLaufzeit = static_cast<qint16>(minutes);
            else
                fieldError(child.tagName());
        } else if (name == u"genre") {
            data.strGenre = text;
        } else if (name == u"filminhalt" || name == u"synopsis") {
            data.strFilminhalt =
                BrenvikText::ReplaceStrangeCharacters(text, context.workingLanguage);
        } else if (name == u"extras") {
            if (german) {
                data.strExtras =
                    BrenvikText::ReplaceStrangeCharacters(text, context.workingLanguage)
                        .replace(QStringLiteral(" , "), QStringLiteral("\r\n"),
                                 Qt::CaseInsensitive);
            } else if (english && !extrasRead) {
                extrasRead = true;
                QStringList extras{QString()};
                const QDomElement list = firstNamed(QStringLiteral("Extras"));
                readList(extras, list, true, list, QStringLiteral("Extra"), nullptr);
                // The entries are joined with the separator German answers use, so both languages
                // get their line ends from the same replacement. It has to follow
                // ReplaceStrangeCharacters, which turns CR LF in English text into a blank and
                // would undo it.
                data.strExtras = BrenvikText::ReplaceStrangeCharacters(
                                     extras.join(QStringLiteral(" , ")), context.workingLanguage)
                                     .replace(QStringLiteral(" , "), QStringLiteral("\r\n"),
                                              Qt::CaseInsensitive);
            }
        } else if (name == u"studio") {
            data.strStudio = text;
        } else if (name == u"cdanzahl" || name == u"cdcount") {
            // Follows the same three cases as the running time, with the limits of quint8: "2" is
            // stored, "300" is logged.
            qint64 count = 0;
            if (text.isEmpty())
                data.bytCDAnzahl = 0;
            else if (!isNumber(text))
                continue;
            else if (toWhole(text, count) && count >= 0 && count <= 255)
                data.bytCDAnzahl = static_cast<quint8>(count);
            else
                fieldError(child.tagName());
        } else if (name == u"dvdtyp") {
            data.strDVDTyp = text;
        } else if (name == u"regionalcode") {
            data.strRCCode = regionRule(text);
        } else if (name == u"eancode" || name == u"upc") {
            data.strEANCode = text;
        } else if (name == u"vödatum" || name == u"releasedate") {
            // An offline date is read with the system's pattern whatever the language, so this
            // test has to come before the language tests.
            if (context.offlineAnswer) {
                if (!text.isEmpty())
                    data.strVÖDatum = BrenvikText::reformatLocaleDate(text);
            } else if (german) {
                data.strVÖDatum = BrenvikText::GetLocaleDateFromGerman(text);
            } else if (english) {
                data.strVÖDatum = BrenvikText::GetLocaleDateFromUS(text);
            }
        } else if (name == u"indiziert") {
            bool flag = false;
            if (textToBool(text, flag))
                data.blnIndiziert = flag;
            else
                fieldError(child.tagName());
        } else if (name == u"verpackung" || name == u"packaging") {
            data.strVerpackung = text;
        } else if (name == u"infolink" || name == u"detailsurl") {
            data.strInfoLink = text;
        } else if (name == u"mediatype") {
            // Caught here so that one bad value does not end the loop; in ParseSearch the same
            // exception ends the reading. A number without its own medium becomes "DVD".
            try {
                data.strMedium = modGlobalFunctions::GetMediumFromMediatype(mediaTypeOf(text));
            } catch (const ReadError &) {
                fieldError(child.tagName());
            }
        } else if (name == u"herstellungsjahr" || name == u"productionyear") {
            if (isNumber(text))
                data.strHerstellungsjahr = text;
        } else if (name == u"coverlink" && !coverTried) {
            // Set before the fetch, so a failed download is not tried again for a second coverlink
            // element and its message appears at most once per answer.
            coverTried = true;
            QString path;
            if (GetMiniCover(text, context, path))
                data.strMiniCoverPath = path;
            else
                showMessage(
                    30,
                    QStringLiteral("Es ist ein Fehler beim Laden des Vorschaucovers aufgetreten."),
                    MessageService::Icon::Critical);
        } else if (name == u"darsteller") {
            // The German lists use the whole text of the element, so parent and entry name stay
            // empty here and in the calls that follow this form.
            readList(data.a1_strSchauspieler, child, false, {}, {}, nullptr);
        } else if (name == u"regie") {
            readList(data.a1_strRegiesseure, child, false, {}, {}, nullptr);
        } else if (name == u"herstellungsland") {
            readList(data.a1_strHerstellungsland, child, false, {}, {}, nullptr);
        } else if (name == u"bildformate") {
            readList(data.a1_strBildformate, child, false, {}, {}, nullptr);
        } else if (name == u"tonformate") {
            readList(data.a1_strTonformate, child, false, {}, {}, nullptr);
        } else if (name == u"sprachen") {
            readList(data.a1_strSprachen, child, false, {}, {}, nullptr);
        } else if (name == u"untertitel") {
            readList(data.a1_strUntertitel, child, false, {}, {}, nullptr);
        } else if (name == u"videoformats") {
            const QDomElement list = firstNamed(QStringLiteral("VideoFormats"));
            readList(data.a1_strBildformate, child, true, list, QStringLiteral("VideoFormat"),
                     nullptr);
        } else if (name == u"audioformats") {
            // One pass fills two lists: "English DTS" puts DTS into the sound formats and English
            // into the languages.
            const QDomElement list = firstNamed(QStringLiteral("AudioFormats"));
            readList(data.a1_strTonformate, child, true, list, QStringLiteral("AudioFormat"),
                     &data.a1_strSprachen);
        } else if (name == u"subtitles") {
            const QDomElement list = firstNamed(QStringLiteral("Subtitles"));
            readList(data.a1_strUntertitel, child, true, list, QStringLiteral("Subtitle"), nullptr);
        } else if (name == u"persons") {
            const QDomElement persons = firstNamed(QStringLiteral("Persons"));
            const QDomElement actors = persons.firstChildElement(QStringLiteral("Actors"));
            const QDomElement directors = persons.firstChildElement(QStringLiteral("Directors"));
            // If one of the two groups is missing from an English answer, the error is recorded
            // once and the other group is still read. For other languages both calls below run, so
            // a German answer logs a mismatch for each list.
            if (english && (actors.isNull() || directors.isNull()))
                fieldError(QStringLiteral("Persons"));
            if (!actors.isNull() || !english)
                readList(data.a1_strSchauspieler, child, true, actors, QStringLiteral("Actor"),
                         nullptr);
            if (!directors.isNull() || !english)
                readList(data.a1_strRegiesseure, child, true, directors, QStringLiteral("Director"),
                         nullptr);
        }
    }
    // For English answers type and region code follow from the medium and replace what dvdtyp or
    // regionalcode set above. This must come after the loop, when strMedium is final. Without a
    // mediatype element strMedium is empty, counts as DVD and gives DVD-9 with RC-1.
    if (english) {
        switch (modGlobalFunctions::GetMediaTypeFromMedium(data.strMedium)) {
        case mintHDDVD:
            data.strDVDTyp = QStringLiteral("HD-DVD");
            data.strRCCode = QStringLiteral("RC-0");
            break;
        case mintBLURAY:
            data.strDVDTyp = QStringLiteral("BLU-RAY");
            data.strRCCode = QStringLiteral("A/1");
            break;
        case mintWMVHD:
            data.strDVDTyp = QStringLiteral("WMV-HD");
            data.strRCCode = QStringLiteral("RC-1");
            break;
        default:
            data.strDVDTyp = QStringLiteral("DVD-9");
            data.strRCCode = QStringLiteral("RC-1");
            break;
        }
    }
    return true;
}

QString lastMiniCoverFile()
{
    return g_lastMiniCover;
}

} // namespace BrenvikReader
