// A run of tag writes whose files keep their old tags, on a laptop's screen
// of 1366 x 768 pixels, in German and in English: the message says how many
// files kept their tag, and a window of its own, whole on the screen, lists
// every one of them with its reason.

#include "audiofixture.h"
#include "viewrows.h"

#include "support/englishtables.h"
#include "support/fixeddiskprobe.h"
#include "support/screensize.h"

#include "common/systembeep.h"
#include "media/filelistwindow.h"
#include "settings/user.h"
#include "views/audio/ctlaudio.h"
#include "views/audio/tagrefusals.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

// The first case drives TagRefusals directly; the second reaches it through the view's own write
// paths. They share no members, but the second sets process-wide hooks (text provider, settings,
// drive probe, beep) and has to undo them before its locals go.
class tst_TagRefusals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The files a Cancel left with their old tag are listed in the window
    // of the refusals, each with what became of it, not ten at a time in
    // the message; the message tells the refused file.
    void filesACancelLeftAreListedInTheWindow()
    {
        TagRefusals refusals;
        const QString refused = QStringLiteral("/m/refused.mp3");
        // The reason comes in as path, colon, blank and text. The message repeats it in that form,
        // while the window puts the path on one line and the text, indented by four blanks, on the
        // next.
        refusals.add(refused, refused + QStringLiteral(": kein Audio"));
        QStringList expected{refused, QStringLiteral("    kein Audio")};
        for (int i = 0; i < 612; ++i) {
            const QString path = QStringLiteral("/m/%1.mp3").arg(i);
            refusals.addCancelled(path);
            expected << path
                     << QStringLiteral("    Abgebrochen, bevor ihr Tag geschrieben wurde; sie "
                                       "behält ihren alten Tag.");
        }
        // Refused and cancelled files are counted apart: size() is 1 although 613 files are held.
        // The heading's number, 1 + 612, takes both in.
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals.cancelled(), 612);
        QCOMPARE(refusals.messagePart(),
                 QStringLiteral("Der Tag folgender Dateien konnte nicht geschrieben werden; die "
                                "Dateien sind unverändert:\n\n/m/refused.mp3: kein Audio"));
        FileListWindow *window = refusals.showList(nullptr);
        QVERIFY(window);
        // A failing check returns from the case early, and the guard then still closes the window.
        // The null check stands before it because the guard calls through the pointer.
        const auto close = qScopeGuard([&] { window->close(); });
        QCOMPARE(window->txtList->toPlainText().split(QLatin1Char('\n')), expected);
        QVERIFY(window->lblHeading->text().contains(QStringLiteral("613")));
    }

    // The menu's write-back and the write after a multi-change, over 200
    // files that are no audio (text in files named .mp3).
    void manyRefusalsAreListedInAWindowThatFits_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("multiChange");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reason");
        // The 200 in both texts is the number of files the case writes in its loop, so texts and
        // loop have to change together.
        const QString german = QStringLiteral("Der Tag von 200 Dateien konnte nicht geschrieben "
                                              "werden; die Dateien sind unverändert. Ein eigenes "
                                              "Fenster nennt jede mit dem Grund.");
        const QString english = QStringLiteral("The tag of 200 files could not be written; the "
                                               "files are unchanged. A window of its own names "
                                               "each with its reason.");
        const QString germanReason =
            QStringLiteral("Die Datei ist keine Audiodatei, deren Tag geschrieben werden kann.");
        const QString englishReason =
            QStringLiteral("The file is not audio of a kind whose tag the program can write.");
        QTest::newRow("German, write back")
            << false << false << german << QStringLiteral("Nicht geschriebene Tags")
            << germanReason;
        QTest::newRow("English, after a multi-change")
            << true << true << english << QStringLiteral("Tags not written") << englishReason;
    }
    void manyRefusalsAreListedInAWindowThatFits()
    {
        QFETCH(bool, english);
        QFETCH(bool, multiChange);
        QFETCH(QString, told);
        QFETCH(QString, title);
        QFETCH(QString, reason);
        AudioFixture fixture;
        QVERIFY(fixture.seed());
        FixedDiskProbe probe;
        DriveProbe::setInstance(&probe);
        setSystemBeepHandler([] {});
        g_objUser.reset(new User);
        g_objUser->setAudioModuleIsActive(true);
        // The multi-change row turns automatic tag writing on, so that saving the change goes on
        // to the tags; the other row leaves it off and asks for the write through the menu.
        g_objUser->setAutoTagWrite(multiChange);
        // The view's texts and the tag writer's, in English.
        EnglishTables views(QStringLiteral("views"));
        EnglishTables media(QStringLiteral("media"));
        // The media table is asked first and its answer becomes the fallback handed to the views
        // table. The lambda holds references to both tables, so it has to be taken out before they
        // are destroyed.
        if (english)
            Services::setTextProvider([&](int number, const QString &german) {
                return views.GetString(number, media.GetString(number, german));
            });
        // Declared after the probe and both tables, and so run before they are destroyed: neither
        // the probe pointer nor the provider's references outlast them. The view, declared later
        // still, goes before the settings do.
        const auto back = qScopeGuard([] {
            Services::setTextProvider({});
            g_objUser.reset();
            DriveProbe::setInstance(nullptr);
            setSystemBeepHandler({});
        });

        const QDir folder(fixture.dir.filePath(QStringLiteral("music")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        QStringList ids;
        QStringList paths;
        QStringList rows;
        for (int i = 0; i < 200; ++i) {
            // Files count from 0 and IDs from 100: i = 5 gives ID 105 and a file name that begins
            // with 5. The view's condition ID >= 100 takes all 200 in.
            const QString id = QString::number(100 + i);
            const QString path =
                folder.filePath(QStringLiteral("%1 Ein Lied mit einem langen Namen.mp3").arg(i));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no sound in here\n");
            file.close();
            ids << id;
            paths << path;
            // The two-argument arg() fills both %1 places with the ID and replaces in one pass, so
            // nothing inside the path is taken for a place mark. The 200 rows then go in with one
            // INSERT.
            rows << QStringLiteral("(%1, '%2', 'Lied %1', 0, 0, (SELECT ID FROM tblMedium WHERE "
                                   "Medium = 'MP3'), (SELECT ID FROM tblQuelle WHERE Quelle = "
                                   "'Festplatte'))")
                        .arg(id, path);
        }
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {QStringLiteral("INSERT INTO tblAudioMain (ID, Dateipfad, Liedtitel, "
                                         "IsCD, Schreibgeschützt, nMedium, nQuelle) VALUES ") +
                          rows.join(QStringLiteral(", "))}));

        ctlAudio view;
        view.resize(900, 700);
        ErrPair err;
        QVERIFY2(view.Init(QStringLiteral("SELECT ID, Songtitel, Interpret, Album FROM AudioMain "
                                          "WHERE ID >= 100 ORDER BY ID"),
                           err),
                 qPrintable(err.strErrDescr));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Emptied so that the count of 1 below covers the messages of this run alone.
        fixture.messages->shown.clear();
        if (multiChange) {
            ViewRows::selectRowOf(view, ids.first());
            ViewRows::selectRows(view, ids);
            view.MultiChange();
            view.cboAlbum->setEditText(QStringLiteral("Gold"));
            view.SaveChanges();
        } else {
            ViewRows::selectRows(view, ids);
            view.mnuAudioTagWriteBack_Click();
        }

        // The message only counts the files.
        QCOMPARE(fixture.messages->shown.size(), 1);
        QCOMPARE(fixture.messages->shown.first().text, told);
        QCOMPARE(fixture.messages->shown.first().icon, MessageService::Icon::Warning);

        FileListWindow *window = nullptr;
        // The view opens the window itself, so the case looks for it among the visible top-level
        // widgets.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *shown = qobject_cast<FileListWindow *>(top); shown && shown->isVisible())
                window = shown;
        }
        QVERIFY(window);
        const auto close = qScopeGuard([&] { window->close(); });
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->objectName(), TagRefusals::windowName());
        QCOMPARE(window->windowTitle(), title);
        const QRect area = window->screen()->availableGeometry();
        QCOMPARE(area.size(), QSize(1366, 768));
        // frameGeometry() takes in the title bar and the border, which geometry() leaves out; a
        // window whose inside fits could still have its title bar off the screen.
        const QRect frame = window->frameGeometry();
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        // The button's own coordinates start at 0,0; mapToGlobal() turns them into screen
        // coordinates, the ones the area is given in.
        const QRect button(window->cmdClose->mapToGlobal(QPoint(0, 0)), window->cmdClose->size());
        QVERIFY(area.contains(button));
        // The height the wrapped text needs at the label's present width must not exceed the
        // label's height, or its last lines would be cut off.
        QVERIFY(window->lblHeading->heightForWidth(window->lblHeading->width()) <=
                window->lblHeading->height());
        // Every file, on a line of its own, its reason on the next.
        QStringList expected;
        for (const QString &path : std::as_const(paths))
            expected << path << QStringLiteral("    ") + reason;
        QCOMPARE(window->txtList->toPlainText().split(QLatin1Char('\n')), expected);
        // A maximum above 0 means that the 400 lines do not fit the list's height and can be
        // scrolled.
        QVERIFY(window->txtList->verticalScrollBar()->maximum() > 0);

        const QString grabs = QStringLiteral(TAVLIN_BUILD_DIR "/test-output/grabs");
        QVERIFY(QDir().mkpath(grabs));
        QVERIFY(window->grab().save(grabs +
                                    (english ? QStringLiteral("/tags-not-written-200-en.png")
                                             : QStringLiteral("/tags-not-written-200-de.png"))));
    }
};

// The two numbers give the screen the cases run on; the check of the available area expects the
// same size.
TAVLIN_TEST_MAIN_ON_SCREEN(tst_TagRefusals, 1366, 768)
#include "tst_tagrefusals.moc"
