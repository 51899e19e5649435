#pragma once

#include "errlog/krondel.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QVariantList>

class QComboBox;
class MenuControlArray;

// One row of a lookup list: the key of the lookup table's row as text, its
// value (the displayed text) and its mark, "-1" when the row is selected.
struct LookupRow
{
    QString id;
    QString value;
    QString mark;
};

// The lookup list behind a combo box or a pop-up menu (a2_strAuswahldaten).
// A list never filled has no rows at all; one filled from an empty result
// has exactly one row of empty texts. Combo items and menu tags hold the row
// index, not the ID.
class LookupList
{
public:
    static inline const QString Marked = QStringLiteral("-1");

    bool isFilled() const { return m_filled; }
    qsizetype rowCount() const { return m_rows.size(); }
    // Through the reference only the mark changes; a row's ID and value
    // are given by append() and setRow(), which keep indexOfId() right.
    LookupRow &row(qsizetype i)
    {
        markable(i);
        return m_rows[i];
    }
    const LookupRow &row(qsizetype i) const { return m_rows.at(i); }
    void setRow(qsizetype i, const LookupRow &r)
    {
        m_rows[i] = r;
        dropKeys();
        if (!r.mark.isEmpty())
            markable(i);
    }

    // Back to a list that was never filled.
    void clear()
    {
        m_rows.clear();
        m_filled = false;
        m_markableFrom = m_markableTo = 0;
        dropKeys();
    }
    // One row of empty texts.
    void reset()
    {
        m_rows = {LookupRow()};
        m_filled = true;
        m_markableFrom = m_markableTo = 0;
        dropKeys();
    }
    void append(const LookupRow &r)
    {
        m_rows << r;
        m_filled = true;
        dropKeys();
        if (!r.mark.isEmpty())
            markable(m_rows.size() - 1);
    }

    // Puts rows[i] before the row now at places[i] (places ascending; the
    // row count puts a row last).
    void insertRows(const QList<qsizetype> &places, const QList<LookupRow> &rows);

    // Only rows from markableFrom() up to markableTo() (excluded) can carry
    // a mark: every row handed out for writing or appended with a mark since
    // the marks were last cleared lies there. A view marks a row or two of
    // lists of many thousand values, and looks for or clears the marks of
    // twelve lists for every entry it shows.
    qsizetype markableFrom() const { return m_markableFrom; }
    qsizetype markableTo() const { return m_markableTo; }
    void clearMarks()
    {
        for (qsizetype i = m_markableFrom; i < m_markableTo; ++i) {
            if (!m_rows.at(i).mark.isEmpty())
                m_rows[i].mark.clear();
        }
        m_markableFrom = m_markableTo = 0;
    }

    // The first row whose ID equals strID, or -1. The IDs of a list read
    // from a table are whole numbers: they are looked up in an index made
    // on first use, so that showing an entry does not read a list of
    // 300,000 names; other IDs are searched row by row.
    qsizetype indexOfId(const QString &strID) const;
    // The first row with an empty value, or -1 (as fast).
    qsizetype firstEmptyValue() const;

private:
    void markable(qsizetype i)
    {
        if (m_markableFrom == m_markableTo) {
            m_markableFrom = i;
            m_markableTo = i + 1;
            return;
        }
        m_markableFrom = qMin(m_markableFrom, i);
        m_markableTo = qMax(m_markableTo, i + 1);
    }
    struct KeyRow
    {
        qint64 key;
        qsizetype row;
    };
    void dropKeys()
    {
        m_keys.clear();
        m_rowOfKey.clear();
        m_keyState = KeysUnknown;
    }
    // Builds the index unless it is there; false when a row's ID is not
    // a number's one spelling (then the rows are searched).
    bool keysReady() const;

    QList<LookupRow> m_rows;
    // Keys of a table mostly run without gaps: then the row of key k is
    // m_rowOfKey[k - m_firstKey] (-1: none); else the keys in ascending
    // order (equal keys in row order) are searched.
    mutable QList<qint32> m_rowOfKey;
    mutable qint64 m_firstKey = 0;
    mutable QList<KeyRow> m_keys;
    mutable qsizetype m_firstEmptyValue = -1;
    mutable enum : quint8 { KeysUnknown, KeysReady, KeysUnusable } m_keyState = KeysUnknown;
    bool m_filled = false;
    qsizetype m_markableFrom = 0;
    qsizetype m_markableTo = 0;
};

// Every statement runs on the main catalogue, but those of LoadComboData,
// which follows its selector. Values the user typed go into "?" and values.
// Text comparisons ignore letter case.

// Rebuilds the list from the statement (ID in field 0, value in field 1)
// and, unless blnOnlyArray, refills the combo box (item data = row index)
// and/or the menu (item i: caption = value, tag = i; items beyond the rows
// unloaded, item 0 kept).
bool LoadComboOrMenueData(LookupList &a2_strAuswahldaten, bool blnOnlyArray, const QString &strSQL,
                          QComboBox *cboTarget, MenuControlArray *mnuArray, ErrPair &err,
                          const QVariantList &values = {});

// Puts the rows added to the lookup table since the list was read where a
// new read of the list's statement would put them, the statement ordering
// by the value column as compare does. False, with the list as it was, when
// that cannot be told: the table lost rows since or holds values that are
// not texts, or a new value sorts equal to another. The caller then reads
// the list again.
bool MergeNewLookupRows(LookupList &a2_strAuswahldaten, const QString &strTable,
                        const QString &strColumn, int (*compare)(QStringView, QStringView));

// Refills the combo box from the list unless it already holds as many items
// as the list has rows.
bool LoadComboDataFromArray(const LookupList &a2_strAuswahldaten, QComboBox *cboTarget,
                            ErrPair &err);

// Fills the combo box straight from the statement: the text of field 1 of
// every row where it is not NULL, with field 0 as item data unless
// blnWithoutItemData. intDB 0 main catalogue, 1 user settings.
bool LoadComboData(const QString &strSQL, QComboBox *cboTarget, bool blnWithoutItemData,
                   ErrPair &err, qint16 intDB, const QVariantList &values = {});

// One picture per list row, read by DBBitmap::DB2Bitmap from the statement
// strSQLPrefix followed by the row's ID (main catalogue).
bool LoadPicData(const QString &strSQLPrefix, QList<QImage> &a1_picPictures,
                 const LookupList &a2_strAuswahldaten, ErrPair &err);

// The same from one statement for the whole list: the row's ID in field 0,
// its picture in field 1 (main catalogue). A row the statement does not
// return, or returns with an empty field, gets no picture.
bool LoadPicDataOfList(const QString &strSQL, QList<QImage> &a1_picPictures,
                       const LookupList &a2_strAuswahldaten, ErrPair &err);

// Marks the first row whose value equals strValue or whose ID equals strID.
bool SetSelection(LookupList &a2_strAuswahldaten, const QString &strID, const QString &strValue,
                  ErrPair &err);

// The ID (blnReturnID) or value of the first marked row, its index in
// lngIndex; "" and -1 when none is marked or the list was never filled.
QString GetSelection(const LookupList &a2_strAuswahldaten, qint32 &lngIndex, bool blnReturnID);

// The key a save stores for a field chosen from the list: the marked row's
// ID; with no row marked, the stored key when the list has no row of it (a
// key of another view's list or of a row gone, which the field cannot show
// and the user so did not change), else "".
QString SelectedOrStoredKey(const LookupList &a2_strAuswahldaten, const QString &strStoredID);

// Clears every mark. A list never filled: false with the pair, no log.
bool ClearSelection(LookupList &a2_strAuswahldaten, ErrPair &err);

// Unchecks every item of the menu.
bool ClearMenüSelection(MenuControlArray *mnuArray, ErrPair &err);

// The first row whose value equals strValue, or -1. A list never filled is
// logged.
qint32 FindIndex4Entry(const LookupList &a2_strAuswahldaten, const QString &strValue);

// The first combo item whose item data equals lngID, or -1.
qint32 FindIndex4ComboID(const QComboBox *cboTarget, qint32 lngID);

// Marks every row (up to the first without ID) whose ID the statement
// returns in field 0; other marks stay.
bool SetmSelection(LookupList &a2_strAuswahldaten, const QString &strSQL, ErrPair &err);

// As FindIndex4Entry; a list never filled gives -1 without a log entry.
qint32 GetmSelection(const LookupList &a2_strAuswahldaten, const QString &strValue);

// Brings a link table in line with the marks. strSelectSQL gives the value
// IDs linked now; strInsertPrefix is an insert up to the value's ID without
// the closing bracket, strDeletePrefix a delete up to the value's ID. The
// row IDs are bound. All statements run in one transaction: a failure
// leaves the link table as it was.
bool SavemSelection(const QString &strSelectSQL, const QString &strInsertPrefix,
                    const QString &strDeletePrefix, const LookupList &a2_strAuswahldaten,
                    ErrPair &err);
