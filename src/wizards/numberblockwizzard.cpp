/*
 * Reads, writes and deletes the rows of tblNummernBlöcke and works out the next number of a block.
 * The global udtNumberBlock is the exchange point: LoadSetting fills it, SaveSetting writes what
 * the caller has put into it, and GenerateNumberFromBlock loads a block into it and takes the
 * range from there. Loading or generating therefore overwrites values a caller has set but not yet
 * saved. Failed table statements are only logged; GenerateNumberFromBlock alone reports success or
 * failure.
 */
#include "wizards/numberblockwizzard.h"

#include "common/directreads.h"
#include "db/dbconnection.h"
#include "platform/services.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

NumberBlock udtNumberBlock;

namespace {

const QString Module = QStringLiteral("NumberBlockWizzard");

void logFailure(const QSqlQuery &q, const QString &kind, const QString &procedure)
{
    // The driver's code is a text; if it is not a number, toInt makes it 0 and the error is still
    // logged.
    Krondel::logError(q.lastError().nativeErrorCode().toInt(),
                      Krondel::errorText(q.lastError().text(), Module, kind, procedure));
}

} // namespace

// Gives the value stored in the Modul column. Case does not matter, and any text other than these
// two, "Audio" included, gives 0.
quint8 NumberBlockWizzard::moduleCode(const QString &strCallingModule)
{
    if (strCallingModule.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0)
        return 1;
    if (strCallingModule.compare(QLatin1String("DVDArchiv"), Qt::CaseInsensitive) == 0)
        return 2;
    return 0;
}

void NumberBlockWizzard::GetNumberBlockNameList(const QString &strCallingModule,
                                                QVector<NumberBlockName> &a2_strNumberBlocks)
{
    // Keeps one empty element at the end: each row fills the last element and appends a new one,
    // so two rows give three elements. Callers must leave out the last, which is also all they get
    // when the query fails.
    a2_strNumberBlocks = {NumberBlockName{}};
    // With false the call does not open the connection itself; it has to be open already.
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    q.prepare(QStringLiteral("SELECT ID, Name, Startnummer, Endnummer FROM tblNummernBlöcke "
                             "WHERE Modul=? ORDER BY Startnummer"));
    q.addBindValue(moduleCode(strCallingModule));
    if (!q.exec()) {
        logFailure(q, QStringLiteral("Sub"), QStringLiteral("GetNumberBlockNameList"));
        return;
    }
    while (q.next()) {
        NumberBlockName &last = a2_strNumberBlocks.last();
        last.id = q.value(0).toString();
        // A block named Filme from 1 to 100 reads "Filme (1-100)".
        last.text = q.value(1).toString() + QStringLiteral(" (") + q.value(2).toString() +
                    QLatin1Char('-') + q.value(3).toString() + QLatin1Char(')');
        a2_strNumberBlocks.append(NumberBlockName{});
    }
}

void NumberBlockWizzard::LoadSetting(qint16 intSettingID)
{
    // Reset before the query, so after an error or for an unknown ID the record holds the defaults
    // and not the block loaded before.
    CleanUpGlobalUDT();
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    q.prepare(QStringLiteral("SELECT ID, Name, Startnummer, Endnummer, Modul FROM "
                             "tblNummernBlöcke WHERE ID=?"));
    q.addBindValue(intSettingID);
    if (!q.exec()) {
        logFailure(q, QStringLiteral("Sub"), QStringLiteral("LoadSetting"));
        return;
    }
    if (!q.next())
        return;
    udtNumberBlock.ID = qint16(q.value(0).toInt());
    udtNumberBlock.Name = q.value(1).toString();
    udtNumberBlock.Startnummer = q.value(2).toInt();
    udtNumberBlock.Endnummer = q.value(3).toInt();
    udtNumberBlock.Modul = quint8(q.value(4).toUInt());
}

void NumberBlockWizzard::SaveSetting()
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    // An ID of -1 means not stored yet. The INSERT names no ID, so the table has to assign it, and
    // it is not read back into the record.
    if (udtNumberBlock.ID == -1) {
        q.prepare(QStringLiteral("INSERT INTO tblNummernBlöcke (Name, Startnummer, Endnummer, "
                                 "Modul) VALUES (?, ?, ?, ?)"));
    } else {
        q.prepare(QStringLiteral("UPDATE tblNummernBlöcke SET Name=?, Startnummer=?, "
                                 "Endnummer=?, Modul=? WHERE ID=?"));
    }
    q.addBindValue(udtNumberBlock.Name);
    q.addBindValue(udtNumberBlock.Startnummer);
    q.addBindValue(udtNumberBlock.Endnummer);
    q.addBindValue(udtNumberBlock.Modul);
    // Values are bound by position. The first four are in the same order in both statements; the
    // ID is the fifth and exists only in the UPDATE, so it has to be bound last.
    if (udtNumberBlock.ID != -1)
        q.addBindValue(udtNumberBlock.ID);
    if (!q.exec())
        logFailure(q, QStringLiteral("Sub"), QStringLiteral("SaveSetting"));
    // Runs after a failed statement too, since the failure is only logged.
    Services::events().processEvents();
}

void NumberBlockWizzard::DeleteSetting(qint16 intSettingID)
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    q.prepare(QStringLiteral("DELETE FROM tblNummernBlöcke WHERE ID=?"));
    q.addBindValue(intSettingID);
    if (!q.exec())
        logFailure(q, QStringLiteral("Sub"), QStringLiteral("DeleteSetting"));
}

// Gives the highest number used in the block plus one; gaps below it are not filled. For a block
// 100 to 199 with 120 as its highest the result is 121. On failure the number is -1 and the result
// false.
bool NumberBlockWizzard::GenerateNumberFromBlock(qint16 intSettingID, qint32 &lngGeneratedNumber,
                                                 qint32 bytMessageType, ErrPair &err)
{
    lngGeneratedNumber = -1;
    LoadSetting(intSettingID);
    // Only numbers inside the range count; a CD number that is not numeric
    // counts as 0, so it falls inside a range only when the range holds 0,
    // and then it adds 0 to the maximum instead of failing the statement.
    QString sql;
    // The block's category decides which table's numbers are searched.
    switch (udtNumberBlock.Modul) {
    case 1:
        sql = QStringLiteral("SELECT Max(FilmNr)+1 AS [Max] FROM tblVideoMain WHERE FilmNr >= ? "
                             "And FilmNr <= ?");
        break;
    case 2:
        sql = QStringLiteral("SELECT Max(FilmNr)+1 AS [Max] FROM tblDVDArchivMain WHERE "
                             "FilmNr >= ? And FilmNr <= ?");
        break;
    default:
        sql = QStringLiteral(
            "SELECT Max(IIF(IsNumeric(CDNr), CLng(CDNr), 0))+1 AS [Max] FROM tblCDNr WHERE "
            "IIF(IsNumeric(CDNr), CLng(CDNr), 0) >= ? AND IIF(IsNumeric(CDNr), CLng(CDNr), 0) <= "
            "?");
        break;
    }
    bool ok = false;
    // The -1 passed here is taken below to mean that no number of the range is in use yet.
    const QString value = GetDBValueDirect(sql, QStringLiteral("-1"), 0,
                                           {udtNumberBlock.Startnummer, udtNumberBlock.Endnummer});
    lngGeneratedNumber = value.toInt(&ok);
    // Only this failure fills err; a full block is reported to the user by message instead.
    if (!ok) {
        err.lngErrNo = 13;
        err.strErrDescr = Krondel::errorText(QStringLiteral("Type mismatch: ") + value, Module,
                                             QStringLiteral("Function"),
                                             QStringLiteral("GenerateNumberFromBlock"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        lngGeneratedNumber = -1;
        return false;
    }
    // An unused block begins at its own start: 100 for a range from 100 to 199.
    if (lngGeneratedNumber == -1)
        lngGeneratedNumber = udtNumberBlock.Startnummer;
    // The end itself may still be given out. With 199 in use the query yields 200, which is
    // refused for a range ending at 199.
    if (lngGeneratedNumber > udtNumberBlock.Endnummer) {
        QString text = GetString(690, QStringLiteral("Die nächste verfügbare Nummer im gewählten "
                                                     "Nummernblock ist ausserhalb des "
                                                     "Nummernblockbereichs.")) +
                       QLatin1Char('\n');
        // The type only chooses the sentence about the consequence; a value other than 0 or 1
        // leaves it out.
        if (bytMessageType == 0)
            text += GetString(688, QStringLiteral("Der Datensatz wird ohne neue Nummer angelegt."));
        else if (bytMessageType == 1)
            text += GetString(689, QStringLiteral("Der Batch-Update wird nun abgebrochen, da "
                                                  "keine weiteren Nummern vergeben werden "
                                                  "können."));
        text += QStringLiteral("\n\n") +
                GetString(691, QStringLiteral("Um diese Meldung künftig nicht mehr zu erhalten, "
                                              "erweitern Sie den Nummernbereich des gewünschten "
                                              "Nummernblocks oder wählen Sie einen anderen "
                                              "Nummernblock."));
        Services::messages().show(text, MessageService::Icon::Critical,
                                  MessageService::Buttons::Ok);
        lngGeneratedNumber = -1;
        return false;
    }
    return true;
}

void NumberBlockWizzard::CleanUpGlobalUDT()
{
    udtNumberBlock = NumberBlock{};
}
