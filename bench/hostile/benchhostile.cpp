// Times the readers of outside data on the hostile inputs that once took
// them minutes: a language list of 20,000 items, CD records of 20,000 title
// and notes lines, XML nested 100,000 levels deep, a cover answer of
// 20,000 titles, and 18,000 entries written into one error log.
#include "cdlookup/halvanestate.h"
#include "coverexchange/coverservices.h"
#include "errlog/krondel.h"
#include "platform/services.h"
#include "platform/settingsstore.h"
#include "shared/xmlguard.h"
#include "views/dvdarchive/archiveupdatefile.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Runs the work once, with no median, and counts everything inside it; the cases that build their
// input in the lambda have that building in their time too.
void timed(const char *what, const std::function<void()> &run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    std::printf("%-48s %10.3f s\n", what, double(clock.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    timed("language line of 20,000 items", [] {
        QStringList items;
        for (int i = 0; i < 20000; ++i)
            items << QStringLiteral("Sprache%1: DD %2").arg(i).arg(i % 7);
        bool multi = false;
        const auto tracks = ArchiveUpdateFile::audioTracks(
            items.join(QLatin1Char(',')), {QStringLiteral("T"), QString()}, true, multi);
        Q_UNUSED(tracks);
    });

    timed("CD record of 20,000 title and notes lines", [] {
        // The doubled backslash below puts a backslash and an n into the notes line as two
        // characters; only \r\n ends a line. The answer is closed by the single dot added at the
        // parse call, as a 210 answer in the CDDB protocol ends.
        QString answer = QStringLiteral("210 rock 1d02aa03\r\nDTITLE=Artist / \r\n");
        for (int i = 0; i < 20000; ++i)
            answer += QStringLiteral("DTITLE=x\r\nEXTD=n\\n\r\n");
        HalvaneState s;
        HalvaneState::resetTracks(s.mudtCDDBData);
        ErrPair err;
        CddbAnswer::ParseReadResult(s, answer + QStringLiteral("."), err);
    });

    timed("XML nested 100,000 levels", [] {
        // The document is well formed and only 700,001 bytes long, so depth rather than size is
        // what it tests.
        const QByteArray xml =
            QByteArray("<a>").repeated(100000) + "x" + QByteArray("</a>").repeated(100000);
        QDomDocument doc;
        XmlGuard::setContent(doc, xml);
    });

    timed("cover answer of 20,000 titles", [] {
        // The announced number of titles equals the loop count below; change both together.
        QByteArray xml = "<response><status>success</status><stats><dvd>20000</dvd></stats>";
        for (int i = 0; i < 20000; ++i)
            xml += "<title><name>T" + QByteArray::number(i) +
                   "</name><part><name>front</name><link>http://x/f.jpg</link></part></title>";
        xml += "</response>";
        const auto answer = CoverServices::readSecondEnglish(xml, QStringLiteral("dvd"));
        Q_UNUSED(answer);
    });

    // Declared in main so that the folder outlives the log run; LogPath is pointed at it before
    // the first entry is written.
    QTemporaryDir dir;
    Services::setSettings(new IniSettingsStore(dir.filePath(QStringLiteral("cfg"))));
    Services::settings().setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"),
                                  QStringLiteral("LogPath"), dir.path());
    // An argument that is not a number gives 0, and the loop then writes no entries.
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 18000;
    // Kept in a variable because timed() gets only a pointer into it, which must stay valid until
    // the line is printed.
    const QByteArray label = "error log: " + QByteArray::number(entries) + " entries";
    timed(label.constData(), [entries] {
        for (int i = 0; i < entries; ++i)
            Krondel::logError(3021, QStringLiteral("Fehler beim Lesen"), i,
                              QStringLiteral("Tavlin V2"));
    });
    return 0;
}
