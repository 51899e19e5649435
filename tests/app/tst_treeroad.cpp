// The road of one action, end to end: the user clicks a saved filter in the
// audio tree of the main window; the tree raises FilterSelected, the main
// window applies the node's criteria to the audio view's record set, and
// the view shows the matching rows and counts them into the status bar.
// The real tree and main window run on the catalogue files; the audio view
// is the placeholder view with a record set that filters the rows of its
// statement.
#include "app/frmtavlin.h"
#include "app/placeholderviews.h"
#include "apptestsupport.h"
#include "common/columnabstractionlayer.h"
#include "common/treenodes.h"
#include "tree/ctl_treeview.h"
#include "views/categorykeys.h"

#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Rows of the view's statement that the criteria of its filter select.
class CountingRecordSet : public GridRecordSet
{
public:
    QString Filter() const override { return m_filter.isEmpty() ? QStringLiteral("0") : m_filter; }
    bool setFilter(const QString &criteria, ErrPair &err) override
    {
        err.clear();
        m_filter = criteria;
        return count(err);
    }
    bool Requery(ErrPair &err) override { return count(err); }

    bool count(ErrPair &err)
    {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QString sql = QStringLiteral("SELECT COUNT(*) FROM (") + statement + QLatin1Char(')');
        const SqlCondition condition = FixFilterSQL4DQE(m_filter);
        if (!m_filter.isEmpty())
            sql += QStringLiteral(" WHERE ") + condition.sql;
        if (!q.prepare(sql)) {
            err.lngErrNo = GridRecordSet::InvalidArguments;
            err.strErrDescr = q.lastError().text();
            return false;
        }
        condition.bindTo(q);
        if (!q.exec() || !q.next()) {
            err.lngErrNo = GridRecordSet::InvalidArguments;
            err.strErrDescr = q.lastError().text();
            return false;
        }
        visible = q.value(0).toInt();
        return true;
    }

    QString statement;
    int visible = 0;
    QString m_filter;
};

class AudioView : public PlaceholderView
{
public:
    explicit AudioView(QWidget *parent) : PlaceholderView(Kategorie::Audio, parent) {}
    bool Init(const QString &strSQLStatement, ErrPair &err, bool a, bool b, bool c) override
    {
        m_rows.statement = strSQLStatement;
        m_rows.m_filter.clear();
        m_rows.count(err);
        ++inits;
        return PlaceholderView::Init(strSQLStatement, err, a, b, c);
    }
    void GetMyEntryCounts() override
    {
        ErrPair err;
        CountingRecordSet all;
        all.statement = m_rows.statement;
        all.count(err);
        qint32 total = all.visible;
        qint32 current = m_rows.visible;
        emit CurrentEntryCount(total, current);
    }
    GridRecordSet *GridData() override
    {
        GetMyEntryCounts();
        return &m_rows;
    }
    CountingRecordSet m_rows;
    int inits = 0;
};

} // namespace

class tst_TreeRoad : public QObject
{
    Q_OBJECT

private slots:
    void clickingASavedFilterShowsTheMatchingRows();
};

void tst_TreeRoad::clickingASavedFilterShowsTheMatchingRows()
{
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    const QString mainFile = world.dbFolder() + QStringLiteral("/Tavlin.db");
    const QString userFile = world.dbFolder() + QStringLiteral("/UserSettings.db");
    ErrPair err;
    QVERIFY2(AppBackend::instance().DBConnect(err, mainFile, userFile),
             qPrintable(err.strErrDescr));
    AppBackend::instance().createColumnLayer();
    QVERIFY2(AppBackend::instance().initUser(err, {}), qPrintable(err.strErrDescr));
    g_objUser->setStartupModule(1);

    // Three songs, two of them rock; a saved private filter on the genre.
    const QString genre = VirtualColumnName(QStringLiteral("Genre"), QStringLiteral("Audio"));
    {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM tblAudioGenre")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblAudioGenre (ID, AudioGenre) VALUES (1, "
                                      "'Rock'), (2, 'Jazz')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblAudioMain (Liedtitel, nGenre) VALUES "
                                      "('One', 1), ('Two', 2), ('Three', 1)")));
    }
    ErrPair saved;
    QVERIFY(CreateNewTreeMedienNode(QStringLiteral("Audio.User.Rock"),
                                    genre + QStringLiteral(" = 'Rock'"),
                                    QStringLiteral("UserFilter_01"), QStringLiteral(""), saved));

    AudioView *audio = nullptr;
    AppHooks::setViewCreator(Kategorie::Audio, [&audio](QWidget *parent) {
        audio = new AudioView(parent);
        return audio;
    });
    frmTavlin w;
    w.Form_Load();
    w.resize(1000, 800);
    w.show();
    QVERIFY(audio);
    auto *tree = qobject_cast<ctl_TreeView *>(w.ctl_TreeView);
    QVERIFY2(tree, "the main window holds the real tree");
    QCOMPARE(audio->statement(), tree->GetTreeMainNodeStatement(3, QStringLiteral("Audio")));
    QCOMPARE(audio->m_rows.visible, 3);

    // The user opens the private folder and clicks the filter.
    QTreeWidget *widget = tree->treeMedien(3);
    QVERIFY(widget->isVisible());
    QTreeWidgetItem *item = tree->node(3, QStringLiteral("AUDIO.USER.ROCK"));
    QVERIFY(item);
    widget->scrollToItem(item);
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(item).center());

    QCOMPARE(audio->GridData()->Filter(), genre + QStringLiteral(" = 'Rock'"));
    QCOMPARE(audio->m_rows.visible, 2);
    QCOMPARE(w.statusPanel(QStringLiteral("GesamtEinträge"))->text(),
             QStringLiteral("Gesamteinträge: 3"));
    QCOMPARE(w.statusPanel(QStringLiteral("AktuelleEinträge"))->text(),
             QStringLiteral("Sichtbare Einträge: 2"));
    QCOMPARE(audio->inits, 1);

    // The root shows every row again.
    QTreeWidgetItem *root = tree->node(3, QStringLiteral("Audio"));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(root).center());
    QCOMPARE(audio->m_rows.visible, 3);
    QCOMPARE(audio->GridData()->Filter(), QStringLiteral("0"));

    w.close();
    AppBackend::instance().releaseColumnLayer();
}

QTEST_MAIN(tst_TreeRoad)
#include "tst_treeroad.moc"
