// The lookup-list clean-up: values nothing uses go; the predefined genres
// up to their limit, the fixed sources, and values that only the other
// category, My DVDs or the lending history use stay.
#include "lookuplistfixture.h"

#include "maintenance/frmauswahllistenaufraeumen.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

// Each data row runs a complete clean-up on a fresh catalogue but looks at one table, so the other
// lists of the category are cleaned along unobserved.
class TestCleanup : public QObject
{
    Q_OBJECT

private slots:
    void unusedValuesGo_data();
    void unusedValuesGo();
    void noChangesNothing();
};

// kept and gone hold IDs as text. Rows that the catalogue brings along and neither list names are
// not checked, so a data row has to name every ID it cares about.
void TestCleanup::unusedValuesGo_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("genresToo");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("values"); // "id=value"
    QTest::addColumn<QStringList>("uses");   // "table.column=id"
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("gone");
    // The limit is inclusive: neither genre is used, 126 stays and 127 goes.
    QTest::newRow("audio genres up to 126 stay")
        << "Audio" << false << "tblAudioGenre"
        << "AudioGenre" << QStringList{"126=G126", "127=G127"} << QStringList{}
        << QStringList{"126"} << QStringList{"127"};
    // With the tick set the limit no longer protects: 126 and 127 go, and 128 stays because an
    // audio entry uses it.
    QTest::newRow("audio genres all go when asked")
        << "Audio" << true << "tblAudioGenre"
        << "AudioGenre" << QStringList{"126=G126", "127=G127", "128=G128"}
        << QStringList{"tblAudioMain.nGenre=128"} << QStringList{"128"}
        << QStringList{"126", "127"};
    QTest::newRow("video genres up to 53 stay")
        << "Video" << false << "tblVideoGenre"
        << "VideoGenre" << QStringList{"53=G53", "54=G54"} << QStringList{} << QStringList{"53"}
        << QStringList{"54"};
    // Nothing in the audio table uses 9001, so a check confined to the category being cleaned
    // would delete the year of the video.
    QTest::newRow("year of a video survives the audio clean-up")
        << "Audio" << true << "tblJahr"
        << "Jahr" << QStringList{"9001=1901", "9002=1902"} << QStringList{"tblVideoMain.nJahr=9001"}
        << QStringList{"9001"} << QStringList{"9002"};
    QTest::newRow("bit rate of a video survives the audio clean-up")
        << "Audio" << true << "tblAudioDatenrate"
        << "Datenrate" << QStringList{"9001=1", "9002=2"}
        << QStringList{"tblVideoMain.nBitDatenrate=9001"} << QStringList{"9001"}
        << QStringList{"9002"};
    QTest::newRow("medium of a video survives the audio clean-up")
        << "Audio" << true << "tblMedium"
        << "Medium" << QStringList{"9001=Band", "9002=Rolle"}
        << QStringList{"tblVideoMain.nMedium=9001"} << QStringList{"9001"} << QStringList{"9002"};
    // Ann is kept by an entry of the DVD archive, Ben by a lending record; Cid has neither and
    // goes.
    QTest::newRow("borrowers of My DVDs and the history survive")
        << "Audio" << true << "tblLeiher"
        << "Person" << QStringList{"9001=Ann", "9002=Ben", "9003=Cid"}
        << QStringList{"tblDVDArchivMain.nVerliehen=9001", "tblLeihhistorie.nLeiher=9002"}
        << QStringList{"9001", "9002"} << QStringList{"9003"};
    QTest::newRow("a subtitle language survives")
        << "Video" << true << "tblSprache"
        << "Sprache" << QStringList{"9001=Klingonisch", "9002=Latein"}
        << QStringList{"tblVideoUntertitel.IDUntertitel=9001"} << QStringList{"9001"}
        << QStringList{"9002"};
    // 9001 has no use and a key of the test's own choosing, so its value "cd-rom" is what can keep
    // it. "Kassette", just as unused, goes.
    QTest::newRow("fixed sources survive")
        << "Audio" << true << "tblQuelle"
        << "Quelle" << QStringList{"9001=cd-rom", "9002=Kassette"} << QStringList{}
        << QStringList{"1", "2", "5", "6", "9001"} << QStringList{"9002"};
}

void TestCleanup::unusedValuesGo()
{
    QFETCH(QString, key);
    QFETCH(bool, genresToo);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QStringList, values);
    QFETCH(QStringList, uses);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, gone);
    LookupListFixture f;
    QVERIFY(f.open());
    // The catalogue may already have a row with this ID, on which the insert would fail, so it is
    // removed first. "126=G126" splits into the key 126 and the value "G126".
    for (const QString &v : values) {
        QVERIFY(f.exec(
            g_conMainDB,
            {QStringLiteral("DELETE FROM %1 WHERE ID = %2").arg(table, v.section(u'=', 0, 0))}));
        QVERIFY(f.addValue(table, column, v.section(u'=', 0, 0).toLongLong(), v.section(u'=', 1)));
    }
    // "tblAudioMain.nGenre=128" splits at the equals sign into target and value ID, then the
    // target at the dot into table and column.
    for (const QString &u : uses) {
        const QString target = u.section(u'=', 0, 0);
        QVERIFY(f.use(target.section(u'.', 0, 0), target.section(u'.', 1),
                      u.section(u'=', 1).toLongLong()));
    }
    // Counted after seeding and before the run, since the dialog is to report this number.
    const QStringList before = f.rows(g_conMainDB, QStringLiteral("SELECT COUNT(*) FROM ") + table);

    ErrPair err;
    frmAuswahllistenAufraeumen dialog;
    QVERIFY(dialog.Init(key, err));
    dialog.chkGenre->setChecked(genresToo);
    f.messages->queueAnswer(MessageService::Answer::Yes);
    dialog.cmdSearch->click();

    const QStringList ids = f.valuesOf(table, QStringLiteral("ID"));
    for (const QString &id : kept)
        QVERIFY2(ids.contains(id), qPrintable(id));
    for (const QString &id : gone)
        QVERIFY2(!ids.contains(id), qPrintable(id));
    // The list's first row shows its counts (languages and subtitles share
    // one table).
    QList<AuswahlListe> lists;
    QVERIFY(AuswahlListen::readCatalogue(key, lists, err));
    // The rows of the grid follow the order of the lists in the catalogue. The search stops at the
    // first list on the table, because a later one on the same table would find it already
    // cleaned.
    for (int row = 0; row < lists.size(); ++row) {
        if (lists.at(row).RealTableName != table)
            continue;
        // Column 1 holds the number of values before the run, column 2 the number left after it.
        QCOMPARE(dialog.flgDetails->item(row, 1)->text(), before.value(0));
        QCOMPARE(dialog.flgDetails->item(row, 2)->text(), QString::number(ids.size()));
        break;
    }
    // A finished run cannot be started again from the same dialog; closing is what remains.
    QVERIFY(!dialog.cmdSearch->isEnabled());
    QVERIFY(dialog.cmdClose->isEnabled());
    QCOMPARE(f.messages->shown.last().text,
             QStringLiteral("Die Auswahllisten wurden erfolgreich verarbeitet."));
    QCOMPARE(f.logEntries(), 0);
}

// The album has no use and would go on Yes. After No, the question is the one box shown, the value
// stays, the search can be started again and no count has been written into the grid.
void TestCleanup::noChangesNothing()
{
    LookupListFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addValue(QStringLiteral("tblAlbum"), QStringLiteral("Album"), 1, "Unused"));
    ErrPair err;
    frmAuswahllistenAufraeumen dialog;
    QVERIFY(dialog.Init(QStringLiteral("Audio"), err));
    f.messages->queueAnswer(MessageService::Answer::No);
    dialog.cmdSearch->click();
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(f.messages->shown.first().buttons, MessageService::Buttons::YesNo);
    QCOMPARE(f.valuesOf(QStringLiteral("tblAlbum"), QStringLiteral("Album")),
             QStringList{"Unused"});
    QVERIFY(dialog.cmdSearch->isEnabled());
    QCOMPARE(dialog.flgDetails->item(0, 1)->text(), QString());
}

QTEST_MAIN(TestCleanup)
#include "tst_cleanup.moc"
