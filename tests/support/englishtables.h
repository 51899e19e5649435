#pragma once

#include "localisation/storages/istorage.h"
#include "platform/services.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QtTest>
#include <functional>

// The English column of one folder's text tables (resources/language/
// <folder>.controls.tsv and <folder>.strings.tsv) as a localisation
// storage. It remembers every control key the loader asks for, so a test
// can check that a form's keys and the shipped tables agree.
class EnglishTables : public IStorage
{
public:
    explicit EnglishTables(const QString &folder)
    {
        const QString dir = QStringLiteral(TAVLIN_TEST_DATA "/../../resources/language/");
        // Folders without forms (common) have no control table.
        if (QFile::exists(dir + folder + QStringLiteral(".controls.tsv")))
            read(dir + folder + QStringLiteral(".controls.tsv"),
                 [this](const QStringList &f) { controls.insert(f[0].toCaseFolded(), f[2]); });
        read(dir + folder + QStringLiteral(".strings.tsv"),
             [this](const QStringList &f) { strings.insert(f[0].toInt(), f[2]); });
    }

    bool ConnectStorage(const QString &, qint32 &, QString &) override { return true; }
    void DisconnectStorage() override {}
    QString GetString(qint32 id, const QString &fallback) override
    {
        return strings.value(id, fallback);
    }
    QString GetMenueCaption(const QString &) override { return QString(); }
    QString GetControlProperty(const QString &key) override
    {
        asked.insert(key.toCaseFolded());
        return controls.value(key.toCaseFolded());
    }

    QHash<QString, QString> controls;
    QHash<int, QString> strings;
    QSet<QString> asked;

private:
    static void read(const QString &path, const std::function<void(const QStringList &)> &take)
    {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList fields = line.split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 3);
            take(fields);
        }
    }
};

// While it lives, the program's texts come from tables when english is
// set; afterwards (and otherwise) they are the German texts as written.
class SpeakEnglish
{
public:
    SpeakEnglish(EnglishTables &tables, bool english)
    {
        if (english)
            Services::setTextProvider([&tables](int number, const QString &german) {
                return tables.GetString(number, german);
            });
    }
    ~SpeakEnglish() { Services::setTextProvider({}); }
    SpeakEnglish(const SpeakEnglish &) = delete;
    SpeakEnglish &operator=(const SpeakEnglish &) = delete;
};
