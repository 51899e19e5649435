#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class PropertyBag;
class QLabel;
class QTimer;

// Plays an animated GIF on a busy window. The file is split into its frames
// at every graphic-control extension; each frame is decoded on its own from
// memory and shown for the delay the file gives it.
//
// Normal mode: every frame is a whole picture, shown one at a time.
// Optimised mode: the frames after the first hold only the changed
// rectangle; each gets a picture element of its own at its offset, and the
// elements stack up until the cycle starts again.
//
// The frame timer first ticks 100 ms after a load, then after each frame's
// own delay; a frame whose delay is 0 stops the cycling on it.
class ctlZintra : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool TimerEnabled READ TimerEnabled WRITE setTimerEnabled)
    Q_PROPERTY(bool OptimizeZintra READ OptimizeZintra WRITE setOptimizeZintra)
    Q_PROPERTY(QString Zintra READ Zintra WRITE setZintra)

public:
    explicit ctlZintra(QWidget *parent = nullptr);
    ~ctlZintra() override;

    // Loads the file and starts the animation; true when it has started.
    // Failures show a message (title "Zintra") unless blnDoNotShowErrMsg.
    Q_INVOKABLE bool LoadGifFile(const QString &strFileName, bool blnOptimizeZintra,
                                 bool blnDoNotShowErrMsg = false);

    // The about box of the control, modal; a fresh one on every call.
    Q_INVOKABLE void ShowAbout();

    // Reading gives the last value written, not whether the timer runs.
    bool TimerEnabled() const { return m_blnTimerEnabled; }
    void setTimerEnabled(bool enabled);

    bool OptimizeZintra() const { return m_blnOptimized; }
    void setOptimizeZintra(bool optimized) { m_blnOptimized = optimized; }

    // Writing loads the file with messages on failure.
    QString Zintra() const { return m_strFileName; }
    void setZintra(const QString &fileName);

    // The host form's stored settings ("Zintra", "ZintraOptimized").
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    // State the frame timer works on, for hosts and tests.
    int currentFrame() const { return lngCurrentFrame; }
    int frameCount() const;
    QList<int> frameDelays() const;

    QSize sizeHint() const override { return size(); }

    static constexpr int majorVersion = 3;
    static constexpr int minorVersion = 1;

Q_SIGNALS:
    // The user clicked the picture.
    void Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void tmrInterval_Timer();

private:
    enum class Failure { BadName, NotAGif, Other };

    QLabel *newFrameElement();
    void UnloadFrameImages();
    void ResetAnimation();
    bool processFrame(int k, const QByteArray &header, const QByteArray &data, QString &error,
                      int &errorNumber);
    void fail(Failure kind, bool silent, int errorNumber = 0, const QString &description = {});
    void setControlSize(const QSize &size);
    void setFrameTimerOn(bool on);
    void setFrameInterval(qint64 ms);

    QLabel *picGif = nullptr;
    QList<QLabel *> imgGif;    // element 0 always exists
    QList<int> m_imgGifDelays; // optimised mode: each element's delay in ms
    QTimer *tmrInterval = nullptr;

    QList<QPixmap> m_aFramePictures; // normal mode
    QList<int> m_aFrameDelays;       // normal mode, ms
    bool m_blnOptimized = false;
    bool m_blnTimerEnabled = false;
    QString m_strFileName;
    qint32 lngCurrentFrame = 0;

    // A timer with interval 0 raises no ticks; QTimer would fire at once.
    bool m_frameTimerOn = false;
    int m_frameInterval = 100;
};
