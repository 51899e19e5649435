#pragma once

#include <QList>
#include <QString>

// The portable players as the video view uses them: the list of video
// players for its menu, the player list dialog, and the copy of one file
// onto a chosen player. The copying itself lives with the players.
class VideoPortablePlayers
{
public:
    struct Player
    {
        QString name;
        qint32 id = 0;
    };
    // What became of one file.
    enum class Outcome { Copied, Unsupported, Missing, NoRoom, AlreadyThere, Failed };

    virtual ~VideoPortablePlayers() = default;
    // The video players, ordered by name.
    virtual QList<Player> players() = 0;
    // The modal list of the video players.
    virtual void configure() = 0;
    // Loads the player's setting before a run; false when the player is
    // not connected (it has told the user).
    virtual bool connect(qint32 playerID) = 0;
    // Copies one file (its medium key as format) to the connected player;
    // Failed fills errorText.
    virtual Outcome copy(qint32 formatID, const QString &filePath, QString &errorText) = 0;
};
