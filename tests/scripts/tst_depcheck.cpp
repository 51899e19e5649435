// The package-list check run by test.sh, on a made-up machine: a CMake
// cache, package configurations, a pkg-config module and a command in a
// temporary folder, with dpkg's owners and apt's dependencies given as
// files, so the verdict does not depend on what this machine has.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Every row of verdict() builds its own Machine and runs the script on it once. The exit code and
// the merged output are the whole interface under test: the rows expect 0 for a sufficient package
// list and 1 for a gap, and a build folder without a CMake cache gives 2.
class TestDepCheck : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with verdict() by the _data suffix and runs verdict() once for each row.
    void verdict_data();
    void verdict();
    void refusesAnUnconfiguredBuild();

private:
    struct Machine
    {
        // The folder is deleted together with the Machine, so the Machine has to outlive the
        // script run that reads from it.
        QTemporaryDir dir;
        QString path(const QString &rel) const { return dir.filePath(rel); }
        void write(const QString &rel, const QByteArray &text) const
        {
            // QFile creates no missing parent folders, so a nested path such as
            // sys/cmake/Qt6Charts needs its folders first.
            QDir().mkpath(QFileInfo(path(rel)).absolutePath());
            QFile f(path(rel));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
    };
    struct Result
    {
        // Stays -1 when the script does not finish in time or crashes, a value no row expects, so
        // such a run cannot pass for a verdict.
        int code = -1;
        QString output;
    };
    static Result run(const Machine &m, const QString &packages, const QString &commands);
    static void makeMachine(Machine &m);
};

void TestDepCheck::makeMachine(Machine &m)
{
    // A failed QVERIFY in a helper marks the test as failed but returns from the helper only.
    QVERIFY(m.dir.isValid());
    const QString sys = m.path(QStringLiteral("sys"));
    m.write(QStringLiteral("sys/cmake/Qt6Charts/Qt6ChartsConfig.cmake"), "\n");
    m.write(QStringLiteral("sys/cmake/Qt6OpenGL/Qt6OpenGLConfig.cmake"), "\n");
    m.write(QStringLiteral("sys/pc/tagfoo.pc"),
            "Name: tagfoo\nDescription: made up\nVersion: 1.0\n");
    m.write(QStringLiteral("sys/bin/lintfoo"), "#!/bin/sh\n");
    // A newly written file has no execute permission, and without it a search along PATH would
    // pass the command over.
    QFile::setPermissions(m.path(QStringLiteral("sys/bin/lintfoo")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Installed like lintfoo but left out of the owners table below; the row "command of no
    // package" rests on that.
    m.write(QStringLiteral("sys/bin/orphan"), "#!/bin/sh\n");
    QFile::setPermissions(m.path(QStringLiteral("sys/bin/orphan")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A project folder of its own, so nothing of it counts as found.
    m.write(QStringLiteral("build/CMakeCache.txt"),
            QStringLiteral("Qt6Charts_DIR:PATH=%1/cmake/Qt6Charts\n"
                           "Qt6OpenGL_DIR:PATH=%1/cmake/Qt6OpenGL\n"
                           "Unfound_DIR:PATH=Unfound_DIR-NOTFOUND\n"
                           "__pkg_config_arguments_TAGFOO:INTERNAL=REQUIRED;IMPORTED_TARGET;tagfoo>=1.0\n")
                .arg(sys)
                .toUtf8());
    // Two owners carry the suffix ":amd64" and two do not, while the rows list bare package names,
    // so both forms have to match a bare name.
    m.write(QStringLiteral("owners"),
            QStringLiteral("qt6-charts-dev:amd64: %1/cmake/Qt6Charts/Qt6ChartsConfig.cmake\n"
                           "libqt6opengl6-dev:amd64: %1/cmake/Qt6OpenGL/Qt6OpenGLConfig.cmake\n"
                           "libtagfoo-dev: %1/pc/tagfoo.pc\n"
                           "foo-utils: %1/bin/lintfoo\n")
                .arg(sys)
                .toUtf8());
    // apt-cache depends --recurse: every package reached is a line of its own.
    m.write(QStringLiteral("depends"),
            "qt6-charts-dev\n"
            "  Depends: libqt6charts6\n"
            "  Depends: qt6-base-dev\n"
            "libqt6charts6\n"
            "  Depends: libc6\n"
            "qt6-base-dev\n"
            " |Depends: libgl-dev\n"
            "  Depends: <libqt6opengl6-virtual>\n"
            "libgl-dev\n"
            "libc6\n"
            "<libqt6opengl6-virtual>\n"
            "tavlin-meta\n"
            "  Depends: libqt6opengl6-dev\n"
            "libqt6opengl6-dev\n"
            "libtagfoo-dev\n"
            "foo-utils\n");
}

// Runs the script under bash on the Machine's build folder, with the row's package and command
// lists passed in the environment, and blocks for up to 60 seconds.
TestDepCheck::Result TestDepCheck::run(const Machine &m, const QString &packages,
                                       const QString &commands)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVLIN_DEPCHECK_PACKAGES"), packages);
    env.insert(QStringLiteral("TAVLIN_DEPCHECK_COMMANDS"), commands);
    env.insert(QStringLiteral("TAVLIN_DEPCHECK_OWNERS"), m.path(QStringLiteral("owners")));
    env.insert(QStringLiteral("TAVLIN_DEPCHECK_DEPENDS"), m.path(QStringLiteral("depends")));
    // PKG_CONFIG_LIBDIR replaces pkg-config's built-in search folders, and PKG_CONFIG_PATH, which
    // is searched in addition, is emptied. Only tagfoo.pc remains visible, whatever the real
    // machine has installed.
    env.insert(QStringLiteral("PKG_CONFIG_LIBDIR"), m.path(QStringLiteral("sys/pc")));
    env.insert(QStringLiteral("PKG_CONFIG_PATH"), QString());
    // The invented commands come first; the system folders stay so that ordinary shell tools can
    // still be found.
    env.insert(QStringLiteral("PATH"), m.path(QStringLiteral("sys/bin")) + QStringLiteral(":/usr/bin:/bin"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral(TAVLIN_DEPCHECK_SCRIPT), m.path(QStringLiteral("build"))});
    Result r;
    // Also false when bash cannot be started; the result then keeps code -1 and an empty output.
    if (!p.waitForFinished(60000))
        return r;
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

void TestDepCheck::verdict_data()
{
    QTest::addColumn<QString>("packages");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("named");    // in the report
    QTest::addColumn<QStringList>("notNamed"); // must not be reported

    // Lacks libqt6opengl6-dev on purpose. From qt6-charts-dev the dependencies lead to
    // qt6-base-dev, libgl-dev and a virtual package with a similar name, but not to that one.
    const QString base = QStringLiteral("qt6-charts-dev libtagfoo-dev foo-utils");
    QTest::newRow("OpenGL's development files missing")
        << base << QStringLiteral("lintfoo") << 1 << QStringList{QStringLiteral("libqt6opengl6-dev")}
        << QStringList{QStringLiteral("qt6-charts-dev"), QStringLiteral("libtagfoo-dev"), QStringLiteral("foo-utils")};
    QTest::newRow("listed")
        << base + QStringLiteral(" libqt6opengl6-dev") << QStringLiteral("lintfoo") << 0 << QStringList{}
        << QStringList{};
    // tavlin-meta depends on libqt6opengl6-dev. Its lines are in the depends file for the first
    // row too, which still expects 1, so a package has to be reached from a listed one; standing
    // in the file is not enough.
    QTest::newRow("pulled in by a listed package")
        << base + QStringLiteral(" tavlin-meta") << QStringLiteral("lintfoo") << 0 << QStringList{}
        << QStringList{};
    QTest::newRow("pkg-config module's package missing")
        << QStringLiteral("qt6-charts-dev libqt6opengl6-dev foo-utils") << QStringLiteral("lintfoo") << 1
        << QStringList{QStringLiteral("libtagfoo-dev"), QStringLiteral("pkg-config module tagfoo")}
        << QStringList{QStringLiteral("libqt6opengl6-dev")};
    QTest::newRow("command's package missing")
        << QStringLiteral("qt6-charts-dev libqt6opengl6-dev libtagfoo-dev") << QStringLiteral("lintfoo") << 1
        << QStringList{QStringLiteral("foo-utils"), QStringLiteral("command lintfoo")} << QStringList{};
    // lintfoo is covered by foo-utils, so nosuchtool alone has to cause the 1.
    QTest::newRow("command not installed")
        << base + QStringLiteral(" libqt6opengl6-dev") << QStringLiteral("lintfoo nosuchtool") << 1
        << QStringList{QStringLiteral("command nosuchtool")} << QStringList{};
    QTest::newRow("command of no package")
        << base + QStringLiteral(" libqt6opengl6-dev") << QStringLiteral("orphan") << 1
        << QStringList{QStringLiteral("orphan"), QStringLiteral("belongs to no Debian package")} << QStringList{};
}

void TestDepCheck::verdict()
{
    QFETCH(QString, packages);
    QFETCH(QString, commands);
    QFETCH(int, code);
    QFETCH(QStringList, named);
    QFETCH(QStringList, notNamed);

    Machine m;
    makeMachine(m);
    const Result r = run(m, packages, commands);
    // The script's output goes into the failure message, because the exit code alone does not say
    // which requirement failed.
    QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1:\n%2").arg(r.code).arg(r.output)));
    for (const QString &n : named)
        QVERIFY2(r.output.contains(n), qPrintable(n + QStringLiteral(" not in:\n") + r.output));
    for (const QString &n : notNamed)
        QVERIFY2(!r.output.contains(n), qPrintable(n + QStringLiteral(" wrongly in:\n") + r.output));
}

// The folder holds no CMakeCache.txt. The code 2 keeps "cannot check" apart from the 1 that means
// a package is missing.
void TestDepCheck::refusesAnUnconfiguredBuild()
{
    QTemporaryDir empty;
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral(TAVLIN_DEPCHECK_SCRIPT), empty.path()});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2);
}

// No widgets or windows are used, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestDepCheck)
#include "tst_depcheck.moc"
