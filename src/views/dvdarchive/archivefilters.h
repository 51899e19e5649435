#pragma once

#include "errlog/krondel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The automatic filters of the DVD archive: nodes of tblTreeMedien (main
// catalogue) below "DVDArchiv.Auto.FSK", ".Genre", ".Jahr" and
// ".Schauspieler", made from the values of the archive file. Building the
// nodes is kept apart from reading and writing, so each can be checked on
// its own.
namespace ArchiveFilters {

struct Node
{
    QString name;
    QString filter;
    QString icon;
};

// One folder of automatic filters and its new nodes.
struct Folder
{
    QString prefix; // "DVDArchiv.Auto.FSK." ...
    // Only a folder whose source gave rows is rebuilt; the others keep
    // their nodes.
    bool rebuild = false;
    QList<Node> nodes;
};

// What the archive file gives: one entry per value of qryFSKList,
// qryGenreList and qryJahrList, one per disc of qrySchauspielerList.
struct Sources
{
    QStringList fsk;
    QStringList genres;
    QStringList years;
    QStringList actorLists;
};

// The column names the criteria compare (the display names of the
// archive's columns "FSK", "Genre", "Jahr").
struct Columns
{
    QString fsk = QStringLiteral("FSK");
    QString genre = QStringLiteral("Genre");
    QString jahr = QStringLiteral("Jahr");
};

struct Actor
{
    QString name;
    int count = 0;
};

bool readSources(const QString &archiveConnection, Sources &sources, ErrPair &err);

// A value as the last part of a node name: "." replaced by "_", cut so the
// whole name fits the column.
QString nodePart(const QString &prefix, const QString &value);

Folder fskFolder(const QStringList &values, const QString &column);
Folder genreFolder(const QStringList &values, const QString &column);
Folder yearFolder(const QStringList &values, const QString &column);

// Names of at least 3 characters counted over the lists (letter case
// ignored, the form first met kept), most entries first, at most limit of
// them; equal counts in name order. pump runs once per name.
QList<Actor> topActors(const QStringList &actorLists, int limit,
                       const std::function<void()> &pump = {});
// The criterion of an actor node: discs whose list holds exactly that
// name. It uses no wildcards, so no character of the name is read as one.
QString actorCriterion(const QString &actor);
Folder actorFolder(const QList<Actor> &actors, bool sourceHadRows);

// Replaces the nodes of the folders to rebuild in one transaction on the
// main catalogue; on failure the old nodes stay.
bool writeFolders(const QString &connection, const QList<Folder> &folders, ErrPair &err);

} // namespace ArchiveFilters
