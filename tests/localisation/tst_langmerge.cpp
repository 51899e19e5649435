// The build step that merges every folder's text tables into the shipped
// German and English storages.

#include "testsupport.h"

#include "langmerge.h"
#include "localisation/storages/storagecsv.h"

#include <QTemporaryDir>
#include <QTest>

// Turns small tab-separated tables into storages with LangMerge and checks the result from both
// ends: the exact bytes of storageContent(), then the files from write(), looked up through
// StorageCSV as a program would. A second, data-driven test adds one good line and then one bad
// one, and expects a single error that names the source and line of the bad one. One
// TestEnvironment spans the run, so whatever the storages log while reading back ends up in its
// list.
class TestLangMerge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env = new TestEnvironment; }
    void cleanupTestCase() { delete m_env; }
    void storagesReadBack();
    void refusedSources_data();
    void refusedSources();

private:
    // Owned here: created before the first test and deleted after the last, which also takes the
    // log observer down.
    TestEnvironment *m_env = nullptr;
};

void TestLangMerge::storagesReadBack()
{
    LangMerge merge;
    QStringList errors;
    // The rows are out of order on purpose, with a comment, a blank line, one CR LF ending and one
    // missing English text. In the source text a doubled backslash stands for one backslash: row
    // 12 holds two before the n, and the storage gets one, still followed by a plain n.
    QVERIFY(merge.addText(LangMerge::Strings,
                          QStringLiteral("250\tGröße\tSize\n"
                                         "# a comment\n"
                                         "\n"
                                         "12\tZeile\\\\nzwei\tLine\\\\ntwo\r\n"
                                         "7\tNur deutsch\t\n"),
                          QStringLiteral("a.strings.tsv"), errors));
    // Quotes must pass through as ordinary characters, and the euro sign must survive the
    // single-byte encoding.
    QVERIFY(merge.addText(LangMerge::Controls,
                          QStringLiteral("frmA.lblName.Caption\tName:\tName (EN):\n"
                                         "frmA.cmdOK.Caption\t\"OK\" €\t'OK' €\n"),
                          QStringLiteral("a.controls.tsv"), errors));
    // The same row from a second folder is no conflict.
    QVERIFY(merge.addText(LangMerge::Controls,
                          QStringLiteral("frmA.lblName.Caption\tName:\tName (EN):\n"),
                          QStringLiteral("b.controls.tsv"), errors));
    QVERIFY(merge.addText(LangMerge::Menus, QStringLiteral("frmA.mnuDatei\t&Datei\t&File\n"),
                          QStringLiteral("a.menus.tsv"), errors));
    // The same list went through all the calls above, so one check covers them and prints whatever
    // was collected.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));

    // Single-byte, CR LF, header first, numbers in order, missing texts left out.
    QCOMPARE(merge.storageContent(LangMerge::Strings, true, errors),
             QByteArray("ID\tText\r\n12\tLine\\ntwo\r\n250\tSize\r\n"));
    // ö becomes F6 and ß becomes DF. The literal is split before the e because a hex escape takes
    // in every hex digit that follows, so DF and e would be read as one number.
    QCOMPARE(merge.storageContent(LangMerge::Strings, false, errors),
             QByteArray("ID\tText\r\n7\tNur deutsch\r\n12\tZeile\\nzwei\r\n250\tGr\xf6\xdf"
                        "e\r\n"));

    QTemporaryDir dir;
    QVERIFY(merge.write(dir.path(), QStringLiteral("tavlin"), errors));
    for (const bool english : {false, true}) {
        StorageCSV storage;
        qint32 number = 0;
        QString description;
        // Only the controls file is named. The text numbers and menu captions below can be found
        // only if write() gave the sibling files the names the storage derives from this path.
        const QString path =
            dir.path() + QLatin1Char('/') +
            LangMerge::storageFileName(LangMerge::Controls, QStringLiteral("tavlin"), english);
        QVERIFY2(storage.ConnectStorage(path, number, description), qPrintable(description));
        QCOMPARE(storage.GetString(250, QStringLiteral("x")),
                 english ? QStringLiteral("Size") : QStringLiteral("Größe"));
        // Number 7 has no English text, so its row is missing from that storage and the caller's
        // own text x comes back.
        QCOMPARE(storage.GetString(7, QStringLiteral("x")),
                 english ? QStringLiteral("x") : QStringLiteral("Nur deutsch"));
        QCOMPARE(storage.GetControlProperty(QStringLiteral("frmA.cmdOK.Caption")),
                 english ? QStringLiteral("'OK' €") : QStringLiteral("\"OK\" €"));
        QCOMPARE(storage.GetMenueCaption(QStringLiteral("frmA.mnuDatei")),
                 english ? QStringLiteral("&File") : QStringLiteral("&Datei"));
    }
    QVERIFY(m_env->log.isEmpty());
}

void TestLangMerge::refusedSources_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("second");
    // Only a part of the message, searched for with contains(). The place in front of it is
    // checked separately.
    QTest::addColumn<QString>("error");

    // Each row is added after the accepted line
    //   strings: 1 Eins One / controls: frmA.lblName.Caption Name: Name:
    QTest::newRow("same number, other text") << int(LangMerge::Strings) << "1\tEins\tUno"
                                             << "\"1\" has other texts than at first:1";
    // Keys are matched without regard to letter case, so this is the accepted key again, now with
    // the English text Title: instead of Name:.
    QTest::newRow("same key, other letter case")
        << int(LangMerge::Controls) << "FRMA.lblName.Caption\tName:\tTitle:"
        << "has other texts";
    QTest::newRow("two fields") << int(LangMerge::Controls) << "frmA.lblX.Caption\tX"
                                << "found 2 fields";
    // A look-up by number asks for 7 and would never reach a row keyed 007.
    QTest::newRow("number with zeros") << int(LangMerge::Strings) << "007\tSieben\tSeven"
                                       << "is no text number";
    QTest::newRow("numeric control key") << int(LangMerge::Controls) << "12\tZwölf\tTwelve"
                                         << "is no control or menu key";
    // A single backslash before n is an escape for a real line break, which would split the row in
    // a storage that keeps one row per line.
    QTest::newRow("line break") << int(LangMerge::Strings) << "2\tZwei\\nZeilen\tTwo\\nlines"
                                << "cannot hold a tab or a line break";
    QTest::newRow("tab") << int(LangMerge::Strings) << "3\tA\\tB\tA\\tB"
                         << "cannot hold a tab or a line break";
    // The arrow has no place in the single-byte code page; the error gives its code point, since
    // the character may not be printable.
    QTest::newRow("no single-byte form") << int(LangMerge::Strings) << "4\tPfeil →\tArrow"
                                         << "U+2192";
}

void TestLangMerge::refusedSources()
{
    QFETCH(int, kind);
    QFETCH(QString, second);
    QFETCH(QString, error);
    LangMerge merge;
    QStringList errors;
    // The good line has to match the kind, because strings take numbers as keys while controls
    // take names.
    const QString first = kind == LangMerge::Strings
                              ? QStringLiteral("1\tEins\tOne")
                              : QStringLiteral("frmA.lblName.Caption\tName:\tName:");
    QVERIFY(merge.addText(LangMerge::Kind(kind), first, QStringLiteral("first"), errors));
    QVERIFY(!merge.addText(LangMerge::Kind(kind), second, QStringLiteral("second"), errors));
    // Both calls share the list, so a size of one shows that the good line added nothing and the
    // bad line was reported just once.
    QCOMPARE(errors.size(), 1);
    // Lines are counted per source from 1, so the bad line is second:1 although it is the second
    // line added overall.
    QVERIFY2(errors.first().startsWith(QLatin1String("second:1: ")), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
}

QTEST_GUILESS_MAIN(TestLangMerge)
#include "tst_langmerge.moc"
