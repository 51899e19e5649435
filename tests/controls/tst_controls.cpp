/*
 * Exercises the animation control ctlZintra, the form header ctlOrvane, the settings group
 * ctl_Esmolt and their about box. The tests find a control's parts by object name and check
 * geometry, message texts and pixels of a rendered grab, so most controls never appear on screen.
 * Animation steps come from calling the timer's slot directly instead of waiting for it. init()
 * installs fresh recording services before every test and data row, so message counts start at
 * zero. Layout values are partly in twips, 15 to a pixel.
 */
#include "controls/controls.h"
#include "controls/twips.h"
#include "errlog/krondel.h"
#include "platform/services.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(TAVLIN_TEST_DATA "/controls/") + name;
}

// Leads from the test data folder to the program's resources, so the tests load the animations
// that are shipped and not copies of them.
QString shippedResource(const QString &name)
{
    return QStringLiteral(TAVLIN_TEST_DATA "/../../resources/program/Ressourcen/") + name;
}

QColor colourAt(QWidget *w, int x, int y)
{
    // grab() renders the widget with its children even when it is not shown; x and y count from
    // the control's top left corner.
    return w->grab().toImage().pixelColor(x, y);
}

// True when the rectangle holds a pixel clearly darker than the background.
bool hasInk(const QImage &image, const QRect &rect)
{
    // The limit of 100 lies below the mid grey of a groove (0x80 is 128), so text counts as ink
    // and such a line does not. Both ends of the rectangle are included, since right() and
    // bottom() name its last pixels.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                return true;
    return false;
}

void tick(ctlZintra &z)
{
    // Runs the slot by its name and at once, as control and test share a thread. The animation
    // moves by exactly one frame, however long the frame's delay is.
    QVERIFY(QMetaObject::invokeMethod(&z, "tmrInterval_Timer"));
}

QTimer *frameTimer(ctlZintra &z)
{
    return z.findChild<QTimer *>(QStringLiteral("tmrInterval"));
}

QList<QLabel *> frameElements(ctlZintra &z)
{
    // The cast relies on the name imgGif being given to labels alone. The last entry is the
    // topmost element, because raising a widget moves it to the end of the children.
    QList<QLabel *> out;
    for (QObject *child : z.children()) // children() follows the stacking order
        if (child->objectName() == QLatin1String("imgGif"))
            out << static_cast<QLabel *>(child);
    return out;
}

} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() for every test. The object is handed to Services, and nothing in this
    // class deletes it.
    RecordingMessageService *m_messages = nullptr;
    CountingEventPump *m_events = nullptr;
    // A member, so the folder exists as long as the settings store that initTestCase() points at
    // it.
    QTemporaryDir m_settingsDir;

private Q_SLOTS:
    void initTestCase() { Services::setSettings(new IniSettingsStore(m_settingsDir.path())); }

    void init()
    {
        m_messages = new RecordingMessageService;
        Services::setMessages(m_messages);
        m_events = new CountingEventPump;
        Services::setEvents(m_events);
    }

    // ----------------------------------------------------------- ctlZintra

    void zintraRejectsBadNames_data()
    {
        // In the silent rows the refusal and the reset are the same, but no message appears.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("silent");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("empty, silent") << QString() << true;
        // The last extension counts, and here that is "bak".
        QTest::newRow("further extension") << QStringLiteral("Animation.gif.bak") << false;
        QTest::newRow("no dot") << QStringLiteral("Animation") << false;
        QTest::newRow("other extension, silent")
            << fixture(QStringLiteral("make_fixtures.py")) << true;
    }

    void zintraRejectsBadNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, silent);
        ctlZintra z;
        // A good animation is loaded first, so that the reset has frames, size and a running timer
        // to undo.
        QVERIFY(z.LoadGifFile(fixture(QStringLiteral("three_frames.gif")), true));
        QVERIFY(frameTimer(z)->isActive());

        QVERIFY(!z.LoadGifFile(name, true, silent));

        QCOMPARE(m_messages->shown.size(), silent ? 0 : 1);
        if (!silent) {
            QVERIFY(m_messages->shown.first().text.startsWith(
                QStringLiteral("Es wurde keine Datei übergeben")));
            QCOMPARE(m_messages->shown.first().title, QStringLiteral("Zintra"));
        }
        // Reset: empty control of its design size, timer off, normal mode.
        QCOMPARE(z.size(), QSize(80, 103));
        QVERIFY(!frameTimer(z)->isActive());
        // The refused call asked for the optimised mode too, so false here shows that the reset
        // comes after the argument was taken or overrides it.
        QVERIFY(!z.OptimizeZintra());
        // The control is not shown, so isVisible() would be false in any case; isVisibleTo() tells
        // whether the label would appear along with the control.
        QVERIFY(!z.findChild<QLabel *>(QStringLiteral("picGif"))->isVisibleTo(&z));
        // Of the elements for the single frames, the first survives the reset.
        QCOMPARE(frameElements(z).size(), 1);
    }

    void zintraNameCheckIgnoresCase()
    {
        QTemporaryDir dir;
        const QString mixed = dir.filePath(QStringLiteral("Frames.gIf"));
        QVERIFY(QFile::copy(fixture(QStringLiteral("three_frames.gif")), mixed));
        ctlZintra z;
        QVERIFY(z.LoadGifFile(mixed, false));
        QVERIFY(m_messages->shown.isEmpty());

        // A bare "gif" passes the name check and then fails on the missing file.
        QVERIFY(!z.LoadGifFile(QStringLiteral("gif"), false));
        QCOMPARE(m_messages->shown.size(), 1);
        // This wording belongs to the normal mode. In the optimised mode the same error 53 is
        // reported as "Error no. 53", see zintraMissingFileKeepsState().
        QVERIFY(m_messages->shown.first().text.startsWith(QStringLiteral("Fehler Nr. 53 - ")));
    }

    void zintraRejectsFileWithoutGif()
    {
        ctlZintra z;
        // The name passes the check and the content does not. Unlike a missing file, this resets
        // the control, as the size and the mode below show.
        QVERIFY(!z.LoadGifFile(fixture(QStringLiteral("not_a_gif.gif")), true));
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY(m_messages->shown.first().text.startsWith(
            QStringLiteral("Bei der übergebenen Datei handelt es sich nicht um eine animierte")));
        QVERIFY(m_messages->shown.first().text.contains(Krondel::supportAddress()));
        QVERIFY(!z.OptimizeZintra());
        QCOMPARE(z.size(), QSize(80, 103));
    }

    void zintraMissingFileKeepsState()
    {
        ctlZintra z;
        QVERIFY(!z.LoadGifFile(fixture(QStringLiteral("missing.gif")), true));
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().icon, MessageService::Icon::Critical);
        QVERIFY(m_messages->shown.first().text.contains(QStringLiteral("\n\nError no. 53 - ")));
        // Nothing is reset after such a failure.
        QVERIFY(z.OptimizeZintra());
    }

    // The frames are decoded from memory: a temporary folder that cannot take
    // a fixed "tmp.gif" does not stop the animation, and nothing is left there.
    void zintraNeedsNoTemporaryFile()
    {
        QTemporaryDir temp;
        // A folder of that name stands in the way, so creating a file "tmp.gif" there would fail.
        QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("tmp.gif")));
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        ctlZintra z;
        // The result is kept and checked after TMPDIR is restored. A failing QVERIFY returns at
        // once and would leave the changed variable to the following tests.
        const bool loaded = z.LoadGifFile(fixture(QStringLiteral("three_frames.gif")), false);
        // A null array means the variable was not set, an empty one that it was set to nothing;
        // the two are restored differently.
        if (saved.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved);
        QVERIFY(loaded);
        QCOMPARE(z.frameCount(), 3);
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("tmp.gif")});
    }

    void zintraCyclesWholeFrames()
    {
        ctlZintra z;
        QVERIFY(z.LoadGifFile(fixture(QStringLiteral("three_frames.gif")), false));
        QCOMPARE(z.frameCount(), 3);
        // Delays are in milliseconds. 40000 is more than a signed 16-bit number can hold and must
        // arrive whole.
        QCOMPARE(z.frameDelays(), (QList<int>{50, 70, 40000}));
        QCOMPARE(z.size(), QSize(20, 10));
        // After loading, the timer starts with 100 whatever the first frame's delay is. The 50 of
        // frame 0 takes effect once the animation comes round to it again.
        QCOMPARE(frameTimer(z)->interval(), 100);
        QVERIFY(frameTimer(z)->isActive());
        QVERIFY(!z.TimerEnabled()); // never written, although it runs
        QCOMPARE(colourAt(&z, 5, 5), QColor(Qt::red));

        // Each tick shows the next frame and then sets that frame's own delay as the interval;
        // after frame 2 the counter returns to 0.
        const struct
        {
            int frame;
            QColor colour;
            int interval;
        } steps[] = {{1, Qt::green, 70}, {2, Qt::blue, 40000}, {0, Qt::red, 50}};
        for (const auto &step : steps) {
            tick(z);
            QCOMPARE(z.currentFrame(), step.frame);
            QCOMPARE(colourAt(&z, 5, 5), step.colour);
            QCOMPARE(frameTimer(z)->interval(), step.interval);
            QVERIFY(frameTimer(z)->isActive());
        }
    }

    void zintraStacksOptimisedFrames()
    {
        QWidget host;
        auto *z = new ctlZintra(&host);
        // Moved away from the host's corner, so that a mix-up of host and control coordinates
        // would show in the frame positions.
        z->move(10, 10);
        QVERIFY(z->LoadGifFile(fixture(QStringLiteral("optimised.gif")), true));
        // Fetched once, while the stacking order still equals the frame order. Frames may be
        // raised later, so the indexes below refer to this list.
        const QList<QLabel *> elements = frameElements(*z);
        QCOMPARE(elements.size(), 3);
        // In this mode each frame is an element of its own, placed at its offset from the first
        // one, and may be smaller than the picture.
        QCOMPARE(elements.at(1)->pos() - elements.at(0)->pos(), QPoint(10, 5));
        QCOMPARE(elements.at(2)->pos() - elements.at(0)->pos(), QPoint(20, 0));
        QCOMPARE(elements.at(1)->size(), QSize(8, 6));
        QCOMPARE(z->size(), QSize(30, 20));
        QCOMPARE(z->frameDelays(), (QList<int>{100, 200, 300}));
        QVERIFY(elements.at(0)->isVisibleTo(z));
        QVERIFY(!elements.at(1)->isVisibleTo(z));

        tick(*z);
        QCOMPARE(z->currentFrame(), 1);
        QVERIFY(elements.at(1)->isVisibleTo(z));
        // Frame 1 covers x 10 to 17 and y 5 to 10, so (12, 7) lies in it, while (2, 2) still shows
        // frame 0 beneath.
        QCOMPARE(colourAt(z, 12, 7), QColor(Qt::red));
        QCOMPARE(colourAt(z, 2, 2), QColor(Qt::white));
        QCOMPARE(frameTimer(*z)->interval(), 200);

        tick(*z);
        QCOMPARE(z->currentFrame(), 2);
        QVERIFY(elements.at(2)->isVisibleTo(z));
        QCOMPARE(frameElements(*z).last(), elements.at(2)); // newest frame on top
        QCOMPARE(colourAt(z, 22, 2), QColor(Qt::green));

        tick(*z);
        // Starting over hides the later frames again; otherwise they would go on covering frame 0.
        QCOMPARE(z->currentFrame(), 0);
        QVERIFY(!elements.at(1)->isVisibleTo(z));
        QVERIFY(!elements.at(2)->isVisibleTo(z));
        QCOMPARE(frameTimer(*z)->interval(), 100);
    }

    void zintraStopsOnZeroDelay()
    {
        ctlZintra z;
        QVERIFY(z.LoadGifFile(fixture(QStringLiteral("zero_delay.gif")), false));
        // The interval of 100 set by loading allows this first tick. Frame 1 then brings the delay
        // 0, which stops the timer with that frame on display.
        tick(z);
        QCOMPARE(z.currentFrame(), 1);
        QCOMPARE(colourAt(&z, 5, 5), QColor(Qt::green));
        QVERIFY(!frameTimer(z)->isActive());
        // A QTimer with interval 0 would fire on every pass of the event loop, so enabling it must
        // not start it.
        z.setTimerEnabled(true); // still no ticks with an interval of 0
        QVERIFY(!frameTimer(z)->isActive());

        // Loading again sets the starting interval anew, and the timer runs once more.
        QVERIFY(z.LoadGifFile(fixture(QStringLiteral("zero_delay.gif")), false));
        QVERIFY(frameTimer(z)->isActive());
    }

    void zintraTimerEnabledStopsAndResumes()
    {
        ctlZintra z;
        QVERIFY(z.LoadGifFile(fixture(QStringLiteral("three_frames.gif")), false));
        // Leaves the control at frame 1 with its delay of 70. Stopping and resuming must keep
        // both: resuming neither goes back to the first frame nor to the starting interval.
        tick(z);
        z.setTimerEnabled(false);
        QVERIFY(!z.TimerEnabled());
        QVERIFY(!frameTimer(z)->isActive());
        QCOMPARE(z.currentFrame(), 1);
        z.setTimerEnabled(true);
        // True because it was written. The property returns the last value set and not the state
        // of the timer, compare zintraCyclesWholeFrames().
        QVERIFY(z.TimerEnabled());
        QVERIFY(frameTimer(z)->isActive());
        QCOMPARE(frameTimer(z)->interval(), 70);
    }

    void zintraReloadKeepsFrameCounter()
    {
        ctlZintra z;
        QVERIFY(z.LoadGifFile(fixture(QStringLiteral("three_frames.gif")), false));
        // Two ticks bring the counter to 2. Loading does not reset it, so it then points past the
        // single frame of the new file.
        tick(z);
        tick(z);
        QVERIFY(z.LoadGifFile(fixture(QStringLiteral("single.gif")), false));
        QCOMPARE(z.frameCount(), 1);
        QCOMPARE(z.currentFrame(), 2);
        // The next number, 3, is beyond the last frame and wraps to 0, so the counter is valid
        // again after one tick.
        tick(z);
        QCOMPARE(z.currentFrame(), 0);
        QCOMPARE(colourAt(&z, 3, 3), QColor(Qt::yellow));
        QCOMPARE(frameTimer(z)->interval(), 250);
        tick(z); // one frame: it is shown again
        QCOMPARE(z.currentFrame(), 0);
    }

    void zintraLoadsShippedAnimations_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("optimised");
        QTest::newRow("compaction") << QStringLiteral("Animation_Kompression.gif") << false;
        QTest::newRow("migration") << QStringLiteral("Animation_Migration.gif") << false;
        QTest::newRow("DVD look-up") << QStringLiteral("Animation_Brenvik.gif") << true;
    }

    void zintraLoadsShippedAnimations()
    {
        QFETCH(QString, file);
        QFETCH(bool, optimised);
        ctlZintra z;
        QVERIFY(z.LoadGifFile(shippedResource(file), optimised));
        QVERIFY(m_messages->shown.isEmpty());
        // The two ticks below end at frame 2. With two frames they would be back at frame 0 and
        // the pictures would be equal.
        QVERIFY(z.frameCount() > 2);
        // A delay of 0 would stop the animation at that frame, see zintraStopsOnZeroDelay().
        for (int delay : z.frameDelays())
            QVERIFY(delay > 0);
        if (optimised) {
            for (QLabel *element : frameElements(z)) {
                QVERIFY(!element->pixmap().isNull());
                // A child is clipped at its parent's edge, so an element reaching beyond the
                // control would be cut off.
                QVERIFY(z.rect().contains(element->geometry()));
            }
        }
        const QImage shown = z.grab().toImage();
        tick(z);
        tick(z);
        QVERIFY(z.grab().toImage() != shown); // it moves
    }

    void zintraStoredSettings()
    {
        ctlZintra z;
        PropertyBag missing;
        missing.WriteProperty(QStringLiteral("Zintra"), fixture(QStringLiteral("missing.gif")));
        // Reading the settings loads the named file at once.
        z.ReadProperties(missing); // tried silently
        QVERIFY(m_messages->shown.isEmpty());
        QVERIFY(!frameTimer(z)->isActive());

        PropertyBag stored;
        // Keys are found whatever their letter case: "zintra" here, "Zintra" above.
        stored.WriteProperty(QStringLiteral("zintra"), fixture(QStringLiteral("optimised.gif")));
        // The third argument is the default. A value equal to it is not stored, which is why the
        // bag written below, with the mode switched off, holds one key.
        stored.WriteProperty(QStringLiteral("ZintraOptimized"), true, false);
        z.ReadProperties(stored);
        QVERIFY(z.OptimizeZintra());
        QCOMPARE(z.Zintra(), fixture(QStringLiteral("optimised.gif")));
        QCOMPARE(frameElements(z).size(), 3);
        QVERIFY(frameTimer(z)->isActive());

        PropertyBag written;
        z.setOptimizeZintra(false);
        z.WriteProperties(written);
        QCOMPARE(written.keys(), QStringList{QStringLiteral("Zintra")});
    }

    void zintraClick()
    {
        ctlZintra z;
        QVERIFY(z.LoadGifFile(fixture(QStringLiteral("three_frames.gif")), false));
        z.show();
        QSignalSpy clicks(&z, &ctlZintra::Click);
        // The click lands on the label that covers the control and has to come out as the
        // control's own signal.
        QTest::mouseClick(z.findChild<QLabel *>(QStringLiteral("picGif")), Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
    }

    // ----------------------------------------------------------- ctlOrvane

    void orvaneDefaultLook()
    {
        ctlOrvane header;
        QCOMPARE(header.metaObject()->className(), "ctlOrvane");
        QCOMPARE(header.property("FormTitle").toString(), QStringLiteral("Formtitel"));
        QCOMPARE(header.property("FormDescription").toString(),
                 QStringLiteral("Hier kommt die Formbeschreibung hin...diese kann auch durchaus "
                                "1 - 2  Zeilen einnehmen"));
        QVERIFY(header.FormLogo32Px().isNull());
        QVERIFY(header.ProductLogo32Px().isNull());

        auto *title = header.findChild<QLabel *>(QStringLiteral("lblFormTitle"));
        auto *description = header.findChild<QLabel *>(QStringLiteral("lblFormDescription"));
        QVERIFY(title->font().bold());
        QCOMPARE(title->font().pointSizeF(), 9.75);
        QVERIFY(!description->font().bold());
        QCOMPARE(description->font().pointSizeF(), 8.25);
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(description->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(title->geometry(), QRect(44, 4, 267, 16));
        QCOMPARE(description->geometry(), QRect(44, 21, 312, 28));

        const QImage shown = header.grab().toImage();
        // Both samples lie just inside the corners and show that the background is white over the
        // full area.
        QCOMPARE(shown.pixelColor(1, 1), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(Qt::white));
        QVERIFY(hasInk(shown, title->geometry()));
        QVERIFY(hasInk(shown, description->geometry()));
        // The description's second line is drawn too.
        QVERIFY(hasInk(shown, description->geometry().adjusted(0, 14, 0, 0)));
    }

    void orvaneLayout_data()
    {
        // The logo stands 540 twips from the right edge: 480 for its 32 pixels and 60 as margin.
        // The title gets the width less 2000, the description the width less 1320. A negative
        // result leaves the old width: at 1500 the title would get -500, while the description
        // still gets 180.
        QTest::addColumn<int>("widthTwips");
        QTest::addColumn<int>("logoLeftTwips");
        QTest::addColumn<int>("titleWidthTwips");       // -1: as before
        QTest::addColumn<int>("descriptionWidthTwips"); // -1: as before
        QTest::newRow("6000") << 6000 << 5460 << 4000 << 4680;
        QTest::newRow("1500") << 1500 << 960 << -1 << 180;
        QTest::newRow("1000") << 1000 << 460 << -1 << -1;
        QTest::newRow("12000") << 12000 << 11460 << 10000 << 10680;
    }

    void orvaneLayout()
    {
        QFETCH(int, widthTwips);
        QFETCH(int, logoLeftTwips);
        QFETCH(int, titleWidthTwips);
        QFETCH(int, descriptionWidthTwips);
        ctlOrvane header;
        header.show(); // hidden widgets get their resize event only when shown
        // Gives title and description a known width first, so that "as before" has a defined
        // meaning.
        header.resize(Twips::toPixels(9000), header.height());
        auto *title = header.findChild<QLabel *>(QStringLiteral("lblFormTitle"));
        auto *description = header.findChild<QLabel *>(QStringLiteral("lblFormDescription"));
        auto *logo = header.findChild<QLabel *>(QStringLiteral("imgProductLogo"));
        const int titleBefore = title->width();
        const int descriptionBefore = description->width();

        header.resize(Twips::toPixels(widthTwips), header.height());
        QCOMPARE(logo->x(), Twips::toPixels(logoLeftTwips));
        QCOMPARE(title->width(),
                 titleWidthTwips < 0 ? titleBefore : Twips::toPixels(titleWidthTwips));
        QCOMPARE(description->width(), descriptionWidthTwips < 0
                                           ? descriptionBefore
                                           : Twips::toPixels(descriptionWidthTwips));
        QCOMPARE(title->pos(), QPoint(44, 4));
    }

    void orvaneResizesWithForm()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *header = new ctlOrvane(&form);
        header->setFormTitle(QStringLiteral("Datenbankkompression"));
        layout->addWidget(header);
        layout->addStretch();
        form.resize(600, 300);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(header->width(), 600);
        // The layout stretches the header across the form, but its height stays at 750 twips, 50
        // pixels.
        QCOMPARE(header->height(), Twips::toPixels(750));
        // 36 pixels are the 540 twips of the logo rule in orvaneLayout_data().
        QCOMPARE(header->findChild<QLabel *>(QStringLiteral("imgProductLogo"))->x(), 600 - 36);

        form.resize(800, 300);
        // The layout may pass the new size on later, so the check keeps processing events until
        // the width arrives.
        QTRY_COMPARE(header->width(), 800);
        QCOMPARE(header->findChild<QLabel *>(QStringLiteral("imgProductLogo"))->x(), 800 - 36);
        QCOMPARE(header->findChild<QLabel *>(QStringLiteral("lblFormDescription"))->width(),
                 Twips::toPixels(800 * 15 - 1320));
    }

    void orvaneTextsAndPictures()
    {
        ctlOrvane header;
        const QString title = QStringLiteral("  Suche  ");
        QVERIFY(header.setProperty("FormTitle", title)); // by name, as the localisation does
        QCOMPARE(header.FormTitle(), title);             // not trimmed

        QPixmap logo(48, 48);
        logo.fill(Qt::blue);
        header.setProductLogo32Px(logo);
        header.show();
        auto *image = header.findChild<QLabel *>(QStringLiteral("imgProductLogo"));
        QCOMPARE(image->size(), QSize(48, 48)); // takes the picture's size
        header.resize(400, header.height());
        // 400 pixels are 6000 twips. The larger logo takes 720 of them (48 times 15) and the
        // margin 60, so its left edge is at 5220 twips, pixel 348.
        QCOMPARE(image->x(), Twips::toPixels(6000 - 720 - 60));
    }

    void orvaneStoredSettings()
    {
        ctlOrvane designed;
        // An empty title gets no key in the bag, and reading turns the absent key into the
        // placeholder. An empty title therefore comes back as "Formtitel".
        designed.setFormTitle(QString());
        designed.setFormDescription(QStringLiteral("Beschreibung"));
        QPixmap logo(32, 32);
        logo.fill(Qt::red);
        designed.setFormLogo32Px(logo);
        PropertyBag bag;
        designed.WriteProperties(bag);
        QCOMPARE(bag.keys(),
                 (QStringList{QStringLiteral("FormLogo"), QStringLiteral("FormDescription")}));

        ctlOrvane loaded;
        // Shows that reading replaces a title already set, even when the bag has none.
        loaded.setFormTitle(QStringLiteral("vorher"));
        loaded.ReadProperties(bag);
        QCOMPARE(loaded.FormTitle(), QStringLiteral("Formtitel"));
        QCOMPARE(loaded.FormDescription(), QStringLiteral("Beschreibung"));
        QCOMPARE(loaded.FormLogo32Px().toImage().pixelColor(0, 0), QColor(Qt::red));

        // A stored picture that cannot be loaded is skipped; the rest is read.
        PropertyBag broken;
        // Neither key is spelled as the control writes it, so this also covers the search without
        // regard to letter case.
        broken.WriteProperty(QStringLiteral("formlogo"), QByteArray("no picture"));
        broken.WriteProperty(QStringLiteral("FORMTITLE"), QStringLiteral("Titel"));
        loaded.ReadProperties(broken);
        // Still the red logo from the first bag.
        QCOMPARE(loaded.FormLogo32Px().toImage().pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(loaded.FormTitle(), QStringLiteral("Titel"));
    }

    // ----------------------------------------------------------- about box

    void showAboutBuildsFreshBox_data()
    {
        // The expected text is the window title and the label text, joined by "|" as the test
        // joins them.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Zintra") << QStringLiteral("Zintra")
                                << QStringLiteral("Info zum Zintra-Steuerelement|Steuerelement "
                                                  "Zintra,\nVersion 3.1\n\n") +
                                       frmInfo::makerLine();
        QTest::newRow("Orvane") << QStringLiteral("Orvane")
                                << QStringLiteral("Info zum Orvane-Steuerelement|Steuerelement "
                                                  "Orvane,\nVersion 2.0\n\n") +
                                       frmInfo::makerLine();
    }

    void showAboutBuildsFreshBox()
    {
        QFETCH(QString, control);
        QFETCH(QString, expected);
        ctlZintra zintra;
        ctlOrvane orvane;
        // The second call shows that a new box can be built after the first was closed and
        // released.
        for (int call = 0; call < 2; ++call) {
            QString seen;
            QPointer<frmInfo> box;
            // ShowAbout() does not return before the box is closed. The timer is queued beforehand
            // and fires inside the box's own event loop, where it reads the texts and clicks OK.
            QTimer::singleShot(0, [&] {
                box = qobject_cast<frmInfo *>(QApplication::activeModalWidget());
                QVERIFY(box);
                seen = box->windowTitle() + QLatin1Char('|') + box->lblInfo->text();
                QTest::mouseClick(box->cmdOK, Qt::LeftButton);
            });
            if (control == QLatin1String("Zintra"))
                zintra.ShowAbout();
            else
                orvane.ShowAbout();
            QCOMPARE(seen, expected);
            QVERIFY(box.isNull()); // released once closed
        }
    }

    void infoTextDropsLeadingZeros()
    {
        // Major and minor number are joined without padding, so 2 and 5 give "2.5".
        QCOMPARE(frmInfo::infoText(QStringLiteral("Mirelle"), 2, 5),
                 QStringLiteral("Steuerelement Mirelle,\nVersion 2.5\n\n") + frmInfo::makerLine());
    }

    // ----------------------------------------------------------- ctl_Esmolt

    void esmoltDefaultLook()
    {
        ctl_Esmolt group;
        QCOMPARE(group.metaObject()->className(), "ctl_Esmolt");
        QCOMPARE(group.property("SettingTitle").toString(), QStringLiteral("Titel"));
        QCOMPARE(group.property("SettingDescription").toString(),
                 QStringLiteral("Beschreibung der Einstellung. Maximal 2 Zeilen!!!"));
        QCOMPARE(group.SettingDescriptionLines(), 1);
        // A new control starts with this icon, whereas reading an empty bag removes it, see
        // esmoltStoredSettings().
        QCOMPARE(group.SettingIcon().size(), QSize(32, 32)); // the design-time icon
        auto *description = group.findChild<QLabel *>(QStringLiteral("lblSettingDescription"));
        QCOMPARE(description->geometry(), QRect(75, 15, 385, 13));
        QCOMPARE(description->font().pointSizeF(), 8.25);
        QCOMPARE(group.size(), QSize(469, 55));
        QVERIFY(hasInk(group.grab().toImage(), description->geometry()));

        // No resize handling: the parts keep their places.
        group.resize(800, 120);
        QCOMPARE(description->geometry(), QRect(75, 15, 385, 13));
    }

    void esmoltTitleRule_data()
    {
        // The lengths matter: "A" is too short to reach the groove's leftmost start, the long
        // title pushes the start far to the right.
        QTest::addColumn<QString>("title");
        QTest::newRow("Startmodul") << QStringLiteral("Startmodul");
        QTest::newRow("very short") << QStringLiteral("A");
        QTest::newRow("long") << QStringLiteral("Automatische Suche nach Aktualisierungen");
    }

    void esmoltTitleRule()
    {
        QFETCH(QString, title);
        ctl_Esmolt group;
        // Set by property name, so the label has to be resized by the property's own setter.
        group.setProperty("SettingTitle", title);
        auto *label = group.findChild<QLabel *>(QStringLiteral("lblSettingTitle"));
        // The text's own width plus 185 twips (a pixel of rounding either way).
        const int advance = label->fontMetrics().horizontalAdvance(title);
        QVERIFY2(qAbs(label->width() - Twips::toPixels(185) - advance) <= 1,
                 qPrintable(QString::number(label->width())));
        QVERIFY(hasInk(group.grab().toImage(), label->geometry()));

        // The groove starts where the title ends, never left of 675 twips.
        const int grooveStart = std::max(label->geometry().right() + 1, 45);
        const QImage shown = group.grab().toImage();
        // The groove is a grey row with a white one beneath it and ends at x = 462. The pixels on
        // either side of it must not be grey, which fixes both ends exactly.
        QCOMPARE(shown.pixelColor(grooveStart, 7), QColor(0x80, 0x80, 0x80));
        QCOMPARE(shown.pixelColor(grooveStart, 8), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(462, 7), QColor(0x80, 0x80, 0x80));
        QVERIFY(shown.pixelColor(grooveStart - 1, 7) != QColor(0x80, 0x80, 0x80));
        QVERIFY(shown.pixelColor(463, 7) != QColor(0x80, 0x80, 0x80));
    }

    void esmoltDescriptionLines_data()
    {
        // One line is 13 pixels or 195 twips high. 168 lines make 32760 twips, which still fits a
        // signed 16-bit number; 169 would make 32955, above its limit of 32767. Refused values
        // leave the label at one line.
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("heightPx");
        QTest::addColumn<int>("readBack");
        QTest::newRow("2") << 2 << true << 26 << 2;
        // The number read back is 2 for any height above one line and 1 otherwise, so 3 reads as 2
        // and 0 as 1.
        QTest::newRow("3") << 3 << true << 39 << 2;
        QTest::newRow("0 hides") << 0 << true << 0 << 1;
        QTest::newRow("168") << 168 << true << 2184 << 2;
        QTest::newRow("169 overflows") << 169 << false << 13 << 1;
        QTest::newRow("256 out of range") << 256 << false << 13 << 1;
        QTest::newRow("-1 out of range") << -1 << false << 13 << 1;
    }

    void esmoltDescriptionLines()
    {
        QFETCH(int, lines);
        QFETCH(bool, accepted);
        QFETCH(int, heightPx);
        QFETCH(int, readBack);
        ctl_Esmolt group;
        // The return value reports whether the number was taken; height and reading show that a
        // refusal changed nothing.
        QCOMPARE(group.setSettingDescriptionLines(lines), accepted);
        QCOMPARE(group.findChild<QLabel *>(QStringLiteral("lblSettingDescription"))->height(),
                 heightPx);
        QCOMPARE(group.SettingDescriptionLines(), readBack);
    }

    void esmoltStoredSettings()
    {
        ctl_Esmolt designed;
        // As with ctlOrvane, an empty title is left out of the bag and comes back as the
        // placeholder.
        designed.setSettingTitle(QString());
        designed.setSettingDescription(QStringLiteral("Zwei Zeilen Beschreibung"));
        designed.setSettingDescriptionLines(2);
        PropertyBag bag;
        designed.WriteProperties(bag);
        // The icon is listed although the test sets none, because the control begins with its
        // design-time icon.
        QCOMPARE(bag.keys(),
                 (QStringList{QStringLiteral("SettingIcon"), QStringLiteral("SettingDescription"),
                              QStringLiteral("SettingDescriptionLines")}));
        QCOMPARE(bag.ReadProperty(QStringLiteral("settingdescriptionlines")).toInt(), 2);

        ctl_Esmolt loaded;
        loaded.ReadProperties(bag);
        QCOMPARE(loaded.SettingTitle(), QStringLiteral("Titel"));
        QCOMPARE(loaded.SettingDescriptionLines(), 2);

        // No stored keys: no icon, placeholder texts, one line.
        ctl_Esmolt empty;
        empty.ReadProperties(PropertyBag());
        QVERIFY(empty.SettingIcon().isNull());
        QCOMPARE(empty.SettingDescription(), ctl_Esmolt::defaultDescription);
        QCOMPARE(empty.findChild<QLabel *>(QStringLiteral("lblSettingDescription"))->height(), 13);
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
