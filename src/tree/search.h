#pragma once

#include "tree/filterxml.h"
#include "views/categorysearch.h"

#include <QPointer>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>

class QComboBox;
class QTableWidget;
class frmSearch;
class frmFastSearch;

// Stands between a category view and the two search dialogs: opens the
// filter editor (OpenSearch) and the quick search (OpenFastSearch), answers
// their questions about columns and values, turns the criteria grid into
// criteria and saved-filter XML and back, and asks for the values of
// interactive filters. One object per task.
//
// Criteria are text in the record-set filter dialect; every value in them
// is a quoted text or a single literal, and they reach SQLite only through
// the filter translator, which binds each value.
class Search : public CategorySearch
{
    Q_OBJECT

public:
    explicit Search(QWidget *owner = nullptr);
    ~Search() override;

    // --- CategorySearch
    bool OpenSearch(const QString &conDBConnection, const QString &strMainSQLStatement,
                    const QString &strCallingModule, const QString &strNodeFilterName,
                    const QString &strFilterInXML, bool blnCreateFilter, bool blnShowCompareValues,
                    ErrPair &err) override;
    bool OpenFastSearch(const QString &conDBConnection, const QString &strMainSQLStatement,
                        QString &strCurrentSQLFilter, const QString &strCallingModule,
                        const QString &strCurrentColName, quint8 &bytLastResultMode,
                        QString &strLastFilter, ErrPair &err) override;
    bool ReplaceSQLFilterPlaceholder(QString &strCriteria) override;
    bool SaveFilterNode(const QString &strMainNodeName, const QString &strNodeFilter,
                        const QString &strNodeFilterInXML, QString &strNodeName,
                        bool &blnCreateFilter) override;

    // 1 numeric, 2 text; blnIsBooleanDataType set for the Boolean code 11.
    int CheckDataType(int intDataType, bool &blnIsBooleanDataType) const;

    // Rows from a saved filter's XML (see FilterXml::read).
    bool LoadFilterFromXML(const QString &strFilterInXML, QList<FilterRow> &rows, ErrPair &err);
    bool LoadFilterFromXML(const QString &strFilterInXML, QTableWidget *flgFilterGrid,
                           ErrPair &err);

    // The criteria and the saved-filter XML of the rows. With
    // blnLoadAvailableCols and a category key the object first reads the
    // category's columns on the main catalogue (once).
    bool CreateFilterStringAndXML(const QList<FilterRow> &rows, QString &strFilter,
                                  QString &strFilterInXML, ErrPair &err,
                                  bool blnLoadAvailableCols = false,
                                  const QString &strCurrentModule = QString());
    bool CreateFilterStringAndXML(QTableWidget *flgFilterGrid, QString &strFilter,
                                  QString &strFilterInXML, ErrPair &err,
                                  bool blnLoadAvailableCols = false,
                                  const QString &strCurrentModule = QString());

    // The placeholder answer box: returns the answer, "" for Cancel. Tests
    // install their own; empty restores the real input box.
    using InputBox = std::function<QString(QWidget *parent, const QString &prompt)>;
    static void setInputBox(InputBox box);

    // The quick-search condition of a column and a text (search modes
    // 0..3), in the criteria dialect; empty for another mode. False when
    // the text cannot be read for the song length.
    bool fastSearchCondition(const QString &column, const QString &text, quint8 mode,
                             QString &condition) const;

    // What the dialogs and tests read of the prepared object.
    const QStringList &possibleCols() const { return ma1_strPossibleCols; }
    int fieldCount() const { return m_fields.size(); }
    QString GetExtendedSearchSQL(const QString &strColName, const QString &strCondition) const;
    // The statement of the value list of a column (GetFirstValueRecordsetForCol);
    // empty for an extended column without comparison.
    QString valueListStatement(const QString &strColName, int intTop) const;
    int GetColNrByName(const QString &strColName) const;
    void GetColDatatype(int intColNr, int &intDataType, bool &blnIsBooleanDataType);
    void GetColVergleichswerte(const QString &strColName, QComboBox *cboVergleichswerte);

    // The quick search's handler of a search request (public for tests
    // that drive the dialog's event directly).
    void FastSearch_Search(QString strSearchFor, int intSearchIn, quint8 bytSearchMode,
                           quint8 bytResultMode);

    // A single literal of a numeric column (number, date, True/False)
    // stays as typed; any other text becomes a quoted text, so that a value
    // can never add conditions of its own.
    static QString numericLiteralOrQuoted(const QString &value);

private:
    using ExtendedRow = std::array<QString, 6>;

    bool readMainStatement(const QString &statement, ErrPair &err);
    bool buildPossibleCols();
    bool LoadExtendedSearchdata();
    QString songLengthName() const;
    bool isSongLength(const QString &column) const;
    bool jumpMatches(const QString &condition, bool extended, QStringList &ids, ErrPair &err);
    void logError(const ErrPair &err, const QString &kind, const QString &procedure) const;

    QWidget *m_owner = nullptr;
    QPointer<frmFastSearch> objFastSearch;
    QPointer<frmSearch> objSearch;
    QString mconDB;
    QString mstrMainSQLStatement;
    QString mstrCallingModule;
    // mrsSearchData: the field names and their data types, and whether it
    // held a row.
    QStringList m_fields;
    QList<int> m_fieldTypes;
    bool m_hasRows = false;
    QStringList ma1_strPossibleCols;
    QList<ExtendedRow> ma2_strExtendedSearchdata;
    static const int ma1_strNumericTypes[15];

    // Quick search.
    QString mstrCurrentSQLFilter;
    quint8 mbytLastResultMode = 0;
    QString mstrLastFilter;
    struct LastFastSearch
    {
        QStringList matches; // keys of the matching rows, in the grid's order
        int position = -1;
        QString strSearchFor;
        quint8 bytSearchMode = 0;
        int intSearchIn = 0;
        bool blnPositioned = false;
    } mudtLastFastSearch;
};
