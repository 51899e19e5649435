#pragma once

// A catalogue of the real layout with the settings object and the column
// names, the error log and recorded messages (CommonFixture), the templates
// folder in a temporary folder, and helpers that run outside tools.

#include "maintenance/maintenancefixture.h"

#include "app/windows/progresswindow.h"
#include "export/export.h"
#include "platform/appfolders.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>

// Presses the cancel button of the open progress window the k-th time
// window events run while one is shown.
class CancellingPump : public EventPump
{
public:
    int cancelAt = -1;
    int steps = 0;
    void processEvents() override
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<frmAnimationFortschritt *>(w);
            if (progress && progress->isVisible() && ++steps == cancelAt)
                progress->cmdAbbrechen->click();
        }
    }
    void wait(int) override {}
};

class ExportFixture : public MaintenanceFixture
{
public:
    ExportFixture()
    {
        AppFolders::setCommonDataRoot(dir.filePath(QStringLiteral("data")));
        AppFolders::ensureCommonFolders();
    }
    ~ExportFixture()
    {
        Export::setSaveChooser({});
        AppFolders::setCommonDataRoot(QString());
    }

    // The catalogue of the language and the settings object loaded from its
    // settings row, so the shared helpers read the user's options.
    bool open(Schema::Language lang = Schema::Language::German)
    {
        ErrPair err;
        if (!MaintenanceFixture::open(lang) || !g_objUser->Init(err)) {
            qWarning("open: %s", qPrintable(err.strErrDescr));
            return false;
        }
        return true;
    }

    // Runs a program; its standard output, or a failed test when it fails.
    static bool run(const QString &program, const QStringList &args, QByteArray &out,
                    const QByteArray &input = QByteArray())
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForStarted(10000))
            return false;
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return false;
        out = p.readAllStandardOutput();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    // The files below a folder (relative paths), hidden ones included.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    }
};
