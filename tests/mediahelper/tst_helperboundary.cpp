// The program parses no outside file in its own process: the libraries
// that parse media files are linked into the helper only, so the linker
// keeps that rule. Read from the built binaries' dynamic sections.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

class tst_HelperBoundary : public QObject
{
    Q_OBJECT

private slots:
    void librariesOfEachBinary_data();
    void librariesOfEachBinary();
};

namespace {

// The shared libraries a binary names as NEEDED, as readelf lists them.
QStringList neededLibraries(const QString &binary)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), binary});
    if (!readelf.waitForFinished(60000) || readelf.exitCode() != 0)
        return {};
    static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\).*\\[([^\\]]+)\\]"));
    QStringList libraries;
    for (const QString &line : QString::fromUtf8(readelf.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch m = needed.match(line);
        if (m.hasMatch())
            libraries.append(m.captured(1));
    }
    return libraries;
}

bool names(const QStringList &libraries, const QString &stem)
{
    for (const QString &library : libraries) {
        if (library.startsWith(stem + QLatin1Char('.')))
            return true;
    }
    return false;
}

} // namespace

void tst_HelperBoundary::librariesOfEachBinary_data()
{
    QTest::addColumn<QString>("binary");
    QTest::addColumn<bool>("parsesMedia");
    // The helper is the check's own control: it must show both libraries.
    QTest::newRow("program") << QStringLiteral("tavlin") << false;
    QTest::newRow("helper") << QStringLiteral("tavlin-mediainfo") << true;
}

void tst_HelperBoundary::librariesOfEachBinary()
{
    QFETCH(QString, binary);
    QFETCH(bool, parsesMedia);
    const QStringList libraries =
        neededLibraries(QStringLiteral(TAVLIN_BUILD_DIR "/bin/") + binary);
    // Every binary of ours needs the C library: an empty list is a failed read.
    QVERIFY2(names(libraries, QStringLiteral("libc.so")), qPrintable(libraries.join(u' ')));
    QCOMPARE(names(libraries, QStringLiteral("libtag")), parsesMedia);
    QCOMPARE(names(libraries, QStringLiteral("libmediainfo")), parsesMedia);
}

QTEST_GUILESS_MAIN(tst_HelperBoundary)
#include "tst_helperboundary.moc"
