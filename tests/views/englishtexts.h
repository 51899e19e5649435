#pragma once

// The program's English texts of a language storage file, handed to
// GetString as the installation's language would: a test of a message in
// English reads what users read.

#include "platform/services.h"

#include <QFile>
#include <QHash>
#include <QStringList>

namespace EnglishTexts {

// From "number<TAB>German<TAB>English" files; false when one cannot be
// read. Numbers the files lack keep their German text.
inline bool use(const QStringList &files)
{
    QHash<int, QString> texts;
    for (const QString &file : files) {
        QFile f(file);
        if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
            return false;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            if (parts.size() >= 3 && !line.startsWith(QLatin1Char('#')))
                texts.insert(parts.at(0).toInt(), parts.at(2));
        }
    }
    Services::setTextProvider(
        [texts](int n, const QString &german) { return texts.value(n, german); });
    return !texts.isEmpty();
}

inline bool use(const QString &file)
{
    return use(QStringList{file});
}

} // namespace EnglishTexts
