/*
 * Shows a dialog that collects a problem description, joins it with a component analysis and the
 * newest log entries, and posts them as one multipart request. Sending runs in a fixed order: the
 * input is checked, the analysis file is rebuilt, the answers are saved as XML, the log is cut to
 * a bounded excerpt in a reader thread, and the body is posted, with a retry on offer when there
 * is no connection. The steps share the send button's state and the files in the log folder; a
 * successful post deletes those files, a failed one leaves them for the next attempt.
 */
#include "online/frmbugreport.h"

#include "common/boundedtext.h"
#include "common/utilities.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "coverexchange/ctlmirelle.h"
#include "db/dbconnection.h"
#include "localisation/storages/cp1252.h"
#include "online/componentanalysis.h"
#include "platform/appfolders.h"
#include "platform/screenfit.h"
#include "platform/services.h"
#include "platform/writefailure.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "shared/httpclient.h"
#include "shared/modtessaly.h"
#include "shared/serviceaddress.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIODevice>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Icon = MessageService::Icon;

namespace {

const QString Module = QStringLiteral("frmBugReport");
const QString BugReportFile = QStringLiteral("BugReport.xml");
const QString AnalyserFile = QStringLiteral("AnalyserFile.log");
const QString LogFile = QStringLiteral("LogFile.xml");
// Counted in UTF-16 units, as QString::size() does, so a character outside the basic plane takes
// two.
const int MaxDescription = 1000;

// Kept in a function so that it is constructed at its first use. The step runs in the reader
// thread before the log is opened; an empty one is skipped.
std::function<void()> &logReadStep()
{
    static std::function<void()> step;
    return step;
}

QString logPath(const QString &name)
{
    return AppFolders::logFolder() + QLatin1Char('/') + name;
}

// Surrogates, U+FFFE, U+FFFF and the controls below 0x20 other than tab, line feed and carriage
// return fail; a single one of them in the output would make the whole document unreadable for an
// XML parser.
bool validXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Element text in ISO-8859-1: markup characters escaped, everything beyond
// the code page as a character reference, characters XML forbids dropped.
QByteArray xmlText(const QString &value)
{
    QByteArray out;
    // Walked by code point, so a surrogate pair becomes one reference, not two invalid ones.
    for (const char32_t c : value.toUcs4()) {
        if (!validXmlChar(c))
            continue;
        // U+0080 to U+009F take the reference path though they would fit a byte. "é" goes out as
        // the byte 0xE9, "€" (U+20AC) as a reference to 8364. Quotes stay as they are, so the
        // result suits element text but no attribute.
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            out += char(c);
        else
            out += "&#" + QByteArray::number(quint32(c)) + ';';
    }
    return out;
}

// A comment cannot hold "--", end in "-" or use references.
QByteArray xmlComment(const QString &value)
{
    QByteArray out;
    for (const char32_t c : value.toUcs4()) {
        if (!validXmlChar(c))
            continue;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            out += char(c);
        else
            out += '?';
    }
    // One pass is not enough for an odd run: "---" becomes "- --" first and "- - -" in the second
    // pass.
    while (out.contains("--"))
        out.replace("--", "- -");
    if (out.endsWith('-'))
        out += ' ';
    return out;
}

QByteArray singleByte(const QString &text)
{
    QByteArray bytes;
    // Encoded one character at a time, so that a failure costs that character only and the rest of
    // the text survives.
    for (const QChar c : text) {
        QByteArray one;
        if (!Cp1252::encode(QString(c), one))
            one = QByteArrayLiteral("?");
        bytes += one;
    }
    return bytes;
}

// What of one value of a log entry the report carries: the log's own cut.
constexpr qsizetype MaxLogValueChars = 64 * 1024;

// An element name of the log as ASCII; empty for one the report does not
// carry.
QByteArray asciiName(QStringView name)
{
    // A name with any character beyond ASCII gives the empty result as a whole; logExcerpt takes
    // that as the sign to drop the value or the entry.
    QByteArray out;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            return QByteArray();
        out += char(c.unicode());
    }
    return out;
}

// What of the log's start is read for its declaration and its root's start
// tag; the log writes both within its first lines.
constexpr qint64 LogHeadBytes = 4096;
// The pieces in which the reader is given the log's end: a reader that
// starts again after bytes it could not read is given little at a time.
constexpr qsizetype ReadPieceBytes = 1024;

// Where the written bytes of a file end: a file that a crash or a copy left
// longer than what was written into it ends in a hole, which reads as
// zeros. The last byte of data is found by halving (the next data from a
// place on); a device that is no file, or a file system that does not
// tell, ends at its size.
qint64 writtenEnd(QIODevice &log)
{
    const qint64 size = log.size();
    // A device without a descriptor, such as a memory buffer, has no holes to look for. The probes
    // below move the descriptor's offset, so the caller has to seek before it reads.
    auto *file = qobject_cast<QFileDevice *>(&log);
    const int fd = file ? file->handle() : -1;
    if (fd < 0 || size <= 0)
        return size;
    // SEEK_DATA finds the next data at or after a place and fails when only a hole follows; that
    // makes the answer true up to the last data and false from there on, which the halving relies
    // on.
    const auto dataFrom = [fd](qint64 at) { return ::lseek(fd, off_t(at), SEEK_DATA) >= 0; };
    if (dataFrom(size - 1))
        return size;
    // ENXIO at offset 0 means that the file is one hole, so nothing was written; another error
    // means that the file system cannot tell.
    if (!dataFrom(0))
        return errno == ENXIO ? 0 : size;
    // Data from lo on, none from hi on.
    qint64 lo = 0, hi = size - 1;
    // With size 10 and data in bytes 0 to 3, hi goes from 9 to 4, lo to 2 and then 3, and 4 is
    // returned. File systems may report whole blocks, so zeros can remain before that end;
    // logExcerpt cuts them off.
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (dataFrom(mid) ? lo : hi) = mid;
    }
    return hi;
}

// Whether a line of the log starts at i: the start of the text or just
// after a line break.
bool lineStartsAt(const QByteArray &bytes, qsizetype i)
{
    return i == 0 || bytes.at(i - 1) == '\n';
}

// The first entry that starts at or after from: a line that holds nothing
// but a start tag without attributes ("<Err00012>"); -1 when there is none.
// A line of values starts with a tag too, but goes on after it.
qsizetype entryStart(const QByteArray &bytes, qsizetype from)
{
    for (qsizetype i = bytes.indexOf('<', from); i >= 0; i = bytes.indexOf('<', i + 1)) {
        if (!lineStartsAt(bytes, i))
            continue;
        qsizetype j = i + 1;
        if (j >= bytes.size() || !(std::isalpha(uchar(bytes.at(j))) || bytes.at(j) == '_'))
            continue;
        while (j < bytes.size() && (std::isalnum(uchar(bytes.at(j))) || bytes.at(j) == '_' ||
                                    bytes.at(j) == '-' || bytes.at(j) == '.'))
            ++j;
        if (j >= bytes.size() || bytes.at(j) != '>')
            continue;
        ++j;
        if (j < bytes.size() && bytes.at(j) == '\r')
            ++j;
        // The tag must be the last thing on its line: it passes with either line ending or at the
        // end of the bytes, while a tag with a value behind it is passed over.
        if (j >= bytes.size() || bytes.at(j) == '\n')
            return i;
    }
    return -1;
}

} // namespace

QByteArray frmBugReport::logExcerpt(QIODevice &log, qint64 maxBytes)
{
    // Only the log's end is read, as many bytes as the report carries,
    // whatever markup they hold: a log of any size costs no more than that,
    // in memory and in time. Its entries are read one by one, each value
    // cut at the log's own limit; the newest ones that fit in maxBytes are
    // kept. What the reader cannot read (bytes that are no XML, a log cut
    // short) ends an entry; the next one that starts after it is read on.
    const qint64 end = writtenEnd(log);
    // The declaration (the log's encoding) and the root's start tag come
    // before the entries read.
    QByteArray prolog;
    qint64 rootEnd = 0;
    if (log.seek(0)) {
        const QByteArray head = log.read(qMin(end, LogHeadBytes));
        QXmlStreamReader first(head);
        // Only the head is parsed, so the premature end that the reader would report later does
        // not matter: the loop stops at the first start tag.
        while (!first.atEnd() && !first.hasError()) {
            if (first.readNext() == QXmlStreamReader::StartElement) {
                rootEnd = first.characterOffset();
                prolog = head.left(rootEnd);
                break;
            }
        }
    }
    // Without a readable head the whole log counts as content: a plain declaration and root take
    // its place, and reading starts at the first line that looks like an entry. rootEnd stays 0,
    // which marks this case further down.
    if (prolog.isEmpty()) {
        rootEnd = 0;
        prolog = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<LOG>";
    }
    // With a log of 10000 bytes, a head of 60 and a maxBytes of 4000, reading starts at 6000; with
    // 20000 allowed it starts at 60, right behind the root's start tag.
    const qint64 from = qMax(rootEnd, end - maxBytes);
    QByteArray tail;
    if (from < end && log.seek(from))
        tail = log.read(end - from);
    // The zeros of the last block before a hole are no part of the log.
    while (!tail.isEmpty() && tail.back() == '\0')
        tail.chop(1);
    // Unless it follows the root's start tag, the end read may begin in the
    // middle of an entry: reading starts with the first whole one.
    qsizetype at = from == rootEnd && rootEnd > 0 ? 0 : entryStart(tail, 0);

    std::deque<QByteArray> entries;
    // kept counts the bytes of the entries held, left the entries dropped for space.
    qint64 kept = 0;
    qint64 left = 0;
    QString firstError;
    qint64 firstErrorAt = -1;
    bool rootEnded = false;
    // Each round gives a fresh reader the prolog and the tail from at on. A round ends at the
    // root's end tag, or at an error, after which the next entry gets a round of its own; at grows
    // each time, so the loop ends.
    while (at >= 0 && at < tail.size() && !rootEnded) {
        QXmlStreamReader xml;
        xml.addData(prolog);
        qsizetype fed = at;
        // The root's start tag comes with the prolog.
        int depth = 0;
        QByteArray entry;
        QByteArray entryName;
        QByteArray valueName;
        QString value;
        bool valueCut = false;
        while (!rootEnded) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                // Running out of data is an error the reader can go on from once addData supplies
                // more; with the tail used up, or with another error, this round is over.
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                    fed < tail.size()) {
                    const qsizetype piece = qMin<qsizetype>(ReadPieceBytes, tail.size() - fed);
                    xml.addData(QByteArray(tail.constData() + fed, piece));
                    fed += piece;
                    continue;
                }
                break;
            }
            switch (token) {
            case QXmlStreamReader::StartElement:
                ++depth;
                // Depth 1 is the root from the prolog, 2 an entry and 3 one of its values.
                if (depth == 2) {
                    entryName = asciiName(xml.name());
                    entry = "<" + entryName + ">\r\n";
                } else if (depth == 3) {
                    valueName = asciiName(xml.name());
                    value.clear();
                    valueCut = false;
                }
                break;
            case QXmlStreamReader::Characters:
                // Text nested deeper than a value is added to that value without its tags. Once
                // cut, a value ignores further text, so its memory stays bounded however long the
                // element goes on.
                if (depth >= 3 && !valueCut) {
                    const QStringView text = xml.text();
                    if (value.size() + text.size() > MaxLogValueChars) {
                        value += text.left(MaxLogValueChars - value.size());
                        valueCut = true;
                    } else {
                        value += text;
                    }
                }
                break;
            case QXmlStreamReader::EndElement:
                // Values are escaped again, since the reader has resolved the log's references,
                // and a value or entry whose name was not ASCII is dropped here.
                if (depth == 3 && !valueName.isEmpty()) {
                    entry += "<" + valueName + ">" + xmlText(value) + (valueCut ? "[...]" : "") +
                             "</" + valueName + ">";
                    value.clear();
                } else if (depth == 2 && !entryName.isEmpty()) {
                    entry += "\r\n</" + entryName + ">\r\n";
                    kept += entry.size();
                    entries.push_back(std::move(entry));
                    entry.clear();
                    // The oldest entries go first. An entry larger than maxBytes pushes out all
                    // others and then itself, which leaves the list empty until the next one.
                    while (kept > maxBytes && !entries.empty()) {
                        kept -= entries.front().size();
                        entries.pop_front();
                        ++left;
                    }
                } else if (depth == 1) {
                    rootEnded = true;
                }
                --depth;
                break;
            default:
                break;
            }
        }
        // A closed root is the regular end and leaves no error note; other exits go on below.
        if (rootEnded)
            break;
        // Where the reader stopped, in the bytes read; the entry it was in
        // is lost, the next one is read on.
        const qint64 stopped =
            qBound<qint64>(at, at + xml.characterOffset() - prolog.size(), tail.size());
        // Only the first error is reported, with its place in the log: from is added because
        // stopped counts from the start of the tail.
        if (firstError.isEmpty()) {
            firstError = xml.errorString();
            firstErrorAt = from + stopped;
        }
        // Going on from at least at + 1 keeps the same entry from being found again when the
        // reader stopped at its very start.
        at = entryStart(tail, qMax<qsizetype>(at + 1, stopped));
    }
    QByteArray out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
    if (from > rootEnd || left > 0)
        out += "<!-- older entries left out: the report carries at most the last " +
               QByteArray::number(end - from) + " of the log's " + QByteArray::number(end) +
               " bytes -->\r\n";
    if (!firstError.isEmpty())
        out += "<!-- " + xmlComment(firstError) + " (byte " + QByteArray::number(firstErrorAt) +
               ") -->\r\n";
    // The root is written anew and closed in any case, so the excerpt is a complete document even
    // when the log is cut short.
    out += "<LOG>\r\n";
    for (const QByteArray &e : entries)
        out += e;
    out += "</LOG>\r\n";
    return out;
}

frmBugReport::frmBugReport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBugReport"));
    setWindowTitle(QStringLiteral("BugReport"));
    m_http = new HttpClient(nullptr, this);

    auto *main = new QVBoxLayout(this);
    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));
    ctlOrvane->setFormTitle(QStringLiteral("BugReport"));
    ctlOrvane->setFormDescription(QStringLiteral("Mit diesem Formular können Probleme und Fehler "
                                                 "in Tavlin an den Hersteller gesendet werden. "
                                                 "Hierfür werden Ihre Logfiles übertragen, welche "
                                                 "eine detaillierte Fehlersuche ermöglichen."));
    main->addWidget(ctlOrvane);

    QFont bold = font();
    bold.setBold(true);
    // Set explicitly, so the bold frames do not pass their weight on.
    QFont normal = font();
    normal.setBold(false);
    fraInfo = new QGroupBox(QStringLiteral("Informationen:"), this);
    fraInfo->setObjectName(QStringLiteral("fraInfo"));
    fraInfo->setFont(bold);
    auto *infoLayout = new QVBoxLayout(fraInfo);
    lblInfo = new QLabel(fraInfo);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setFont(normal);
    lblInfo->setWordWrap(true);
    lblInfo->setText(QStringLiteral("Vielen Dank, dass Sie zu einer fehlerfreien Software "
                                    "beitragen wollen!\\nBitte beschreiben Sie "
                                    "den Fehler und das Vorgehen, das zu ihm führte, so genau wie "
                                    "möglich.\\nMit dem BugReport werden "
                                    "Ihre Logdateien und eine Analyse der Komponenten von Tavlin "
                                    "übertragen.\\nNach dem Senden wird "
                                    "Tavlin beendet."));
    infoLayout->addWidget(lblInfo);
    main->addWidget(fraInfo);

    fraFehlerDetails = new QGroupBox(QStringLiteral("Details zum Fehler/Problem:"), this);
    fraFehlerDetails->setObjectName(QStringLiteral("fraFehlerDetails"));
    fraFehlerDetails->setFont(bold);
    auto *details = new QGridLayout(fraFehlerDetails);
    fraAuftretendeStelle = new QGroupBox(QStringLiteral("Auftretende Stelle:"), fraFehlerDetails);
    fraAuftretendeStelle->setObjectName(QStringLiteral("fraAuftretendeStelle"));
    fraAuftretendeStelle->setFont(normal);
    auto *places = new QHBoxLayout(fraAuftretendeStelle);
    // The buttons share one parent, which makes them exclusive: checking one unchecks the others,
    // so at most one place is set.
    const auto option = [this, places](QRadioButton *&button, const char *name, const char *text) {
        button = new QRadioButton(QString::fromUtf8(text), fraAuftretendeStelle);
        button->setObjectName(QString::fromLatin1(name));
        places->addWidget(button);
    };
    option(optAudio, "optAudio", "Audio");
    option(optVideo, "optVideo", "Video");
    option(optCover, "optCover", "Cover");
    option(optDVDArchiv, "optDVDArchiv", "DVD-Archiv");
    option(optAndere, "optAndere", "Andere");
    places->addStretch(1);
    details->addWidget(fraAuftretendeStelle, 0, 0, 1, 2);

    const auto textBox = [this, normal](QGroupBox *&frame, QPlainTextEdit *&box,
                                        const char *frameName, const char *frameText,
                                        const char *boxName, const char *tip) {
        frame = new QGroupBox(QString::fromUtf8(frameText), fraFehlerDetails);
        frame->setObjectName(QString::fromLatin1(frameName));
        frame->setFont(normal);
        auto *l = new QVBoxLayout(frame);
        box = new QPlainTextEdit(frame);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setToolTip(QString::fromUtf8(tip));
        box->setTabChangesFocus(true);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QPlainTextEdit *edit = box;
        // The box has no length limit of its own, so the text is cut after the change. Signals are
        // blocked because setPlainText would call this handler again; it also moves the cursor to
        // the start, hence the move to the end.
        connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
            if (edit->toPlainText().size() > MaxDescription) {
                QSignalBlocker block(edit);
                edit->setPlainText(edit->toPlainText().left(MaxDescription));
                edit->moveCursor(QTextCursor::End);
            }
        });
        l->addWidget(box);
    };
    textBox(fraBeschreibungFehler, txtBeschreibungFehler, "fraBeschreibungFehler",
            "Beschreibung des Fehlers/Problems:", "txtBeschreibungFehler",
            "Ausführliche Beschreibung des Fehlers/Problemes in kurzen Sätzen und Stichworten");
    textBox(fraBeschreibungVorgehen, txtBeschreibungVorgehen, "fraBeschreibungVorgehen",
            "Vorgehen das zum Fehler führte:", "txtBeschreibungVorgehen",
            "Vorgehen, welches zu dem oben genannten Fehler führte");
    details->addWidget(fraBeschreibungFehler, 1, 0, 1, 2);
    details->addWidget(fraBeschreibungVorgehen, 2, 0, 1, 2);

    fraAnzahlDBUser = new QGroupBox(QStringLiteral("Anzahl der DB-User:"), fraFehlerDetails);
    fraAnzahlDBUser->setObjectName(QStringLiteral("fraAnzahlDBUser"));
    fraAnzahlDBUser->setFont(normal);
    auto *users = new QHBoxLayout(fraAnzahlDBUser);
    // The text box and its up-down in one: two digits, from 1.
    txtAnzahlDBUser = new QSpinBox(fraAnzahlDBUser);
    txtAnzahlDBUser->setObjectName(QStringLiteral("txtAnzahlDBUser"));
    txtAnzahlDBUser->setRange(1, 99);
    txtAnzahlDBUser->setValue(1);
    users->addWidget(txtAnzahlDBUser);
    users->addStretch(1);
    fraSonstiges = new QGroupBox(QStringLiteral("Sonstiges:"), fraFehlerDetails);
    fraSonstiges->setObjectName(QStringLiteral("fraSonstiges"));
    fraSonstiges->setFont(normal);
    auto *other = new QHBoxLayout(fraSonstiges);
    chkFehlerVermehrt = new QCheckBox(QStringLiteral("Fehler vermehrt aufgetreten"), fraSonstiges);
    chkFehlerVermehrt->setObjectName(QStringLiteral("chkFehlerVermehrt"));
    other->addWidget(chkFehlerVermehrt);
    details->addWidget(fraAnzahlDBUser, 3, 0);
    details->addWidget(fraSonstiges, 3, 1);
    auto *mail = new QHBoxLayout;
    lblEMail = new QLabel(QStringLiteral("EMail für Rückfragen:"), fraFehlerDetails);
    lblEMail->setObjectName(QStringLiteral("lblEMail"));
    lblEMail->setFont(normal);
    txtEMail = new QLineEdit(fraFehlerDetails);
    txtEMail->setObjectName(QStringLiteral("txtEMail"));
    BoundedText::limit(txtEMail, 50);
    txtEMail->setFont(normal);
    lblEMail->setBuddy(txtEMail);
    mail->addWidget(lblEMail);
    mail->addWidget(txtEMail, 1);
    details->addLayout(mail, 4, 0, 1, 2);
    main->addWidget(fraFehlerDetails, 1);

    auto *buttons = new QHBoxLayout;
    cmdSenden = new QPushButton(QStringLiteral("&Senden"), this);
    cmdSenden->setObjectName(QStringLiteral("cmdSenden"));
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    // In a dialog a push button is an auto-default one unless told otherwise, and Enter in the
    // mail field could then press it and send the report.
    cmdSenden->setAutoDefault(false);
    cmdAbbrechen->setAutoDefault(false);
    lblWorking = new QLabel(this);
    lblWorking->setObjectName(QStringLiteral("lblWorking"));
    lblWorking->hide();
    buttons->addWidget(lblWorking);
    buttons->addStretch(1);
    buttons->addWidget(cmdSenden);
    buttons->addWidget(cmdAbbrechen);
    main->addLayout(buttons);
    connect(cmdSenden, &QPushButton::clicked, this, [this] { cmdSenden_Click(); });
    // Closing by this button emits finished, which readLog watches for while its thread runs.
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    // Present for its component analysis only.
    ctlMirelle = new ::ctlMirelle(this);

    modTessaly::LoadForm(this);
    FormatLabelLinebrakes(lblInfo);
    // Wide enough for the header's description in either language.
    setMinimumWidth(qMax(Twips::toPixels(8445), 720));
    resize(ScreenFit::firstSize(this, QSize(minimumWidth(), Twips::toPixels(7740))));
}

frmBugReport::~frmBugReport() = default;

void frmBugReport::setLogReadStep(std::function<void()> step)
{
    logReadStep() = std::move(step);
}

// Reads the log in a thread of its own while a local event loop keeps the window painted and
// usable. A false result has two meanings: with error set the read failed, with error empty the
// window was closed meanwhile.
bool frmBugReport::readLog(QByteArray &bytes, QString &error)
{
    error.clear();
    struct Outcome
    {
        QByteArray bytes;
        QString error;
    } outcome;
    const QString path = logPath(LogFile);
    const std::function<void()> step = logReadStep();
    // Path, step and this message are fetched here and copied into the thread; only outcome is
    // shared, and this side reads it only after wait().
    const QString notAFile = GetString(
        23519, QStringLiteral("Das Fehlerprotokoll ist keine gewöhnliche Datei und wird nicht "
                              "gelesen."));
    QThread *reader = QThread::create([&outcome, path, step, notAFile] {
        if (step)
            step();
        // Opened without waiting for a writer, and read only when it is a
        // regular file: a pipe at the log's name would keep the reader, and
        // the window, waiting for ever.
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st = {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            outcome.error = notAFile;
            return;
        }
        QFile in;
        // From a successful open on, the QFile owns the descriptor and closes it; after a failed
        // one it still has to be closed here.
        if (fd < 0 || !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            outcome.error =
                fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : in.errorString();
            if (fd >= 0)
                ::close(fd);
            return;
        }
        outcome.bytes = logExcerpt(in, ReportLogBytes);
    });
    bool closed = false;
    QEventLoop loop;
    // The signal comes from the reader's thread and is queued for this one, so a reader that
    // finishes before exec() starts still ends the loop.
    connect(reader, &QThread::finished, &loop, &QEventLoop::quit);
    // Closing the window does not stop the loop: the thread still writes to outcome, so the
    // function waits for it and only then reports the closing.
    const QMetaObject::Connection closing =
        connect(this, &QDialog::finished, &loop, [&closed] { closed = true; });
    // Without this a second click during the loop would start the sending again. It stays disabled
    // on return; enabling it again is left to the caller.
    cmdSenden->setEnabled(false);
    lblWorking->setText(GetString(23518, QStringLiteral("Das Fehlerprotokoll wird gelesen …")));
    lblWorking->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    reader->start();
    loop.exec();
    reader->wait();
    delete reader;
    disconnect(closing);
    QApplication::restoreOverrideCursor();
    lblWorking->hide();
    if (closed)
        return false;
    if (!outcome.error.isEmpty()) {
        error = outcome.error;
        return false;
    }
    bytes = std::move(outcome.bytes);
    return true;
}

void frmBugReport::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("BugReport.html"), Module, QStringLiteral("Form_KeyUp"),
                          this);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmBugReport::event(QEvent *event)
{
    // Every activation puts the focus back into the description, not just the first showing; the
    // pointer check lets an event pass that comes while the box is not there yet.
    if (event->type() == QEvent::WindowActivate && txtBeschreibungFehler)
        txtBeschreibungFehler->setFocus();
    return QDialog::event(event);
}

QString frmBugReport::ReplaceUmlaute(const QString &text)
{
    // Case is ignored when matching but not kept: "Übung" becomes "uebung". Other letters beyond
    // ASCII, "ß" among them, pass unchanged.
    QString out = text;
    out.replace(QStringLiteral("ö"), QStringLiteral("oe"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("ü"), QStringLiteral("ue"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("ä"), QStringLiteral("ae"), Qt::CaseInsensitive);
    return out;
}

QByteArray frmBugReport::bugReportXml(const Answers &a)
{
    // The name goes in unescaped and must be a valid element name; the value is escaped for the
    // ISO-8859-1 stated in the declaration.
    const auto element = [](const char *name, const QString &value) {
        return QByteArray("<") + name + '>' + xmlText(value) + "</" + name + ">\r\n";
    };
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
    // A comment resolves no references, so the name goes through xmlComment, not xmlText: a
    // character beyond Latin-1 becomes "?".
    xml += "<!-- User: " + xmlComment(a.nickName) + " -->\r\n";
    xml += "<BugReport>\r\n";
    xml += element("AuftretendeStelle", a.auftretendeStelle);
    xml += element("AnzahlDBUser", a.anzahlDBUser);
    xml += element("UserSettingsDBVersion", a.userSettingsDBVersion);
    xml += element("TavlinDBVersion", a.tavlinDBVersion);
    xml += element("DBLngVersion", a.dbLanguage);
    xml += element("TavlinLngVersion", a.localisation);
    xml += element("VermehrtesAuftreten",
                   a.vermehrt ? QStringLiteral("True") : QStringLiteral("False"));
    xml += element("EMail", a.email);
    xml += element("BeschreibungFehler", a.beschreibungFehler);
    xml += element("BeschreibungVorgehen", a.beschreibungVorgehen);
    xml += "</BugReport>\r\n";
    return xml;
}

// Puts the files first and the two text fields after them, and returns the boundary through
// boundaryOut because the request header has to name the same one.
QByteArray frmBugReport::uploadBody(const QList<FilePart> &files, const QString &submittedBy,
                                    const QString &bugText, QByteArray *boundaryOut)
{
    const QByteArray submitted = singleByte(submittedBy);
    const QByteArray text = singleByte(bugText);
    QByteArray boundary = "AaB03x";
    // A boundary found inside a part could end that part early at the receiver, so the contents,
    // paths and texts are searched as the bytes that are sent.
    const auto occurs = [&](const QByteArray &b) {
        if (submitted.contains(b) || text.contains(b))
            return true;
        for (const FilePart &f : files) {
            if (f.bytes.contains(b) || singleByte(f.path).contains(b))
                return true;
        }
        return false;
    };
    // The fixed boundary is tried first; a collision adds 64 random bits in hexadecimal and checks
    // again until nothing matches.
    while (occurs(boundary))
        boundary = "AaB03x" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray body;
    for (const FilePart &f : files) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + f.name.toLatin1() + "\"; filename=\"" +
                singleByte(f.path) + "\"\r\n";
        body += "Content-Transfer-Encoding: binary\r\n";
        body += "Content-Type: application/octet-stream\r\n\r\n";
        // The line break belongs to the boundary line that follows, not to the file, whose bytes
        // go in unchanged.
        body += f.bytes + "\r\n";
    }
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"SubmittedBy\"\r\n\r\n" +
            submitted + "\r\n";
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"BugText\"\r\n\r\n" +
            text + "\r\n";
    // Two hyphens after the boundary close the whole body; without them the receiver would miss
    // its end.
    body += "--" + boundary + "--";
    if (boundaryOut)
        *boundaryOut = boundary;
    return body;
}

// Stops at the first missing answer, shows why and puts the focus on its control. The texts are
// tested for being empty only: a single space or the "-" suggested for the mail passes.
bool frmBugReport::checkInput()
{
    const auto refuse = [this](const QString &text, QWidget *focus) {
        Services::messages().show(text, Icon::Information, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), this);
        focus->setFocus();
        return false;
    };
    if (txtBeschreibungFehler->toPlainText().isEmpty())
        return refuse(
            GetString(42, QStringLiteral("Sie müssen eine kurze, stichwortartige Beschreibung des "
                                         "Fehlers eingeben!")),
            txtBeschreibungFehler);
    if (txtBeschreibungVorgehen->toPlainText().isEmpty())
        return refuse(
            GetString(43, QStringLiteral("Sie müssen eine kurze, stichwortartige Beschreibung des "
                                         "Vorgehens, welches zu dem Fehler führte eingeben!")),
            txtBeschreibungVorgehen);
    if (txtEMail->text().isEmpty())
        return refuse(
            GetString(44,
                      QStringLiteral("Sie müssen eine E-Mail-Adresse angeben, damit wir evt. für "
                                     "weitere Details des Fehlers Rücksprache mit Ihnen halten "
                                     "können.")) +
                QLatin1Char('\n') +
                GetString(
                    45, QStringLiteral("Sollten Sie keine E-Mail-Adresse angeben wollen, so tragen "
                                       "Sie bitte ein \"-\" ein.")),
            txtEMail);
    if (!optAudio->isChecked() && !optVideo->isChecked() && !optCover->isChecked() &&
        !optDVDArchiv->isChecked() && !optAndere->isChecked())
        return refuse(GetString(46, QStringLiteral("Sie müssen eine Fehlerstelle auswählen!")),
                      optAudio);
    return true;
}

void frmBugReport::cmdSenden_Click()
{
    if (!checkInput())
        return;
    // Logs the reason and closes the window; the callers have to return right after it, since the
    // dialog is already rejected.
    const auto fail = [this](qint32 number, const QString &why) {
        Krondel::logError(number, why, Module, QStringLiteral("Sub"),
                          QStringLiteral("cmdSenden_Click"));
        reject();
    };

    Answers answers;
    answers.userSettingsDBVersion = GetDBVersion(1);
    answers.tavlinDBVersion = GetDBVersion(0);
    // The components append to this file, so one left by an earlier attempt would put its old
    // sections into the new report.
    QFile::remove(logPath(AnalyserFile));

    // Every component appends its section; a failing one logs and is left out.
    clsKrondel().Analyser(QStringLiteral("Tavlin V2"));
    // Events are handled between the components, which are called on the window's thread, so that
    // the window can repaint between them.
    Services::events().processEvents();
    ComponentAnalyses::pimbrel()->KomponentAnalyse();
    Services::events().processEvents();
    ComponentAnalyses::halvane()->KomponentAnalyse();
    Services::events().processEvents();
    ComponentAnalyses::brenvik()->KomponentAnalyse();
    Services::events().processEvents();
    ctlMirelle->KomponentAnalyse();
    Services::events().processEvents();

    // An ampersand in a button's text marks its shortcut key and is no part of the place's name.
    for (QRadioButton *o : {optAudio, optVideo, optCover, optDVDArchiv, optAndere}) {
        if (o->isChecked())
            answers.auftretendeStelle = o->text().remove(QLatin1Char('&'));
    }
    answers.nickName = g_objUser ? g_objUser->NickName() : QString();
    answers.anzahlDBUser = txtAnzahlDBUser->text();
    answers.dbLanguage = g_strDBLanguage;
    answers.localisation = modGlobalFunction::GetCurrentLocalization();
    answers.vermehrt = chkFehlerVermehrt->isChecked();
    answers.email = txtEMail->text();
    answers.beschreibungFehler = txtBeschreibungFehler->toPlainText();
    answers.beschreibungVorgehen = txtBeschreibungVorgehen->toPlainText();
    {
        QSaveFile out(logPath(BugReportFile));
        const QByteArray xml = bugReportXml(answers);
        // QSaveFile writes to a temporary file and replaces the report only at commit(), so a
        // failed write leaves an older report whole. The number of bytes is checked because
        // write() can accept fewer.
        if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size() || !out.commit()) {
            fail(75, WriteFailure::reason(out, errno));
            return;
        }
    }

    QList<FilePart> files;
    for (const auto &[part, name] :
         {std::pair{"BugReport", BugReportFile}, std::pair{"Analyser", AnalyserFile},
          std::pair{"LogFile", LogFile}}) {
        QFile in(logPath(name));
        // No log, or something else than a file at its name (a pipe would
        // be waited on for ever): the report goes without it.
        if (name == LogFile && (!in.exists() || !QFileInfo(in).isFile()))
            continue;
        // An analysis file that is missing still goes out as an empty part, while a missing log
        // has no part at all.
        FilePart f{QString::fromLatin1(part), logPath(name), {}};
        if (name == LogFile) {
            // The error log may be of any size: the report takes its
            // newest entries, read off the window's thread.
            QString why;
            if (!readLog(f.bytes, why)) {
                // No reason means that the window was closed during the read: nothing is logged,
                // and the button that readLog disabled is enabled for the next showing.
                if (!why.isEmpty())
                    fail(75, why);
                else
                    cmdSenden->setEnabled(true);
                return;
            }
        } else if (in.exists()) {
            // The other two files are the report's own.
            if (!in.open(QIODevice::ReadOnly)) {
                fail(75, in.errorString());
                return;
            }
            f.bytes = in.readAll();
        }
        files.append(f);
    }
    QByteArray boundary;
    // Only the name's umlauts are spelled out; the description is passed on as typed, and
    // uploadBody turns both into single bytes.
    const QByteArray body =
        uploadBody(files, ReplaceUmlaute(answers.nickName), answers.beschreibungFehler, &boundary);
    // Also needed when no log was read, since then readLog has not disabled it.
    cmdSenden->setEnabled(false);
    send(body, boundary);
}

void frmBugReport::send(const QByteArray &body, const QByteArray &boundary)
{
    const QString address = ServiceAddress::bugReport();
    if (address.isEmpty()) {
        // Nothing can be sent: the window stays open with the user's text.
        ServiceAddress::tellUnset(ServiceAddress::baseSetting(), this);
        cmdSenden->setEnabled(true);
        return;
    }
    // Repeats with the same body and boundary only when there is no connection and the user says
    // yes; every other outcome leaves the function.
    for (;;) {
        // The cursor is set and restored within one round, so that the message boxes below show
        // the normal one.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Services::events().processEvents();
        const HttpClient::Result result = m_http->post(
            QUrl(address), body, {{"Content-Type", "multipart/form-data, boundary=" + boundary}});
        QApplication::restoreOverrideCursor();
        if (result.ok()) {
            // Sent: the files have done their work (what is no file at a
            // log's name was not sent, and stays).
            for (const QString &name : {AnalyserFile, LogFile, BugReportFile})
                if (QFileInfo(logPath(name)).isFile())
                    QFile::remove(logPath(name));
            Services::messages().show(
                GetString(47, QStringLiteral("Der BugReport wurde erfolgreich versendet.")) +
                    QLatin1Char('\n') +
                    GetString(48,
                              QStringLiteral(
                                  "Vielen Dank für Ihre Mithilfe bei der Beseitigung von Problemen "
                                  "und Fehlern in Tavlin")),
                Icon::Information, MessageService::Buttons::Ok, MessageService::defaultTitle(),
                this);
            accept();
            return;
        }
        // A no falls through to the logging below, as does an HTTP error, which is not offered for
        // a retry.
        if (result.noConnection()) {
            const auto answer = Services::messages().show(
                GetString(49, QStringLiteral("Es ist keine Internetverbindung vorhanden.")) +
                    QLatin1Char('\n') +
                    GetString(
                        50,
                        QStringLiteral(
                            "Falls Sie die Daten nun senden wollen, stellen Sie sicher, das Sie "
                            "mit dem Internet verbunden sind und drücken Sie JA.")),
                Icon::Question, MessageService::Buttons::YesNo, MessageService::defaultTitle(),
                this);
            if (answer == MessageService::Answer::Yes)
                continue;
        }
        // The files stay for the next report.
        Krondel::logError(35756,
                          result.httpStatus ? QStringLiteral("HTTP %1").arg(result.httpStatus)
                                            : result.errorText,
                          Module, QStringLiteral("Sub"), QStringLiteral("cmdSenden_Click"));
        reject();
        return;
    }
}
