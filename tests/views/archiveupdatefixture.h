/*
 * Plays a DVD archive update through without a real update window. A test fills the fixture's
 * script with packages, makes and opens an archive, and whoever then asks ArchiveUpdateWindows for
 * a window gets a fake bound to that same script. The fake's Init writes a package to the update
 * folder and emits InstallUpdate, whose receiver answers through ok. The calls and answers land
 * back in the script, and archiveCell reads the effect from the archive connection.
 */
#pragma once

// A DVD archive file and catalogue for the update and automatic-filter
// tests, update packages written as the update service ships them, and a
// fake update window that lays packages into its folder and raises
// InstallUpdate for each.

#include "common/commonfixture.h"
#include "db/dbfiles.h"
#include "db/schema/schema.h"
#include "localisation/storages/cp1252.h"
#include "settings/user.h"
#include "views/dvdarchive/archiveupdateimport.h"
#include "views/dvdarchive/archiveupdatewindow.h"
#include "views/dvdarchive/ctldvdarchiv.h"

#include "archiveupdateline.h"

#include <QDir>
#include <QFile>
#include <QMap>

// One update package: its lines and the files beside them.
struct UpdatePackage
{
    UpdatePackage() = default;
    UpdatePackage(const QString &v, bool h, const QStringList &l,
                  const QMap<QString, QByteArray> &p = {}, const QMap<QString, QByteArray> &c = {})
        : version(v), hd(h), lines(l), plots(p), covers(c)
    {
    }

    QString version;
    bool hd = false;
    QStringList lines;
    QMap<QString, QByteArray> plots;  // ID -> text in dvdinhalt
    QMap<QString, QByteArray> covers; // file name -> bytes in dvdcover

    // Removes nothing first: plots and covers of an earlier package stay in the folder unless this
    // one has files of the same name.
    bool writeTo(const QString &folder) const
    {
        QDir dir(folder);
        if (!dir.mkpath(QStringLiteral(".")))
            return false;
        // The name depends on hd alone, so a second package of the same kind overwrites the first.
        // Each must be installed before the next is written.
        QFile file(dir.filePath(ArchiveUpdateImport::updateFileName(hd)));
        QByteArray bytes;
        // Lines "a" and "b" become "a\r\nb", with no break after the last one. Text that does not
        // encode as Cp1252 makes the package fail.
        if (!file.open(QIODevice::WriteOnly) ||
            !Cp1252::encode(lines.join(QStringLiteral("\r\n")), bytes))
            return false;
        file.write(bytes);
        file.close();
        auto put = [&](const QString &sub, const QString &name, const QByteArray &data) {
            dir.mkpath(sub);
            QFile f(dir.filePath(sub + QLatin1Char('/') + name));
            // Comparing the sizes catches a short write; empty data passes, as 0 equals 0.
            return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
        };
        for (auto it = plots.begin(); it != plots.end(); ++it) {
            if (!put(QStringLiteral("dvdinhalt"), it.key() + QStringLiteral(".txt"), it.value()))
                return false;
        }
        for (auto it = covers.begin(); it != covers.end(); ++it) {
            if (!put(QStringLiteral("dvdcover"), it.key(), it.value()))
                return false;
        }
        return true;
    }
};

// The fake window: check mode answers as told; full mode installs the
// packages in order, stops a list at the first failed one, and answers
// whether it reached an installation.
class FakeUpdateWindow : public ArchiveUpdateWindow
{
public:
    struct Script
    {
        QString folder;
        bool available = false;
        QList<UpdatePackage> packages;
        // What the view handed over.
        QStringList inits; // "normal|hd|check"
        QList<bool> installed;
        int windows = 0;
    };

    // Keeps a reference, so the script must outlive the window, and its records remain readable
    // once the window is gone.
    FakeUpdateWindow(Script &script, QObject *parent) : ArchiveUpdateWindow(parent), m_s(script)
    {
        ++m_s.windows;
    }

    bool Init(QString &normal, QString &hd, bool check) override
    {
        // Logged before the mode is looked at, so both kinds of call count: "5" and "7" in full
        // mode give "5|7|full".
        m_s.inits << normal + QLatin1Char('|') + hd + QLatin1Char('|') +
                         (check ? QStringLiteral("check") : QStringLiteral("full"));
        if (check)
            return m_s.available;
        bool reached = false;
        // Indexed by hd: 0 for the normal list, 1 for the HD list. With normal A failing, then HD
        // B succeeding, then normal C, installed ends as false, true and C is never written.
        bool stopped[2] = {false, false};
        for (const UpdatePackage &p : m_s.packages) {
            if (stopped[p.hd])
                continue;
            // Unlike a failed installation, a failed write ends both lists at once and adds
            // nothing to installed.
            if (!p.writeTo(m_s.folder))
                return reached;
            // Read straight after the emit, so the receiver must be connected directly. It stays
            // false if nobody sets it, which counts as a failure.
            bool ok = false;
            emit InstallUpdate(p.version, p.hd, ok);
            m_s.installed << ok;
            reached = true;
            stopped[p.hd] = !ok;
        }
        return reached;
    }
    QString updateFolder() const override { return m_s.folder; }

private:
    Script &m_s;
};

class ArchiveUpdateFixture : public CommonFixture
{
public:
    ArchiveUpdateFixture()
    {
        g_objUser.reset(new User);
        g_objUser->setDVDArchivIsActive(true);
        g_objUser->setAutoFilterDVDArchivLimitCount(500);
        g_objUser->setAutoFilterDVDArchivAutoSync(true);
        script.folder = dir.filePath(QStringLiteral("Updates/DVD-Archiv"));
        // The lambda captures this and hands out the script, so the destructor has to take the
        // factory back.
        ArchiveUpdateWindows::setFactory(
            [this](QWidget *parent) { return std::make_unique<FakeUpdateWindow>(script, parent); });
    }
    ~ArchiveUpdateFixture()
    {
        ArchiveUpdateWindows::setFactory({});
        // Closed here, while the base class's dir still exists.
        DbFiles::closeConnection(ctlDVDArchiv::archiveConnectionName());
        g_objUser.reset();
    }

    // An archive file of the layout with sample discs 1 ... discs.
    QString makeArchive(Schema::Language language, int discs = 5,
                        const QString &name = QStringLiteral("DVD-Archiv.db"))
    {
        const QString path = dir.filePath(name);
        ErrPair err;
        const bool ok = Schema::makeDatabaseFile(
            path,
            [&](QSqlDatabase &db, ErrPair &e) {
                // With discs at 0 the filling is skipped and the archive has its layout only.
                return Schema::createDVDArchiv(db, language, e) &&
                       (discs == 0 || Schema::fillSampleArchive(db, language, discs, e));
            },
            err);
        if (!ok)
            qWarning("makeArchive: %s", qPrintable(err.strErrDescr));
        // The setting follows the archive made last; a test with two archives needs two names and
        // should mind their order. The connection is left to openArchive.
        if (ok && g_objUser)
            g_objUser->setDVDArchivDBPath(path);
        return ok ? path : QString();
    }

    bool openArchive(const QString &path)
    {
        ErrPair err;
        if (!DbFiles::openConnection(ctlDVDArchiv::archiveConnectionName(), path,
                                     DbFiles::Kind::DVDArchiv, err)) {
            qWarning("openArchive: %s", qPrintable(err.strErrDescr));
            return false;
        }
        return true;
    }

    static QString archive() { return ctlDVDArchiv::archiveConnectionName(); }

    QString archiveCell(const QString &sql) const
    {
        const QStringList r = rows(archive(), sql);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }

    FakeUpdateWindow::Script script;
};
