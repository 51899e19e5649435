// The program's real file and folder dialogs open in the database folder,
// not in the folder the program happened to be started from.

#include "app/apphooks.h"
#include "common/general.h"
#include "platform/appfolders.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Opens the program's own open-file and folder dialogs against a scratch common data root and
// checks which folder each one shows. Setup puts the working directory in another scratch folder,
// so a dialog that just followed the working directory would show the wrong path. Each test queues
// a canceller, opens the dialog, then compares the noted folder with databaseFolder().
class TestFileDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_oldWorking;

    QString databaseFolder() const
    {
        return m_root.filePath(QStringLiteral("common/Tavlin V2/Datenbank"));
    }

    // Notes the folder of the dialog that opens next and cancels it.
    static void cancelNextDialog(QString &seen)
    {
        // Must be queued before the dialog opens: the opening call blocks, and the timer fires
        // inside the dialog's own event loop. The caller's string is held by reference, so it has
        // to outlive that call.
        QTimer::singleShot(0, qApp, [&seen] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                seen = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(databaseFolder()));
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("elsewhere"))));
        AppFolders::setCommonDataRoot(m_root.filePath(QStringLiteral("common")));
        m_oldWorking = QDir::currentPath();
        QDir::setCurrent(m_root.filePath(QStringLiteral("elsewhere")));
        // Empty choosers leave no canned answer in place, so the real dialogs open.
        AppDialogs::setOpenFileChooser({});
        General::setFolderChooser({});
    }
    void cleanupTestCase()
    {
        // Leaves the scratch folder before m_root removes it.
        QDir::setCurrent(m_oldWorking);
        AppFolders::setCommonDataRoot({});
    }

    void openFileDialog()
    {
        QString seen;
        cancelNextDialog(seen);
        const QString chosen = AppDialogs::getOpenFileName(
            nullptr, QStringLiteral("Tavlin Datenbank auswählen"),
            QStringLiteral("Tavlin Datenbank (Tavlin.db)"), QStringLiteral("Tavlin.db"), QString());
        QVERIFY(chosen.isEmpty());
        QCOMPARE(seen, databaseFolder());
    }

    void folderDialog()
    {
        QString seen;
        cancelNextDialog(seen);
        QCOMPARE(General().BrowseForFolder(nullptr, QStringLiteral("Bitte Backupordner wählen"),
                                           QString(), AppFolders::FileKind::Catalogue),
                 QString());
        QCOMPARE(seen, databaseFolder());
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
