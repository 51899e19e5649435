#pragma once

// A private world for the cover-print tests: services that record message
// boxes and do not sleep, an error log in a temporary folder, the user's
// options with their defaults, and printers whose jobs become PDF files.

#include "platform/services.h"
#include "platform/settingsstore.h"
#include "printing/cover/coverprinters.h"
#include "settings/user.h"
#include "settings/usersettingsrecord.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

// Printers whose jobs are written as one PDF file each.
class PdfPrinters : public CoverPrinterSystem
{
public:
    explicit PdfPrinters(const QString &folder) : m_folder(folder) {}

    struct Job
    {
        QString printer;
        QPageLayout::Orientation orientation;
        QString file;
    };

    QStringList printerNames() const override { return names; }
    QString defaultPrinterName() const override { return defaultName; }
    QPageSize paperSize(const QString &printer) const override
    {
        if (!names.contains(printer) || unreachable.contains(printer))
            return QPageSize();
        return paper.value(printer, QPageSize(QPageSize::A4));
    }
    std::unique_ptr<QPagedPaintDevice> openJob(const QString &printer, const QPageSize &size,
                                               QPageLayout::Orientation orientation,
                                               const QString &) override
    {
        if (!names.contains(printer) || unopenable.contains(printer) ||
            (openLimit >= 0 && jobs.size() >= openLimit))
            return nullptr;
        const QString file = QDir(m_folder).filePath(QStringLiteral("job-%1.pdf").arg(jobs.size()));
        auto writer = std::make_unique<QPdfWriter>(file);
        writer->setPageSize(size);
        writer->setPageOrientation(orientation);
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        jobs.append(Job{printer, orientation, file});
        return writer;
    }

    QStringList names{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    QString defaultName = QStringLiteral("Alpha");
    QHash<QString, QPageSize> paper;
    QSet<QString> unreachable;
    QSet<QString> unopenable;
    // Jobs after this many cannot be opened (-1: no limit).
    int openLimit = -1;
    QList<Job> jobs;

private:
    QString m_folder;
};

class CoverPrintWorld
{
public:
    CoverPrintWorld()
    {
        QDir().mkpath(logFolder());
        QDir().mkpath(jobFolder());
        store = new IniSettingsStore(m_dir.filePath(QStringLiteral("config")));
        store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                        logFolder());
        Services::setSettings(store);
        messages = new RecordingMessageService;
        Services::setMessages(messages);
        events = new CountingEventPump;
        Services::setEvents(events);
        printers = new PdfPrinters(jobFolder());
        CoverPrinters::setSystem(printers);
        g_objUser = std::make_unique<User>();
        for (const UserSettingsRecord::Field &f : UserSettingsRecord::Fields) {
            if (f.position != UserSettingsRecord::GuidPosition)
                g_objUser->setValue(f.position, UserSettingsRecord::defaultValue(f));
        }
    }

    ~CoverPrintWorld()
    {
        g_objUser.reset();
        CoverPrinters::setSystem(nullptr);
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    CoverPrintWorld(const CoverPrintWorld &) = delete;
    CoverPrintWorld &operator=(const CoverPrintWorld &) = delete;

    QString logFolder() const { return m_dir.filePath(QStringLiteral("log")); }
    QString jobFolder() const { return m_dir.filePath(QStringLiteral("jobs")); }

    QString log() const
    {
        QFile file(QDir(logFolder()).filePath(QStringLiteral("LogFile.xml")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    User &user() { return *g_objUser; }

    IniSettingsStore *store = nullptr;
    RecordingMessageService *messages = nullptr;
    CountingEventPump *events = nullptr;
    PdfPrinters *printers = nullptr;

private:
    QTemporaryDir m_dir;
};

// Output of a command the tests call (pdfinfo, pdftotext).
inline QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What pdfinfo says of a PDF file: its page count and its first page's size
// in points.
struct PdfInfo
{
    int pages = 0;
    QSizeF size;
    bool landscape() const { return size.width() > size.height(); }
};

inline PdfInfo pdfInfo(const QString &file)
{
    PdfInfo info;
    const QString out = runTool(QStringLiteral("pdfinfo"), {file});
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch p = pages.match(out);
    const QRegularExpressionMatch s = size.match(out);
    if (p.hasMatch())
        info.pages = p.captured(1).toInt();
    if (s.hasMatch())
        info.size = QSizeF(s.captured(1).toDouble(), s.captured(2).toDouble());
    return info;
}

// Runs act on the first modal window of type T once it is shown (tests
// start it before the call that opens the window modally).
template <class T> void whenModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        T *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(window);
    });
    timer->start();
}

// Fixture pictures: a plain colour in the proportions asked for.
inline QImage picture(int width, int height, QColor colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
