#pragma once

#include <QString>
#include <QtGlobal>

// A localisation storage: answers message texts by text number and menu
// captions and control properties by the full names that the loader builds
// (see loader/tessaly.h). The loader creates one by the storage file's
// extension, connects it once and asks it until the loader ends.
class IStorage
{
public:
    virtual ~IStorage() = default;

    // Makes the storage ready. On failure the error is logged (product
    // "Varnel"), lngErrNo gets its number (never 0) and strErrDescr its
    // description with the operation's suffix, and the result is false.
    virtual bool ConnectStorage(const QString &strStoragePath, qint32 &lngErrNo,
                                QString &strErrDescr) = 0;
    // Releases what ConnectStorage took; never fails.
    virtual void DisconnectStorage() = 0;
    // The stored text of the number, or strFallbackString where there is none.
    virtual QString GetString(qint32 lngLocalizeID, const QString &strFallbackString) = 0;
    // The stored text, or the empty text: the storage has none for the key.
    virtual QString GetMenueCaption(const QString &strFullMenueName) = 0;
    virtual QString GetControlProperty(const QString &strFullControlPropertyName) = 0;
};
