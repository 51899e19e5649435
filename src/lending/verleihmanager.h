#pragma once

#include "errlog/krondel.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

// The day that "due" compares with. Tests set it; a null date goes back to
// the system clock.
namespace LendingClock {
QDate today();
void setToday(const QDate &day);
} // namespace LendingClock

// Dates of the lending records as the user reads and types them: the short
// date form of the regional settings. Stored dates are "YYYY-MM-DD".
namespace LendingDates {
QString shortFormat();
QString toShortText(const QDate &day);
// Null for a text that is no date in the short form (surrounding blanks
// ignored).
QDate fromShortText(const QString &text);
// A stored value ("YYYY-MM-DD" with or without a time) as a date.
QDate fromStored(const QVariant &value);
QString toStored(const QDate &day);
} // namespace LendingDates

// The rows of a lending query for a grid: the statement (with its bound
// values) runs on the main catalogue; sorting re-runs it ordered by the
// column. Date columns are shown in the short date form; with due marking
// on, the cells of the due column are red.
class LendingRecordSet : public QAbstractTableModel
{
    Q_OBJECT

public:
    LendingRecordSet(const QString &statement, const QVariantList &values, QList<int> dateColumns,
                     QObject *parent = nullptr);

    // Runs the statement again (keeping the sort); false with the pair when
    // it fails, the rows then stay as they were.
    bool Requery(ErrPair &err);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QStringList fieldNames() const { return m_fields; }
    // The stored value of a cell (dates as stored).
    QVariant value(int row, int column) const;
    // The cell as shown.
    QString text(int row, int column) const;

    // The due column's cells red (-1: none).
    void setDueColumn(int column);

Q_SIGNALS:
    // After every load of the rows (first load, requery, sort).
    void AfterDataRefresh();

private:
    QString m_statement;
    QVariantList m_values;
    QList<int> m_dateColumns;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_dueColumn = -1;
};

// One lending as the dialogs hand it over, and the lending records of the
// catalogue (tblLeihhistorie). Callers write the entries' nVerliehen.
class VerleihManager
{
public:
    // The open lending of an entry: borrower's name and dates. Error 12345
    // (text 740) when there is none.
    bool Load(qint32 lngIDLeiher, const QString &strIDGeliehen, const QString &strKategorie,
              ErrPair &err);
    // A lending (Zurück false; needs strIDLeiher) or a return (Zurück true)
    // of the entry. A lending closes an open row of the entry first; both
    // steps stand or fall together.
    bool Save(const QString &strIDLeiher, const QString &strIDGeliehen, const QString &strKategorie,
              ErrPair &err);

    // The open lendings (qryVerleihStatus): all, or those due today or
    // earlier. Null (logged) on failure.
    std::unique_ptr<LendingRecordSet> LoadVerleihStatus(bool blnLoadAll);
    // The history (qryVerleihHistorie), narrowed by a condition whose "?"
    // take the values in order. Null (logged) on failure.
    std::unique_ptr<LendingRecordSet> LoadHistorie(const QString &strCondition,
                                                   const QVariantList &values = {});

    // The due column's name in the catalogue's language.
    static QString dueColumnName();

    QString VerliehenAn() const { return m_verliehenAn; }
    void setVerliehenAn(const QString &strPerson) { m_verliehenAn = strPerson; }
    // The dates as short-date text; an unset date reads as a bare midnight.
    QString VerliehenVom() const;
    QString VerliehenBis() const;
    // False (error 13, "Type mismatch") for a text that is no date; the held
    // date stays.
    bool setVerliehenVom(const QString &datVom, ErrPair &err);
    bool setVerliehenBis(const QString &strBis, ErrPair &err);
    QDate vomDate() const { return m_vom; }
    QDate bisDate() const { return m_bis; }
    void setVomDate(const QDate &day) { m_vom = day; }
    void setBisDate(const QDate &day) { m_bis = day; }
    bool Zurück() const { return m_zurück; }
    void setZurück(bool blnZurück) { m_zurück = blnZurück; }
    QString Bemerkung() const { return m_bemerkung; }
    void setBemerkung(const QString &strBemerkung) { m_bemerkung = strBemerkung; }

private:
    friend class LendingReturn;
    // The statements of Save, inside the caller's transaction.
    bool writeLending(const QString &strIDLeiher, const QString &strIDGeliehen,
                      const QString &strKategorie, QString &failure);
    bool writeReturn(const QString &strIDGeliehen, const QString &strKategorie, QString &failure);

    QString m_verliehenAn;
    QDate m_vom;
    QDate m_bis;
    bool m_zurück = false;
    QString m_bemerkung;
};

// Marking rows of the open-lendings list as returned: every entry behind
// the rows gets nVerliehen NULL and its open row closed with the object's
// return date and remark, all in one transaction. A row of a lent audio CD
// (its track's CD flag set) stands for the tracks of that disc lent to the
// row's borrower on the row's dates.
class LendingReturn
{
public:
    struct Row
    {
        QString kategorie;
        qint32 id = 0;
        QString person;
        QDate von;
        QDate bis;
    };

    // False with the pair (logged) when anything failed; nothing is changed
    // then.
    static bool markReturned(const QList<Row> &rows, VerleihManager &objVerleihManager,
                             ErrPair &err);
    // The entries ("Kategorie", ID) behind a row.
    static bool entriesOf(const Row &row, QList<qint32> &ids, QString &failure);
    // "tblAudioMain", "tblVideoMain", "tblDVDArchivMain"; empty for any
    // other category.
    static QString mainTable(const QString &kategorie);
};
