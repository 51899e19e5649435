#pragma once

// Stand-ins for the category views, the tree, the online object and the
// database calls of the main window. Each records what it was asked, in
// order, in one shared log ("Audio.Init SELECT ...", "Tree.SelectTreeNode
// 3 Audio", "DBConnect"), and answers as the test scripts it.

#include "apptestsupport.h"

#include "app/frmtavlin.h"
#include "app/mainwindowdialogs.h"
#include "views/categorykeys.h"
#include "views/categorytree.h"
#include "views/categoryview.h"
#include "views/gridrecordset.h"

#include <QHash>
#include <QLabel>
#include <functional>
#include <memory>

namespace Fakes {

inline QStringList &callLog()
{
    static QStringList log;
    return log;
}

inline void record(const QString &entry)
{
    callLog() << entry;
}

// The log entries that start with one of the prefixes, in order.
inline QStringList calls(const QStringList &prefixes)
{
    QStringList out;
    for (const QString &c : callLog()) {
        for (const QString &p : prefixes) {
            if (c.startsWith(p)) {
                out << c;
                break;
            }
        }
    }
    return out;
}

inline QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

class RecordSet : public GridRecordSet
{
public:
    explicit RecordSet(const QString &key) : m_key(key) {}

    QString Filter() const override { return m_filter.isEmpty() ? QStringLiteral("0") : m_filter; }
    bool setFilter(const QString &criteria, ErrPair &err) override
    {
        record(m_key + QStringLiteral(".setFilter ") + criteria);
        if (refused.contains(criteria)) {
            err.lngErrNo = refused.value(criteria);
            err.strErrDescr = QStringLiteral("refused");
            return false;
        }
        m_filter = criteria;
        return true;
    }
    bool Requery(ErrPair &) override
    {
        record(m_key + QStringLiteral(".Requery"));
        return true;
    }

    // Criteria the record set refuses, with the error number.
    QHash<QString, qint32> refused;

private:
    QString m_key;
    QString m_filter;
};

class View : public CategoryView
{
public:
    View(int index, QWidget *parent)
        : CategoryView(parent), key(Kategorie::keyOfIndex(index)), recordSet(key)
    {
    }

    bool Init(const QString &statement, ErrPair &err, bool dnub, bool dnrc, bool myDVD) override
    {
        record(key + QStringLiteral(".Init ") + statement);
        lastInitFlags = flag(dnub) + flag(dnrc) + flag(myDVD);
        return initAnswer(statement, err);
    }
    bool InitWithValues(const QString &statement, const QVariantList &values, ErrPair &err,
                        bool dnub, bool dnrc, bool myDVD) override
    {
        QStringList texts;
        for (const QVariant &v : values)
            texts << v.toString();
        record(key + QStringLiteral(".InitWithValues ") + statement + QStringLiteral(" | ") +
               texts.join(QLatin1Char(',')));
        lastInitFlags = flag(dnub) + flag(dnrc) + flag(myDVD);
        return initAnswer(statement, err);
    }
    bool Terminate(bool unexpected, ErrPair &) override
    {
        record(key + QStringLiteral(".Terminate ") + flag(unexpected));
        return true;
    }
    bool CreateNew(qint16 option, NewEntryRequest &request) override
    {
        record(key + QStringLiteral(".CreateNew %1 %2|%3|%4|%5|%6|%7")
                         .arg(option)
                         .arg(request.intBesitzstatus)
                         .arg(request.lngOfflineBrenvikID)
                         .arg(request.strDVDTitel, request.strCoverKategorie, request.strCoverTyp,
                              request.strCoverName));
        if (!newCoverID.isEmpty()) {
            request.strCoverID = newCoverID;
            request.strCoverName = request.strCoverName + QStringLiteral(" (neu)");
        }
        return createAnswer;
    }
    void SaveChanges() override { record(key + QStringLiteral(".SaveChanges")); }
    void Sort() override { record(key + QStringLiteral(".Sort")); }
    void Search(const QString &name, const QString &xml, bool create) override
    {
        record(key + QStringLiteral(".Search ") + name + QLatin1Char('|') + xml + QLatin1Char('|') +
               flag(create));
    }
    bool FastSearch(QString &tag, bool &select, ErrPair &) override
    {
        record(key + QStringLiteral(".FastSearch"));
        tag = fastSearchTag;
        select = !fastSearchTag.isEmpty();
        return true;
    }
    void SelSpezificRow(qint32 row) override
    {
        record(key + QStringLiteral(".SelSpezificRow %1").arg(row));
    }
    bool GetRowFromID(qint32 &row, const QString &id) override
    {
        record(key + QStringLiteral(".GetRowFromID ") + id);
        if (!rows.contains(id))
            return false;
        row = rows.value(id);
        return true;
    }
    void RestoreGridSort() override { record(key + QStringLiteral(".RestoreGridSort")); }
    void GetMyEntryCounts() override
    {
        record(key + QStringLiteral(".GetMyEntryCounts"));
        emit CurrentEntryCount(all, current);
    }
    void CheckSchreibschutz(bool external) override
    {
        record(key + QStringLiteral(".CheckSchreibschutz ") + flag(external));
    }
    void SelectAllEntrys() override { record(key + QStringLiteral(".SelectAllEntrys")); }
    GridRecordSet *GridData() override
    {
        record(key + QStringLiteral(".GridData ") + flag(mblnShowOnlyFilterState));
        mblnShowOnlyFilterState = false;
        emit CurrentEntryCount(all, current);
        return &recordSet;
    }
    void SaveGridColWidth() override { record(key + QStringLiteral(".SaveGridColWidth")); }
    void UndoChanges() override { record(key + QStringLiteral(".UndoChanges")); }
    void PlayCurrentEntry() override { record(key + QStringLiteral(".PlayCurrentEntry")); }
    bool Bidirection(const QString &typ, ErrPair &err) override
    {
        record(key + QStringLiteral(".Bidirection ") + typ);
        if (bidirectionFails) {
            err.lngErrNo = 13;
            err.strErrDescr = QStringLiteral("Typen unverträglich (Modul ctl") + key +
                              QStringLiteral(" - Function Bidirection)");
        }
        return !bidirectionFails;
    }
    bool DatenExport(qint16 &type, QString &file) override
    {
        record(key + QStringLiteral(".DatenExport %1").arg(type));
        file = exportedFile;
        return exportAnswer;
    }
    bool PrintCurrentData(QObject *engine) override
    {
        record(key + QStringLiteral(".PrintCurrentData ") + flag(engine != nullptr));
        return printAnswer;
    }
    bool EditPrintTemplates(QObject *engine) override
    {
        record(key + QStringLiteral(".EditPrintTemplates ") + flag(engine != nullptr));
        return printAnswer;
    }
    void EnableFileDeleting(bool enabled) override
    {
        record(key + QStringLiteral(".EnableFileDeleting ") + flag(enabled));
    }
    void setESCAbort(bool abort) override
    {
        record(key + QStringLiteral(".ESCAbort ") + flag(abort));
    }
    void MultiChange() override { record(key + QStringLiteral(".MultiChange")); }
    void OpenFile2Add() override { record(key + QStringLiteral(".OpenFile2Add")); }
    void Pause() override { record(key + QStringLiteral(".Pause")); }
    void Stopp() override { record(key + QStringLiteral(".Stopp")); }
    bool BatchUpdate(ErrPair &) override
    {
        record(key + QStringLiteral(".BatchUpdate"));
        return true;
    }
    void Add2Playlist() override { record(key + QStringLiteral(".Add2Playlist")); }
    void setEnableGrid(bool enabled) override
    {
        record(key + QStringLiteral(".EnableGrid ") + flag(enabled));
    }
    void SaveCurrentData() override { record(key + QStringLiteral(".SaveCurrentData")); }
    bool UpdateDVDArchivAutoFilters(ErrPair &) override
    {
        record(key + QStringLiteral(".UpdateDVDArchivAutoFilters"));
        return true;
    }
    bool UpdateDVDArchivDB(bool checkOnly, ErrPair &err) override
    {
        record(key + QStringLiteral(".UpdateDVDArchivDB ") + flag(checkOnly));
        if (checkOnly)
            return archiveUpdatesExist;
        err.lngErrNo = archiveUpdateError;
        return archiveUpdateError == 0 && archiveUpdateWorks;
    }
    QString DVDArchivConnection() const override { return QStringLiteral("conDVDArchiv"); }

    QString key;
    RecordSet recordSet;
    qint32 all = 12;
    qint32 current = 3;
    QString lastInitFlags;
    // Init fails for statements that contain this text (empty: never).
    QString initFailsOn;
    qint32 initError = 0;
    std::function<void()> onInit;
    bool createAnswer = true;
    QString newCoverID;
    QString fastSearchTag;
    QHash<QString, qint32> rows;
    bool bidirectionFails = false;
    QString exportedFile;
    bool exportAnswer = true;
    bool printAnswer = true;
    bool archiveUpdatesExist = false;
    bool archiveUpdateWorks = true;
    qint32 archiveUpdateError = 0;

private:
    bool initAnswer(const QString &statement, ErrPair &err)
    {
        if (onInit)
            onInit();
        if (!initFailsOn.isEmpty() && statement.contains(initFailsOn)) {
            err.lngErrNo = initError;
            err.strErrDescr = QStringLiteral("Init failed");
            return false;
        }
        return true;
    }
};

class Tree : public CategoryTree
{
public:
    using CategoryTree::CategoryTree;

    bool Init(ErrPair &) override
    {
        record(QStringLiteral("Tree.Init"));
        return true;
    }
    QString GetTreeMainNodeStatement(qint16 k, const QString &node) override
    {
        record(QStringLiteral("Tree.GetTreeMainNodeStatement %1 ").arg(k) + node);
        return statements.value(node, QStringLiteral("SELECT * FROM ") + node +
                                          QStringLiteral(" ORDER BY Titel"));
    }
    QString GetCurrentTreeNodeFolderName(qint16 k) override
    {
        return Kategorie::keyOfIndex(k) + QStringLiteral(".User.Meine");
    }
    QString GetCurrentTreeNodeName(qint16 k) override { return Kategorie::keyOfIndex(k); }
    QString GetCurrentTreeNodeSQLFilter(qint16 k) override
    {
        record(QStringLiteral("Tree.GetCurrentTreeNodeSQLFilter %1").arg(k));
        return QStringLiteral("Jahr = 1999");
    }
    void ShowTreeView(qint16 k, const QString &) override
    {
        record(QStringLiteral("Tree.ShowTreeView %1").arg(k));
        shown = k;
    }
    void SelectTreeNode(qint16 k, const QString &node) override
    {
        record(QStringLiteral("Tree.SelectTreeNode %1 ").arg(k) + node);
        if (raiseOnSelect)
            raise(k, node);
    }
    void ReInitTreeView(qint16 k, const QString &node) override
    {
        record(QStringLiteral("Tree.ReInitTreeView %1 ").arg(k) + node);
        if (raiseOnSelect)
            raise(k, node);
    }
    void SetTreeNodeStatement(qint16 k, const QString &node, const QString &filter,
                              bool fromDB) override
    {
        record(QStringLiteral("Tree.SetTreeNodeStatement %1 ").arg(k) + node + QLatin1Char('|') +
               filter + QLatin1Char('|') + flag(fromDB));
        // From the database: what the node table holds (the fake's default).
        if (fromDB)
            statements.remove(node);
        else
            statements.insert(node, filter);
    }
    void treeMedienEnabled(qint16 k, bool enabled, bool visible) override
    {
        record(QStringLiteral("Tree.treeMedienEnabled %1 ").arg(k) + flag(enabled) + flag(visible));
    }
    void setAudioDQEIsActive(bool v) override
    {
        record(QStringLiteral("Tree.AudioDQE ") + flag(v));
    }
    void setVideoDQEIsActive(bool v) override
    {
        record(QStringLiteral("Tree.VideoDQE ") + flag(v));
    }
    void setCoverDQEIsActive(bool v) override
    {
        record(QStringLiteral("Tree.CoverDQE ") + flag(v));
    }
    void setDVDArchivDQEIsActive(bool v) override
    {
        record(QStringLiteral("Tree.DVDArchivDQE ") + flag(v));
    }

    // What a node click raises: a root the whole loaded list (action 0),
    // a special node its statement (action 2), a filter its criteria.
    void raise(qint16 k, const QString &node)
    {
        qint16 kategorie = k;
        qint32 action = 0;
        QString statement;
        QString criteria;
        QString key = node;
        if (node.endsWith(QStringLiteral(".Dubletten")) ||
            node.endsWith(QStringLiteral(".MyDVDs"))) {
            action = 2;
            statement = QStringLiteral("SELECT ") + node;
        } else if (node.contains(QLatin1Char('.'))) {
            criteria = statements.value(node);
        }
        emit FilterSelected(kategorie, action, statement, criteria, key);
    }

    // Statements of nodes by key, as GetTreeMainNodeStatement answers them.
    QHash<QString, QString> statements;
    bool raiseOnSelect = false;
    int shown = -1;
};

class Online : public OnlineContact
{
public:
    bool Init(QNetworkAccessManager *http, ErrPair &) override
    {
        record(QStringLiteral("Online.Init ") + flag(http != nullptr));
        return true;
    }
    bool SyncTavlinWithServer(bool, ErrPair &err) override
    {
        record(QStringLiteral("Online.SyncTavlinWithServer"));
        if (fails) {
            err.lngErrNo = 7;
            err.strErrDescr = QStringLiteral("Dienst nicht erreichbar");
        }
        return !fails;
    }
    bool fails = false;
};

// The database and settings calls, recorded instead of made.
class Backend : public AppBackend
{
public:
    bool DBConnect(ErrPair &, const QString &main, const QString &user) override
    {
        record(QStringLiteral("DBConnect ") + main + QLatin1Char('|') + user);
        return true;
    }
    bool DisconnectDB(ErrPair &) override
    {
        record(QStringLiteral("DisconnectDB"));
        return true;
    }
    void releaseColumnLayer() override {}
    void terminateUser() override { record(QStringLiteral("User.Terminate")); }
    void initSessionBasedVariables() override {}
};

// An event pump whose next pumps run scripted work, as window events that
// arrive while a handler lets events run.
class ScriptedPump : public CountingEventPump
{
public:
    void processEvents() override
    {
        CountingEventPump::processEvents();
        if (!work.isEmpty())
            work.takeFirst()();
    }
    void wait(int ms) override
    {
        CountingEventPump::wait(ms);
        record(QStringLiteral("wait %1").arg(ms));
    }
    QList<std::function<void()>> work;
};

inline void install()
{
    callLog().clear();
    AppBackend::setInstance(new Backend);
    AppHooks::setTreeCreator([](QWidget *parent) { return new Tree(parent); });
    for (int i = 0; i < Kategorie::Count; ++i)
        AppHooks::setViewCreator(i, [i](QWidget *parent) { return new View(i, parent); });
    AppHooks::setOnlineFactory([] { return std::make_unique<Online>(); });
    MainDialogs::reset();
}

inline void makeUser()
{
    g_objUser = std::make_unique<User>();
    g_objUser->setNickName(QStringLiteral("Anna"));
    g_objUser->setAudioModuleIsActive(true);
    g_objUser->setVideoModuleIsActive(true);
    g_objUser->setCoverModuleIsActive(true);
    g_objUser->setDVDArchivIsActive(true);
    g_objUser->setStartupModule(1);
}

inline View *viewOf(const frmTavlin &w, int kategorieIndex)
{
    return static_cast<View *>(w.view(kategorieIndex));
}

inline Tree *treeOf(const frmTavlin &w)
{
    return static_cast<Tree *>(w.ctl_TreeView);
}

// A main window on the fakes, loaded, with the page of the category shown.
struct LoadedWindow
{
    AppWorld world;

    explicit LoadedWindow(int page = Kategorie::Audio)
    {
        install();
        makeUser();
        g_objUser->setStartupModule(quint8(Kategorie::modulOfIndex(page)));
        setUp();
    }
    // A fresh window, after the dialogs of a test are registered.
    void setUp()
    {
        w = std::make_unique<frmTavlin>();
        w->Form_Load();
        callLog().clear();
    }
    View *view(int index) const { return viewOf(*w, index); }
    Tree *tree() const { return treeOf(*w); }
    QString panel(const char *key) const { return w->statusPanel(QString::fromUtf8(key))->text(); }

    std::unique_ptr<frmTavlin> w;
};

} // namespace Fakes
