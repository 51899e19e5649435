#pragma once

// A main catalogue of the real layout with a few covers, their links from
// audio, video and My-DVD entries, and picture files of every kind the
// cover view meets, for the cover view's tests.

#include "common/commonfixture.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

class CoverFixture : public CommonFixture
{
public:
    QTemporaryDir files;

    bool seed()
    {
        if (!openCatalogue())
            return false;
        return exec(
            g_conMainDB,
            {"INSERT INTO tblCover (ID, Name, Schreibgeschützt, nCoverTyp, nCoverKategorie) VALUES "
             "(1, 'Best of', 0, (SELECT ID FROM tblCoverTyp WHERE CoverTyp = 'CD'), "
             "(SELECT ID FROM tblCoverKategorie WHERE Kategorie = 'Audio')), "
             "(2, 'Matrix', 0, (SELECT ID FROM tblCoverTyp WHERE CoverTyp = 'DVD'), "
             "(SELECT ID FROM tblCoverKategorie WHERE Kategorie = 'Video')), "
             "(3, 'Locked', -1, NULL, NULL), (4, 'Spare', 0, NULL, NULL)",
             "INSERT INTO tblAudioMain (ID, Liedtitel, IsCD, Schreibgeschützt, nCover) VALUES "
             "(11, 'a', 0, 0, 1), (12, 'b', 0, 0, 1), (13, 'c', 0, 0, 3)",
             "INSERT INTO tblVideoMain (ID, Filmtitel, Schreibgeschützt, nCover) VALUES "
             "(21, 'v', 0, 1)",
             "INSERT INTO tblDVDArchivMain (ID, Titel, ErfasstAm, nCover) VALUES "
             "(31, 'd', '2024-01-01 00:00:00', 2)"});
    }

    // A JPEG of the size written to a file named name.
    QString jpeg(const QString &name, QSize size = QSize(40, 30)) const
    {
        QImage pic(size, QImage::Format_RGB32);
        pic.fill(Qt::blue);
        const QString path = files.filePath(name);
        pic.save(path, "JPG");
        return path;
    }

    // A picture of another format (format as QImageWriter names it: "PNG",
    // "WEBP", "BMP") with a transparent corner of 8 x 8 pixels, written to a file named name.
    QString picture(const QString &name, const char *format, QSize size = QSize(40, 30)) const
    {
        QImage pic(size, QImage::Format_ARGB32);
        pic.fill(Qt::red);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                pic.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
        const QString path = files.filePath(name);
        return pic.save(path, format) ? path : QString();
    }

    // A real one-pixel GIF.
    QString gif(const QString &name) const
    {
        static const unsigned char bytes[] = {
            'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
            '!', 0xf9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
        return write(name, QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes));
    }

    QString write(const QString &name, const QByteArray &content) const
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    QString cell(const QString &sql) const
    {
        const QStringList r = rows(g_conMainDB, sql);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }
};
