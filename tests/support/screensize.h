#pragma once

// A test's main that runs it on an offscreen screen of width x height
// pixels, such as a laptop's, instead of the platform's default one. The
// platform reads the screen from a file written before the application
// starts.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace ScreenSize {

inline bool useScreen(const QTemporaryDir &dir, int width, int height)
{
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"Test\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                              "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
}

} // namespace ScreenSize

#define TAVLIN_TEST_MAIN_ON_SCREEN(TestObject, width, height)                                      \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir screenDir;                                                                   \
        if (!ScreenSize::useScreen(screenDir, width, height))                                      \
            return 1;                                                                              \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
