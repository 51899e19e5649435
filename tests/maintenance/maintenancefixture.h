/*
 * Sets up what a maintenance test works against: a User object from construction on, then a
 * catalogue and a column layer once open succeeds. The User object and the layer are reached
 * through globals, which the destructor empties again. A test calls open first and checks its
 * result, because the static helpers write straight to the main and user databases by connection
 * name. names and sql turn templates with native column names in braces into the names of the
 * language open was given, so one expected text serves both languages.
 */
#pragma once

// The catalogue and user settings of the real layout in either language,
// the settings object, the column names of the catalogue, and helpers that
// set a column choice and seed entries.

#include "common/columnabstractionlayer.h"
#include "common/commonfixture.h"
#include "db/schema/schema.h"
#include "settings/user.h"

#include <QRegularExpression>

class MaintenanceFixture : public CommonFixture
{
public:
    // The global owns the object, so a second fixture alive at the same time would replace it, and
    // the first one destroyed would take it from the other.
    MaintenanceFixture() { g_objUser = std::make_unique<User>(); }

    // The raw global goes first because it points at the object that layer owns; the other way
    // round it would dangle while the layer is destroyed. The base class is torn down after this
    // body.
    ~MaintenanceFixture()
    {
        g_objColumnAbstractionLayer = nullptr;
        layer.reset();
        g_objUser.reset();
    }

    // The language is stored before the catalogue is opened, so names and sql follow it even after
    // a failure. The layer is built after a successful opening.
    bool open(Schema::Language lang = Schema::Language::German)
    {
        language = lang;
        if (!openCatalogue(lang))
            return false;
        layer = std::make_unique<ColumnAbstractionLayer>();
        g_objColumnAbstractionLayer = layer.get();
        return true;
    }

    // "{Native}" replaced by the display name of the catalogue's language.
    QString names(QString text) const
    {
        static const QRegularExpression brace(QStringLiteral("\\{([^}]+)\\}"));
        QRegularExpressionMatch m;
        // Each pass replaces the first match and searches the new text from its start, because a
        // display name of another length shifts all later positions. A bare "{}" does not match
        // and stays.
        while ((m = brace.match(text)).hasMatch())
            text.replace(m.capturedStart(), m.capturedLength(),
                         Schema::displayName(language, m.captured(1)));
        return text;
    }
    // The same with the display names in brackets, as statements hold them.
    QString sql(QString text) const
    {
        // The brackets go around the braces first: "{Jahr}" becomes "[{Jahr}]", and names then
        // replaces the inner part, which gives "[Jahr]" in German.
        return names(text.replace(QStringLiteral("{"), QStringLiteral("[{"))
                         .replace(QStringLiteral("}"), QStringLiteral("}]")));
    }

    // Makes natives (native column names, in order) the chosen columns of
    // the purpose; every other row becomes available.
    static bool choose(const QString &tab, const QString &purpose, const QStringList &natives)
    {
        // Any purpose other than "Ansicht" and "Druck" is taken as export, here and for the flag
        // below.
        const QString order = purpose == QLatin1String("Ansicht") ? QStringLiteral("Reihenfolge")
                              : purpose == QLatin1String("Druck") ? QStringLiteral("PrintOrder")
                                                                  : QStringLiteral("ExportOrder");
        const QString flag = purpose == QLatin1String("Ansicht") ? QStringLiteral("IsVisible")
                             : purpose == QLatin1String("Druck") ? QStringLiteral("IsPrintCol")
                                                                 : QStringLiteral("IsExportCol");
        QSqlQuery q(QSqlDatabase::database(g_conUserDB, false));
        // Resetting all rows first removes an earlier choice; the ID serves as order number for
        // the rows not chosen.
        if (!q.exec(QStringLiteral("UPDATE tbl%1Cols SET %2 = 0, %3 = ID").arg(tab, flag, order)))
            return false;
        for (int i = 0; i < natives.size(); ++i) {
            q.prepare(QStringLiteral("UPDATE tbl%1Cols SET %2 = -1, %3 = ? WHERE NativeColName = ?")
                          .arg(tab, flag, order));
            q.addBindValue(i + 1);
            q.addBindValue(natives.at(i));
            // A misspelt native name is no SQL error, it just updates no row, so the row count is
            // checked too. Updates made before the failure stay.
            if (!q.exec() || q.numRowsAffected() != 1) {
                qWarning("choose %s: %s", qPrintable(natives.at(i)),
                         qPrintable(q.lastError().text()));
                return false;
            }
        }
        return true;
    }

    // An audio entry; NULL where a value is invalid.
    static bool addAudio(int id, const QVariant &file, const QVariant &path, const QVariant &size,
                         const QVariant &title, const QVariant &artist, int seconds, bool cd,
                         const QString &created = QStringLiteral("2024-06-01 12:00:00"))
    {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
        QVariant artistId;
        // Inserting and then reading the ID back gives the key for a new and for a known artist
        // alike. Without an artist, artistId stays invalid and is bound as NULL.
        if (artist.isValid()) {
            q.prepare(QStringLiteral("INSERT OR IGNORE INTO tblInterpret (Interpret) VALUES (?)"));
            q.addBindValue(artist);
            q.exec();
            q.prepare(QStringLiteral("SELECT ID FROM tblInterpret WHERE Interpret = ?"));
            q.addBindValue(artist);
            if (!q.exec() || !q.next())
                return false;
            artistId = q.value(0);
        }
        q.prepare(QStringLiteral(
            "INSERT INTO tblAudioMain (ID, Dateiname, Dateipfad, Dateigrösse, Liedtitel, "
            "Liedlänge, IsCD, nInterpret, nMedium, nQuelle, ErfasstAm) VALUES (?, ?, ?, ?, ?, ?, "
            "?, ?, 1, 1, ?)"));
        // Nine values for nine placeholders, in column order; medium and source are literals in
        // the statement. True is stored as -1.
        for (const QVariant &v : {QVariant(id), file, path, size, title, QVariant(seconds),
                                  QVariant(cd ? -1 : 0), artistId, QVariant(created)})
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning("addAudio: %s", qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

    // A video entry; an invalid original title or file becomes NULL. The capture date is fixed, so
    // entries added here do not differ in it.
    static bool addVideo(int id, const QString &title, const QVariant &original, int seconds,
                         bool disc, const QVariant &file = QVariant())
    {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
        q.prepare(QStringLiteral(
            "INSERT INTO tblVideoMain (ID, Filmtitel, Originaltitel, Filmlänge, IsDVD, "
            "Dateiname, nMedium, nQuelle, ErfasstAm) VALUES (?, ?, ?, ?, ?, ?, 1, 1, "
            "'2024-06-01 12:00:00')"));
        for (const QVariant &v : {QVariant(id), QVariant(title), original, QVariant(seconds),
                                  QVariant(disc ? -1 : 0), file})
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning("addVideo: %s", qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

    Schema::Language language = Schema::Language::German;
    // Owns the object that g_objColumnAbstractionLayer points to; whoever resets one must clear
    // the other.
    std::unique_ptr<ColumnAbstractionLayer> layer;
};
