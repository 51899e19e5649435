#pragma once

#include "localisation/storages/istorage.h"

#include <QString>
#include <memory>

class QSqlQuery;

// The database storage: one SQLite file with the tables tblStrings (ID,
// English), tblMenues (Name, English) and tblControls (Name, English).
// Nothing is kept in memory: the connection stays open (read-only) and
// every look-up is one statement with the key bound as a parameter.
class StorageDB : public IStorage
{
public:
    StorageDB();
    ~StorageDB() override;

    bool ConnectStorage(const QString &strStoragePath, qint32 &lngErrNo,
                        QString &strErrDescr) override;
    void DisconnectStorage() override;
    QString GetString(qint32 lngLocalizeID, const QString &strFallbackString) override;
    QString GetMenueCaption(const QString &strFullMenueName) override;
    QString GetControlProperty(const QString &strFullControlPropertyName) override;

private:
    enum Lookup { Strings = 0, Menus = 1, Controls = 2 };
    // The first row's English text ("" for no row or NULL); false when the
    // statement failed (logged with the operation's suffix).
    bool lookup(Lookup which, const QVariant &key, QString &text);
    void dropQueries();

    const QString m_connectionName;
    bool m_hasConnection = false;
    std::unique_ptr<QSqlQuery> m_queries[3];
};
