#pragma once

// Lines of a DVD-archive update package as the update service writes them.

#include <QLatin1Char>
#include <QMap>
#include <QString>
#include <QStringList>

// A line of a package: the fields not given are those of a plain disc.
inline QString packageLine(qint32 id, const QString &title, int width = 23,
                           const QMap<int, QString> &fields = {})
{
    QStringList f = {QString::number(id),
                     title,
                     title,
                     "12",
                     "101",
                     "Regie",
                     "Ann Lee, Bob Stone",
                     "Drama",
                     "USA 1999",
                     "4012345678901",
                     "24.12.2004",
                     "Studio",
                     "16:9",
                     "Deutsch: DD 5.1",
                     "Deutsch",
                     "Extras",
                     "0",
                     "DVD-9",
                     "1",
                     "2",
                     "Amaray",
                     "http://x",
                     "0",
                     "4"};
    f = f.mid(0, width);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        f[it.key()] = it.value();
    return f.join(QLatin1Char('|'));
}
