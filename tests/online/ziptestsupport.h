#pragma once

// Zip archives made by the test through libzip, including the entries a
// hostile archive may carry (names leaving the folder, links).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    bool link = false; // a symbolic link whose target is data
};

inline QByteArray makeZip(const QList<ZipEntry> &entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("t.zip")));
    int code = 0;
    zip_t *z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return {};
    for (const ZipEntry &e : entries) {
        zip_int64_t index = -1;
        if (e.name.endsWith('/')) {
            index = zip_dir_add(z, e.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip copies the buffer only when the archive is written.
            auto *copy = static_cast<char *>(malloc(size_t(qMax<qsizetype>(e.data.size(), 1))));
            memcpy(copy, e.data.constData(), size_t(e.data.size()));
            zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(e.data.size()), 1);
            index = zip_file_add(z, e.name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(src);
        }
        if (index < 0) {
            qWarning("zip entry %s: %s", e.name.constData(), zip_strerror(z));
            zip_discard(z);
            return {};
        }
        if (e.link)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    if (zip_close(z) != 0)
        return {};
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of one unpacked update as the archive view reads them.
inline QByteArray updateZip(const QByteArray &version, bool hd = false)
{
    return makeZip({{hd ? "tavlin_hd.csv" : "tavlin.csv", "update " + version},
                    {"dvdinhalt/", {}},
                    {"dvdinhalt/" + version + ".html", "<p>" + version + "</p>"},
                    {"dvdcover/", {}},
                    {"dvdcover/" + version + ".jpg", "jpeg"}});
}
