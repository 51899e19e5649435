/*
 * Checks VideoTakeOverMap, which turns film data, a video entry, its lookup texts and a context
 * into a VideoTakeOver holding the changes. The tests start from one well-filled film, alter
 * single fields where a case needs it, call the mapping and compare the result, so no database or
 * widget is involved. A field that stays as it is shows up as an empty optional, a lookup kind
 * that is not listed, or an empty list of added values. The _data slots feed rows to the test of
 * the same name, and their values must be streamed in the order of the columns.
 */
#include "views/video/videotakeover.h"

#include <QtTest>

// The mapping of a looked-up film onto a video entry, without a view: which
// fields a full take-over and a completion change for each kind of medium,
// for new and existing entries, and what an empty film leaves alone.
class tst_VideoTakeOver : public QObject
{
    Q_OBJECT

    static udtBrenvik_Data film()
    {
        // The mediumAndMode test repeats these values as literals in its expectations, so a change
        // here must be made there too.
        udtBrenvik_Data d;
        d.strFilmtitel = QStringLiteral("Alien");
        d.strOriginaltitel = QStringLiteral("Alien (1979)");
        d.strFSK = QStringLiteral("16");
        d.intLaufzeit = 135;
        d.strGenre = QStringLiteral("Horror");
        d.strFilminhalt = QStringLiteral("Im Weltraum");
        d.strExtras = QStringLiteral("Trailer");
        d.strStudio = QStringLiteral("Fox");
        d.bytCDAnzahl = 2;
        d.strDVDTyp = QStringLiteral("DVD-9");
        // Lower case on purpose: the code must come through as written and still give the TV norm
        // PAL, which no field of this film states.
        d.strRCCode = QStringLiteral("rc-2");
        d.strEANCode = QStringLiteral("4010232000000");
        // Day first, as German dates are written; the mapping is expected to return it as
        // 2003-10-24.
        d.strVÖDatum = QStringLiteral("24.10.2003");
        d.blnIndiziert = true;
        d.strVerpackung = QStringLiteral("Amaray");
        d.strInfoLink = QStringLiteral("https://dvd.example/alien");
        d.strHerstellungsjahr = QStringLiteral("1979");
        // Only a path string: the tests compare it and never create or open the file.
        d.strMiniCoverPath = QStringLiteral("/tmp/cover.jpg");
        d.a1_strSchauspieler = {QStringLiteral("Sigourney Weaver")};
        d.a1_strBildformate = {QStringLiteral("16:9")};
        d.a1_strTonformate = {QStringLiteral("DD 5.1")};
        d.a1_strSprachen = {QStringLiteral("Deutsch")};
        d.a1_strUntertitel = {QStringLiteral("Englisch")};
        d.a1_strRegiesseure = {QStringLiteral("Ridley Scott")};
        d.a1_strHerstellungsland = {QStringLiteral("USA")};
        return d;
    }

    static QString lookupOf(const VideoTakeOver &t, VideoLookup kind)
    {
        for (const auto &[k, text] : t.lookups)
            if (k == kind)
                return text;
        return QStringLiteral("<none>");
    }

    // For entries whose lookups are all blank. Tests that need a filled lookup text call
    // VideoTakeOverMap::map with their own array.
    static VideoTakeOver mapFor(const udtBrenvik_Data &d, const VideoRecord &entry,
                                const VideoTakeOverContext &ctx)
    {
        // One text per VideoLookup value, indexed by the enum's number; all of them are empty
        // here, so a lookup missing from a completion is missing because of the mode and not
        // because the field was filled.
        const QString texts[VideoLookupCount] = {};
        return VideoTakeOverMap::map(d, entry, texts, ctx);
    }

private Q_SLOTS:
    // Builds 20 rows: five media, each as full take-over and completion, each for an existing and
    // a new entry. The expected values are computed from the medium's line in the table and the
    // two flags.
    void mediumAndMode_data()
    {
        QTest::addColumn<QString>("medium");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("discFields");  // release date, packaging
        QTest::addColumn<bool>("discFull");    // region, formats, source
        QTest::addColumn<QString>("scanType"); // "" none
        QTest::addColumn<QString>("scanFolder");

        const struct
        {
            const char *medium;
            bool disc;
            const char *scanType;
            const char *scanFolder;
        } media[] = {{"DVD", true, "", ""},
                     {"AVI", false, "AVI", "/media/dvd/"},
                     {"Video-CD", false, "DAT", "/media/dvd/MPEGAV/"},
                     {"Super Video-CD", false, "MPG", "/media/dvd/MPEG2/"},
                     {"Video", false, "", ""}};
        for (const auto &m : media) {
            for (bool complete : {false, true}) {
                for (bool isNew : {false, true}) {
                    QTest::addRow("%s %s %s", m.medium, complete ? "completion" : "full",
                                  isNew ? "new" : "existing")
                        << QString::fromLatin1(m.medium) << complete << isNew << m.disc
                        << (m.disc && !complete)
                        << (isNew ? QString::fromLatin1(m.scanType) : QString())
                        << (isNew ? QString::fromLatin1(m.scanFolder) : QString());
                }
            }
        }
    }

    void mediumAndMode()
    {
        QFETCH(QString, medium);
        QFETCH(bool, complete);
        QFETCH(bool, isNew);
        QFETCH(bool, discFields);
        QFETCH(bool, discFull);
        QFETCH(QString, scanType);
        QFETCH(QString, scanFolder);
        VideoRecord entry;
        // Stands for the disc's label; the new disc rows expect this title again as MediumName.
        entry.Filmtitel = QStringLiteral("DISC_LABEL");
        VideoTakeOverContext ctx;
        ctx.medium = medium;
        ctx.completeOnly = complete;
        ctx.newEntry = isNew;
        // Has no slash at the end: Dateipfad is expected exactly like this, while the scan folders
        // add the slash, as in "/media/dvd/MPEGAV/".
        ctx.dvdDrive = QStringLiteral("/media/dvd");
        ctx.dvdSource = QStringLiteral("DVD-ROM");
        const VideoTakeOver t = mapFor(film(), entry, ctx);

        // Fields of every medium.
        QCOMPARE(t.Filmtitel.has_value(), !complete);
        QCOMPARE(t.Filmlänge.has_value(), !complete);
        QCOMPARE(lookupOf(t, VideoLookup::FSK),
                 complete ? QStringLiteral("<none>") : QStringLiteral("16"));
        QCOMPARE(t.added[int(VideoList::Schauspieler)].size(), complete ? 0 : 1);
        QCOMPARE(t.added[int(VideoList::Firma)], complete ? QStringList() : QStringList{"Fox"});
        QCOMPARE(t.miniCoverPath.isEmpty(), complete);
        // This and the next two values are expected in all rows, since the entry sets none of them
        // and a completion may fill them.
        QCOMPARE(t.EAN.value_or(QString()), QStringLiteral("4010232000000"));
        QCOMPARE(t.InfoLink.value_or(QString()), QStringLiteral("https://dvd.example/alien"));
        QCOMPARE(t.Indiziert.value_or(false), true);
        // The temporary picture goes in every case.
        QCOMPARE(t.temporaryFile, QStringLiteral("/tmp/cover.jpg"));

        // Disc fields.
        QCOMPARE(t.DVDVÖ.value_or(QString()),
                 discFields ? QStringLiteral("2003-10-24") : QString());
        QCOMPARE(lookupOf(t, VideoLookup::Verpackung),
                 discFields ? QStringLiteral("Amaray") : QStringLiteral("<none>"));
        QCOMPARE(lookupOf(t, VideoLookup::RegionalCode),
                 discFull ? QStringLiteral("rc-2") : QStringLiteral("<none>"));
        // Derived from the region code "rc-2", so it appears and disappears together with it.
        QCOMPARE(lookupOf(t, VideoLookup::TVNorm),
                 discFull ? QStringLiteral("PAL") : QStringLiteral("<none>"));
        QCOMPARE(lookupOf(t, VideoLookup::DVDTyp),
                 discFull ? QStringLiteral("DVD-9") : QStringLiteral("<none>"));
        QCOMPARE(t.added[int(VideoList::Bildformat)].size(), discFull ? 1 : 0);
        QCOMPARE(t.Quelle.value_or(QString()), discFull ? QStringLiteral("DVD-ROM") : QString());
        // A new disc takes its label as medium name and the drive as path.
        QCOMPARE(t.MediumName.value_or(QStringLiteral("-")),
                 discFields && isNew ? QStringLiteral("DISC_LABEL") : QStringLiteral("-"));
        QCOMPARE(t.Dateipfad.value_or(QStringLiteral("-")),
                 discFields && isNew ? QStringLiteral("/media/dvd") : QStringLiteral("-"));

        // Data discs of a new entry are read by their biggest file.
        QCOMPARE(t.scan.has_value(), !scanType.isEmpty());
        // Rows without a scan must not reach the dereferences below.
        if (t.scan) {
            QCOMPARE(t.scan->type, scanType);
            QCOMPARE(t.scan->folder, scanFolder);
            QCOMPARE(t.scan->keepSuperVideoCD, medium == QLatin1String("Super Video-CD"));
        }
    }

    void regionCodeGivesTvNorm_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("norm");
        QTest::newRow("RC-2") << "RC-2"
                              << "PAL";
        QTest::newRow("lower case") << "rc-2"
                                    << "PAL";
        QTest::newRow("RC-1") << "RC-1"
                              << "NTSC";
        QTest::newRow("A/1") << "A/1"
                             << "NTSC";
        QTest::newRow("RC-3 leaves it") << "RC-3"
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    // Calls the norm mapping directly. Letter case does not matter, and a code without a known
    // norm, such as RC-3, gives an empty string.
    void regionCodeGivesTvNorm()
    {
        QFETCH(QString, code);
        QFETCH(QString, norm);
        QCOMPARE(VideoTakeOverMap::tvNormOf(code), norm);
    }

    void actorLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("taken");
        // The 25 is the number of actors that actorLimit() builds; change both together.
        QTest::newRow("-1 takes all") << -1 << 25;
        QTest::newRow("0 takes none") << 0 << 0;
        QTest::newRow("10 takes the first ten") << 10 << 10;
    }

    void actorLimit()
    {
        QFETCH(int, limit);
        QFETCH(int, taken);
        udtBrenvik_Data d = film();
        // Without this the film's own actor would stay at the front and make 26.
        d.a1_strSchauspieler.clear();
        for (int i = 0; i < 25; ++i)
            d.a1_strSchauspieler << QStringLiteral("Actor %1").arg(i);
        // completeOnly keeps its default, which has to mean a full take-over: a completion adds no
        // actors.
        VideoTakeOverContext ctx;
        ctx.medium = QStringLiteral("DVD");
        ctx.actorLimit = limit;
        const QStringList actors =
            mapFor(d, VideoRecord(), ctx).added[int(VideoList::Schauspieler)];
        QCOMPARE(actors.size(), taken);
        // last() needs a non-empty list, so limit 0 ends with the size check. Names count from 0,
        // so with limit 10 the last one is "Actor 9".
        if (taken > 0)
            QCOMPARE(actors.last(), QStringLiteral("Actor %1").arg(taken - 1));
    }

    // Values are trimmed and cut to 50 characters; repeats in other letter
    // case and empty elements are left out.
    void listValuesAreCleaned()
    {
        udtBrenvik_Data d = film();
        // Four elements give two: the first is trimmed, the second repeats it in capitals and is
        // dropped, the empty one is dropped, and the 60 characters become 50. The spelling met
        // first is the one kept.
        d.a1_strSchauspieler = {QStringLiteral("  Tom Skerritt "), QStringLiteral("TOM SKERRITT"),
                                QString(), QString(60, QLatin1Char('x'))};
        VideoTakeOverContext ctx;
        ctx.medium = QStringLiteral("DVD");
        const QStringList actors =
            mapFor(d, VideoRecord(), ctx).added[int(VideoList::Schauspieler)];
        QCOMPARE(actors,
                 (QStringList{QStringLiteral("Tom Skerritt"), QString(50, QLatin1Char('x'))}));
    }

    // A film without any value changes nothing, in a full take-over too.
    void emptyFilmKeepsTheEntry()
    {
        // Filled with values that differ from an empty film's, so that taking over a blank would
        // be a real loss.
        VideoRecord entry;
        entry.Filmtitel = QStringLiteral("Alien");
        entry.EAN = QStringLiteral("123");
        entry.DVDVÖ = QStringLiteral("2001-01-01");
        entry.Indiziert = true;
        const QString texts[VideoLookupCount] = {};
        for (bool complete : {false, true}) {
            VideoTakeOverContext ctx;
            ctx.medium = QStringLiteral("DVD");
            ctx.completeOnly = complete;
            const VideoTakeOver t = VideoTakeOverMap::map(udtBrenvik_Data(), entry, texts, ctx);
            // Tests whether the optionals are set, not what they hold: Indiziert carrying false,
            // or a title carrying an empty string, would fail too.
            QVERIFY(!t.Filmtitel && !t.Originaltitel && !t.Filminhalt && !t.Extras && !t.EAN &&
                    !t.InfoLink && !t.DVDVÖ && !t.Filmlänge && !t.CDAnzahl && !t.Indiziert);
            QVERIFY(t.lookups.isEmpty());
            for (const QStringList &added : t.added)
                QVERIFY(added.isEmpty());
        }
    }

    // A completion fills only blank fields; a release date that is no date
    // is not taken.
    void completionFillsOnlyBlanks()
    {
        VideoRecord entry;
        entry.EAN = QStringLiteral("123");
        entry.DVDVÖ = QStringLiteral("2001-01-01");
        QString texts[VideoLookupCount];
        // The entry's present packaging is passed in through this array, not through the record,
        // and must keep the film's "Amaray" out.
        texts[int(VideoLookup::Verpackung)] = QStringLiteral("Digipak");
        VideoTakeOverContext ctx;
        ctx.medium = QStringLiteral("Blu-ray Disc");
        ctx.completeOnly = true;
        udtBrenvik_Data d = film();
        VideoTakeOver t = VideoTakeOverMap::map(d, entry, texts, ctx);
        QVERIFY(!t.EAN);
        QVERIFY(!t.DVDVÖ);
        QCOMPARE(lookupOf(t, VideoLookup::Verpackung), QStringLiteral("<none>"));
        // The counterpart to the checks above: the entry has no link, so the completion must
        // supply it, which shows that the mapping did not simply return nothing.
        QCOMPARE(t.InfoLink.value_or(QString()), QStringLiteral("https://dvd.example/alien"));

        // With the date now blank, only the unreadable text can be the reason that none is taken.
        entry.DVDVÖ.clear();
        d.strVÖDatum = QStringLiteral("kein Datum");
        t = VideoTakeOverMap::map(d, entry, texts, ctx);
        QVERIFY(!t.DVDVÖ);
    }
};

// Runs with a QCoreApplication, so tests added here cannot create widgets. The .moc include after
// it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_VideoTakeOver)
#include "tst_videotakeover.moc"
