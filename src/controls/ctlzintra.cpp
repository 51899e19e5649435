/*
 * Plays an animated GIF by cutting the file into single-frame GIFs at load time and switching
 * between them on a timer. LoadGifFile checks the name, reads the whole file, splits it at the
 * frame markers and hands each piece to processFrame, which decodes it and stores picture and
 * delay. m_blnOptimized picks the store: one stacked label per frame in imgGif, or a pixmap list
 * shown through the single label picGif. After a successful load tmrInterval_Timer advances
 * lngCurrentFrame and makes that frame's delay the next interval. Load failures go through fail,
 * which reports them unless told to be silent.
 */
#include "controls/ctlzintra.h"
#include "platform/boundedread.h"

#include "controls/frminfo.h"
#include "controls/propertybag.h"
#include "controls/twips.h"
#include "errlog/krondel.h"
#include "platform/services.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QTimer>

namespace {

// Zero-length block, extension introducer, graphic-control label: where one
// frame ends and the next begins.
const QByteArray kMarker("\x00\x21\xF9", 3);

// Error numbers of the failure message, as the picture loader reports them.
constexpr int kErrFileNotFound = 53;
constexpr int kErrInputPastEnd = 62;
constexpr int kErrFileAccess = 75;
constexpr int kErrInvalidPicture = 481;

const QSize kResetSize(1200, 1545); // twips

// Low byte first: the bytes 2C 01 give 44 + 256 = 300. The casts keep bytes from 80 hex upwards
// from turning negative. Both i and i + 1 must lie inside b.
int le16(const QByteArray &b, int i)
{
    return quint8(b.at(i)) | (quint8(b.at(i + 1)) << 8);
}

// Decodes one frame file (header plus one frame) from memory. The frame
// file of a middle frame ends with the next frame's "00 21"; the reader is
// given a proper trailer in place of that dangling introducer.
QImage decodeFrame(QByteArray file)
{
    if (file.endsWith(QByteArray("\x00\x21", 2)))
        file[file.size() - 1] = '\x3B';
    else if (!file.endsWith('\x3B'))
        file.append(QByteArray("\x00\x3B", 2));
    // The movie reads from buffer and buffer from file, so both are declared before it and outlive
    // it. The returned image no longer needs them.
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QMovie movie(&buffer, "gif");
    if (!movie.isValid() || !movie.jumpToFrame(0))
        return {};
    return movie.currentImage();
}

} // namespace

ctlZintra::ctlZintra(QWidget *parent) : QWidget(parent)
{
    picGif = new QLabel(this);
    picGif->setObjectName(QStringLiteral("picGif"));
    picGif->move(0, 0);
    picGif->resize(Twips::toPixels(285), Twips::toPixels(285));
    picGif->hide();
    picGif->installEventFilter(this);

    // Element 0 is kept for the control's whole life, because newFrameElement copies its name and
    // box and other methods call imgGif.first() without a check. Its delay is added with it: the
    // two lists must stay equal in length.
    QLabel *first = newFrameElement();
    first->setObjectName(QStringLiteral("imgGif"));
    first->resize(Twips::toPixels(420), Twips::toPixels(420));
    imgGif.append(first);
    m_imgGifDelays.append(0);

    tmrInterval = new QTimer(this);
    tmrInterval->setObjectName(QStringLiteral("tmrInterval"));
    connect(tmrInterval, &QTimer::timeout, this, &ctlZintra::tmrInterval_Timer);

    setControlSize(
        QSize(Twips::toPixels(kResetSize.width()), Twips::toPixels(kResetSize.height())));
}

ctlZintra::~ctlZintra() = default;

QLabel *ctlZintra::newFrameElement()
{
    auto *label = new QLabel(this);
    label->setScaledContents(false);
    label->hide();
    label->installEventFilter(this);
    if (!imgGif.isEmpty()) {
        label->setObjectName(imgGif.first()->objectName());
        label->setGeometry(imgGif.first()->geometry());
    }
    return label;
}

int ctlZintra::frameCount() const
{
    return m_blnOptimized ? int(imgGif.size()) : int(m_aFramePictures.size());
}

QList<int> ctlZintra::frameDelays() const
{
    return m_blnOptimized ? m_imgGifDelays : m_aFrameDelays;
}

void ctlZintra::setControlSize(const QSize &size)
{
    setFixedSize(size);
    updateGeometry();
}

void ctlZintra::setFrameTimerOn(bool on)
{
    m_frameTimerOn = on;
    // An interval of 0 stops the ticks but leaves m_frameTimerOn set, so the next positive
    // interval starts them again. Calling start on a running timer begins its wait anew.
    if (m_frameTimerOn && m_frameInterval > 0)
        tmrInterval->start(m_frameInterval);
    else
        tmrInterval->stop();
}

void ctlZintra::setFrameInterval(qint64 ms)
{
    // An interval the timer cannot take leaves the previous one in force.
    if (ms < 0 || ms > std::numeric_limits<int>::max())
        return;
    m_frameInterval = int(ms);
    setFrameTimerOn(m_frameTimerOn);
}

void ctlZintra::setTimerEnabled(bool enabled)
{
    m_blnTimerEnabled = enabled;
    setFrameTimerOn(enabled);
}

void ctlZintra::setZintra(const QString &fileName)
{
    m_strFileName = fileName;
    // Keeps the current mode and reports failures to the user. The name stays stored even when the
    // load fails.
    LoadGifFile(m_strFileName, m_blnOptimized, false);
}

void ctlZintra::ReadProperties(const PropertyBag &bag)
{
    m_strFileName = bag.ReadProperty(QStringLiteral("Zintra"), QString()).toString();
    m_blnOptimized = bag.ReadProperty(QStringLiteral("ZintraOptimized"), false).toBool();
    setFrameTimerOn(m_blnTimerEnabled);
    // Both values are read before this call, since the mode decides where the frames go. A failure
    // here shows no message.
    LoadGifFile(m_strFileName, m_blnOptimized, true);
}

void ctlZintra::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("Zintra"), m_strFileName, QString());
    bag.WriteProperty(QStringLiteral("ZintraOptimized"), m_blnOptimized, false);
}

void ctlZintra::ShowAbout()
{
    frmInfo::showFor(QStringLiteral("Zintra"), majorVersion, minorVersion,
                     QPixmap(QStringLiteral(":/controls/zintra.png")));
}

void ctlZintra::UnloadFrameImages()
{
    // Frames leave from the end, each together with its delay, so the indexes of both lists keep
    // matching; element 0 remains.
    while (imgGif.size() > 1) {
        delete imgGif.takeLast();
        m_imgGifDelays.removeLast();
    }
}

void ctlZintra::ResetAnimation()
{
    UnloadFrameImages();
    setControlSize(
        QSize(Twips::toPixels(kResetSize.width()), Twips::toPixels(kResetSize.height())));
    picGif->hide();
    imgGif.first()->hide();
    setFrameTimerOn(false);
    m_blnOptimized = false;
}

void ctlZintra::fail(Failure kind, bool silent, int errorNumber, const QString &description)
{
    if (!silent) {
        const QString address = Krondel::supportAddress();
        QStringList lines;
        auto icon = MessageService::Icon::Information;
        switch (kind) {
        case Failure::BadName:
            lines << QStringLiteral("Es wurde keine Datei übergeben, oder es handelt sich nicht um "
                                    "eine *.Gif-Datei.")
                  << QStringLiteral("Bitte verständigen Sie Quorbel (") + address +
                         QStringLiteral(").")
                  << QString()
                  << QStringLiteral("No file has been specified or it is not a *.GIF file.")
                  << QStringLiteral("Please inform Quorbel (") + address + QStringLiteral(").");
            break;
        case Failure::NotAGif:
            lines << QStringLiteral("Bei der übergebenen Datei handelt es sich nicht um eine "
                                    "animierte Gif-Datei.")
                  << QStringLiteral("Bitte prüfen Sie ob die Anwendung fehlerfrei installiert "
                                    "wurde und verständigen Sie bei weiteren Problemen Quorbel (") +
                         address + QStringLiteral(").")
                  << QString() << QStringLiteral("The specified file is not an animated GIF file.")
                  << QStringLiteral("Please check whether the application has been installed "
                                    "correctly and please inform Quorbel (") +
                         address + QStringLiteral(") if you encounter further problems.");
            break;
        case Failure::Other:
            icon = MessageService::Icon::Critical;
            lines << QStringLiteral("Fehler Nr. ") + QString::number(errorNumber) +
                         QStringLiteral(" - ") + description
                  << QStringLiteral("beim Laden des Gif's aufgetreten. Bitte verständigen Sie "
                                    "Quorbel (") +
                         address + QStringLiteral(").")
                  << QString()
                  << QStringLiteral("Error no. ") + QString::number(errorNumber) +
                         QStringLiteral(" - ") + description
                  << QStringLiteral("occurred loading GIF. Please inform Quorbel (") + address +
                         QStringLiteral(").");
            break;
        }
        Services::messages().show(MessageService::join(lines), icon, MessageService::Buttons::Ok,
                                  QStringLiteral("Zintra"), this);
    }
    // A failure after the file was accepted stops where it is: the frames
    // built so far stay, hidden.
    if (kind != Failure::Other)
        ResetAnimation();
}

bool ctlZintra::LoadGifFile(const QString &strFileName, bool blnOptimizeZintra,
                            bool blnDoNotShowErrMsg)
{
    m_blnOptimized = blnOptimizeZintra;
    picGif->hide();
    UnloadFrameImages();
    imgGif.first()->hide();

    // The part after the last "." (the whole name without one) must be GIF.
    const QString extension = strFileName.section(QLatin1Char('.'), -1);
    if (strFileName.isEmpty() ||
        extension.compare(QLatin1String("gif"), Qt::CaseInsensitive) != 0) {
        fail(Failure::BadName, blnDoNotShowErrMsg);
        return false;
    }

    QFile file(strFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        const int number = file.error() == QFileDevice::OpenError && !file.exists()
                               ? kErrFileNotFound
                               : kErrFileAccess;
        fail(Failure::Other, blnDoNotShowErrMsg, number, file.errorString());
        return false;
    }
    // An animation is a few kilobytes; the bound keeps a huge file out.
    QByteArray B;
    // False without a device error means that the size bound was exceeded; a read error falls
    // through to the next check.
    if (!BoundedRead::readAll(file, BoundedRead::PictureBytes, B) &&
        file.error() == QFileDevice::NoError) {
        fail(Failure::Other, blnDoNotShowErrMsg, 7,
             BoundedRead::tooLargeText(strFileName, BoundedRead::PictureBytes));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        fail(Failure::Other, blnDoNotShowErrMsg, kErrFileAccess, file.errorString());
        return false;
    }
    file.close();
    const qsizetype L = B.size();

    // The header is everything up to and including the 0x21 of the first
    // marker; without a marker only the first byte, which fails the check.
    const qsizetype p = B.indexOf(kMarker);
    // Header and frame piece are cut between 21 and F9, so header + data joins up to a whole
    // marker again. With p = 781, H holds bytes 0 to 782.
    const QByteArray H = p >= 0 ? B.left(p + 2) : B.left(1);
    if (!H.startsWith("GIF")) {
        fail(Failure::NotAGif, blnDoNotShowErrMsg);
        return false;
    }

    if (m_blnOptimized) {
        UnloadFrameImages();
    } else {
        m_aFramePictures = {QPixmap()};
        m_aFrameDelays = {0};
    }

    QString error;
    int errorNumber = 0;
    qsizetype s = p + 3; // right after the first marker's 0xF9
    int k = 0;
    for (;;) {
        // Counted before the search, so after the break k is already the number of the last frame.
        ++k;
        // With the first marker at 781 and the next at 2000, s is 784 and D takes bytes 783 to
        // 2001; then s becomes 2003. Searching from s skips the marker just used.
        const qsizetype q = B.indexOf(kMarker, s);
        if (q < 0)
            break;
        // From this frame's 0xF9 up to the 0x00 0x21 of the next marker.
        const QByteArray D = B.mid(s - 1, q + 2 - (s - 1));
        if (!processFrame(k, H, D, error, errorNumber)) {
            fail(Failure::Other, blnDoNotShowErrMsg, errorNumber, error);
            return false;
        }
        s = q + 3;
        Services::events().processEvents();
    }
    // The last frame: everything from its 0xF9 but the file's last two bytes.
    if (s + 1 < L) {
        // With L = 3000 and s = 2003 this takes 996 bytes, 2002 to 2997. The two left out are
        // normally 00 3B, which decodeFrame puts back.
        const QByteArray D = B.mid(s - 1, L - 1 - s);
        if (!processFrame(k, H, D, error, errorNumber)) {
            fail(Failure::Other, blnDoNotShowErrMsg, errorNumber, error);
            return false;
        }
    }

    if (m_blnOptimized) {
        imgGif.first()->show();
        int w = 0;
        int h = 0;
        // The widest and the highest frame may be two different ones. Only their sizes count here,
        // not their offsets.
        for (const QLabel *element : std::as_const(imgGif)) {
            w = std::max(w, element->width());
            h = std::max(h, element->height());
        }
        setControlSize(QSize(w, h));
    } else {
        picGif->setPixmap(m_aFramePictures.first());
        picGif->adjustSize();
        picGif->show();
        Services::events().processEvents();
        setControlSize(picGif->size());
    }

    Services::events().processEvents();
    // The first tick comes after 100 ms; from then on the delay of the frame on show applies.
    m_frameInterval = 100;
    setFrameTimerOn(true);
    return true;
}

bool ctlZintra::processFrame(int k, const QByteArray &header, const QByteArray &data,
                             QString &error, int &errorNumber)
{
    // The fields read below reach up to byte 15, so a shorter piece is refused before any of them
    // is touched.
    if (data.size() < 16) {
        errorNumber = kErrInputPastEnd;
        error = QStringLiteral("Input past end of file");
        return false;
    }
    // G starts at the F9. Bytes 3 and 4 are the delay in hundredths of a second, so 10 becomes 100
    // ms; bytes 8 to 15 are the frame's left, top, width and height. These places hold when the
    // image descriptor directly follows the graphic-control block.
    const QByteArray G = data.left(16);
    const int delay = le16(G, 3) * 10;

    QLabel *element = nullptr;
    if (k >= 2) {
        const int x = le16(G, 8);
        const int y = le16(G, 10);
        if (m_blnOptimized) {
            element = newFrameElement();
            element->move(imgGif.first()->pos() + QPoint(x, y));
            // Added before decoding and together with its delay, so a frame that fails still
            // leaves both lists equal in length, and the next UnloadFrameImages deletes its label.
            imgGif.append(element);
            m_imgGifDelays.append(0);
        } else {
            while (m_aFramePictures.size() < k) {
                m_aFramePictures.append(QPixmap());
                m_aFrameDelays.append(0);
            }
        }
    } else if (m_blnOptimized) {
        element = imgGif.first();
    }

    QImage picture = decodeFrame(header + data);
    if (picture.isNull()) {
        errorNumber = kErrInvalidPicture;
        error = QStringLiteral("Invalid picture");
        return false;
    }

    if (m_blnOptimized) {
        // A partial frame is shown at its offset in its own size: the
        // decoder draws it onto the whole screen area, so cut it out.
        const QRect frameRect(le16(G, 8), le16(G, 10), le16(G, 12), le16(G, 14));
        // On a 100 x 80 screen a 30 x 30 frame at (20, 10) is cut to 30 x 30, which fits the label
        // moved to (20, 10). If the rectangle is empty or reaches outside the picture, the whole
        // image is used.
        if (frameRect.isValid() && picture.rect().contains(frameRect))
            picture = picture.copy(frameRect);
        const QPixmap pixmap = QPixmap::fromImage(picture);
        element->setPixmap(pixmap);
        element->resize(pixmap.size());
        m_imgGifDelays[k - 1] = delay;
    } else {
        m_aFrameDelays[k - 1] = delay;
        m_aFramePictures[k - 1] = QPixmap::fromImage(picture);
    }
    return true;
}

void ctlZintra::tmrInterval_Timer()
{
    if (m_blnOptimized) {
        const int count = int(imgGif.size());
        if (lngCurrentFrame < count - 1) {
            // The old frame is not hidden but goes to the bottom of the stack, behind the other
            // elements, before the new one is shown. The test keeps a negative index out of at().
            if (lngCurrentFrame >= 0)
                imgGif.at(lngCurrentFrame)->lower();
            ++lngCurrentFrame;
            imgGif.at(lngCurrentFrame)->show();
        } else {
            // Hiding the later elements uncovers the first one again. An index left over from a
            // longer animation also ends up here and restarts at 0.
            lngCurrentFrame = 0;
            for (int i = 1; i < count; ++i)
                imgGif.at(i)->hide();
        }
        // The interval is the delay of the frame just chosen; a missing entry keeps the current
        // interval.
        setFrameInterval(m_imgGifDelays.value(lngCurrentFrame, m_frameInterval));
        return;
    }
    if (lngCurrentFrame < m_aFramePictures.size() - 1)
        ++lngCurrentFrame;
    else
        lngCurrentFrame = 0;
    // With an empty list the index is 0 but has no entry, so nothing is shown and the interval
    // stays.
    if (lngCurrentFrame < m_aFramePictures.size()) {
        picGif->setPixmap(m_aFramePictures.at(lngCurrentFrame));
        picGif->adjustSize();
        setFrameInterval(m_aFrameDelays.at(lngCurrentFrame));
    }
}

bool ctlZintra::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on picGif and on each frame label, so a click counts whichever of them it
    // lands on. The position is relative to the watched label: a button pressed there but released
    // outside gives no Click. The event is then passed on, not consumed.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (mouse->button() == Qt::LeftButton && widget &&
            widget->rect().contains(mouse->position().toPoint()))
            Q_EMIT Click();
    }
    return QWidget::eventFilter(watched, event);
}
