/*
 * Runs the duplicate search as one long database transaction behind a modal dialog. A click
 * collects the column names kept as tags on the ticked boxes and hands them to search(), which
 * copies the chosen columns into temporary tables, groups them and writes the keys of each group
 * into the category's work table. Events are processed between groups, so the Close button, Esc
 * and the window's close box can act while the search is still on the stack. They therefore only
 * set flags, which the group loop and the click handler read to end the search and then the
 * dialog.
 */
#include "maintenance/frmfinddublettenentries.h"

#include "app/windows/busywindow.h"
#include "common/columnabstractionlayer.h"
#include "common/systembeep.h"
#include "controls/ctlorvane.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "maintenance/columnsql.h"
#include "platform/services.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmFindDublettenEntries");
const char *const TagProperty = "Tag";
// A QPointer turns null by itself when the dialog is destroyed, so loadedInstance() needs no
// cleanup in the destructor. A second dialog would replace the first here.
QPointer<frmFindDublettenEntries> s_loaded;

// The private work tables of one search on the catalogue's connection.
const QString RowsTable = QStringLiteral("temp.tavlinDublettenRows");
const QString GroupsTable = QStringLiteral("temp.tavlinDublettenGroups");

QCheckBox *box(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QCheckBox(caption, parent);
    // One of the names passed in, "chkDateigrösse", is not plain ASCII, hence the conversion from
    // UTF-8.
    b->setObjectName(QString::fromUtf8(name));
    // The frame's bold caption is not passed on to its boxes.
    QFont plain;
    // The call is needed although a default font is not bold: it marks the weight as explicitly
    // set, and only then does it win over the bold weight inherited from the frame.
    plain.setBold(false);
    b->setFont(plain);
    return b;
}

} // namespace

frmFindDublettenEntries::frmFindDublettenEntries(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Suche nach doppelten Datensätzen"));
    setModal(true);

    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Dublettensuche"));
    ctlOrvane->setFormDescription(QStringLiteral(
        "Doppelte Einträge werden in der Datenbank gesucht und im Filter \"Dubletten\" "
        "angezeigt."));
    ctlOrvane->setFormLogo32Px(
        style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    fraAuswahl = new QGroupBox(QStringLiteral("Doppelte Daten erkennen an:"), this);
    fraAuswahl->setObjectName(QStringLiteral("fraAuswahl"));
    QFont bold = fraAuswahl->font();
    bold.setBold(true);
    fraAuswahl->setFont(bold);
    chkDateiname = box(fraAuswahl, "chkDateiname", QStringLiteral("Dateiname"));
    chkDateipfad = box(fraAuswahl, "chkDateipfad", QStringLiteral("Dateipfad"));
    chkTitel = box(fraAuswahl, "chkTitel", QStringLiteral("Titel"));
    chkInterpret_Originaltitel =
        box(fraAuswahl, "chkInterpret_Originaltitel", GetString(338, QStringLiteral("Interpret")));
    chkLaufzeit = box(fraAuswahl, "chkLaufzeit", QStringLiteral("Länge/ Laufzeit"));
    chkDateigroesse = box(fraAuswahl, "chkDateigrösse", QStringLiteral("Dateigrösse"));
    auto *boxes = new QGridLayout(fraAuswahl);
    boxes->addWidget(chkDateiname, 0, 0);
    boxes->addWidget(chkDateipfad, 1, 0);
    boxes->addWidget(chkDateigroesse, 2, 0);
    boxes->addWidget(chkTitel, 0, 1);
    boxes->addWidget(chkInterpret_Originaltitel, 1, 1);
    boxes->addWidget(chkLaufzeit, 2, 1);

    fraFortschritt = new QGroupBox(QStringLiteral("Fortschritt:"), this);
    fraFortschritt->setObjectName(QStringLiteral("fraFortschritt"));
    prgStatus = new QProgressBar(fraFortschritt);
    prgStatus->setObjectName(QStringLiteral("prgStatus"));
    // The range must not be 0 to 0, which Qt draws as a moving busy indicator.
    prgStatus->setRange(0, 1);
    prgStatus->setValue(0);
    prgStatus->setTextVisible(false);
    auto *progress = new QVBoxLayout(fraFortschritt);
    progress->addWidget(prgStatus);

    cmdSearch = new QPushButton(QStringLiteral("S&uche starten"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *layout = new QVBoxLayout(this);
    // Ties the dialog to its size hint, so the user cannot resize it and it follows changes of its
    // content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ctlOrvane);
    auto *body = new QVBoxLayout;
    body->addWidget(fraAuswahl);
    body->addWidget(fraFortschritt);
    layout->addLayout(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    connect(cmdSearch, &QPushButton::clicked, this, &frmFindDublettenEntries::cmdSearch_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmFindDublettenEntries::cmdClose_Click);

    AppWindows::localiseForm(this);
    // The compared columns under the names the audio list shows them.
    const QString audio = QStringLiteral("Audio");
    setTag(chkDateiname, VirtualColumnName(QStringLiteral("Dateiname"), audio));
    setTag(chkDateipfad, VirtualColumnName(QStringLiteral("Dateipfad"), audio));
    setTag(chkTitel, VirtualColumnName(QStringLiteral("Songtitel"), audio));
    setTag(chkInterpret_Originaltitel, VirtualColumnName(QStringLiteral("Interpret"), audio));
    setTag(chkLaufzeit, VirtualColumnName(QStringLiteral("Songlänge"), audio));
    setTag(chkDateigroesse, VirtualColumnName(QStringLiteral("Dateigrösse"), audio));
    s_loaded = this;
}

frmFindDublettenEntries::~frmFindDublettenEntries() = default;

frmFindDublettenEntries *frmFindDublettenEntries::loadedInstance()
{
    return s_loaded.data();
}

QString frmFindDublettenEntries::tagOf(const QCheckBox *box)
{
    return box->property(TagProperty).toString();
}

// The tag is used as a column name in the SQL of search(), so it has to name a column of the view
// that is searched. The constructor stores the audio names, whatever mstrActiveTab is set to
// afterwards.
void frmFindDublettenEntries::setTag(QCheckBox *box, const QString &columnName)
{
    box->setProperty(TagProperty, columnName);
}

// Checks the choice, runs search() synchronously and closes the dialog on success. The m_searching
// guard is needed because search() processes events, which could start this slot a second time.
void frmFindDublettenEntries::cmdSearch_Click()
{
    if (m_searching)
        return;
    QStringList columns;
    for (QCheckBox *b : {chkDateiname, chkDateipfad, chkTitel, chkInterpret_Originaltitel,
                         chkLaufzeit, chkDateigroesse}) {
        if (b->isChecked())
            columns << tagOf(b);
    }
    // True when only file name, path or size is compared, for example Dateiname with Dateigrösse.
    // Ticking Titel as well makes it false, and disc entries then take part.
    const bool fileOnly = !chkTitel->isChecked() && !chkInterpret_Originaltitel->isChecked() &&
                          !chkLaufzeit->isChecked();
    if (columns.isEmpty()) {
        Services::messages().show(
            GetString(237, QStringLiteral("Sie müssen mindestens eine Auswahl treffen, woran "
                                          "doppelte Daten erkannt werden sollen!")),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        return;
    }

    // Both flags are set before the first events are processed. A Close request arriving there
    // then finds m_searching true, and its m_stop is not wiped by a later reset.
    m_searching = true;
    m_stop = false;
    cmdSearch->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Services::events().processEvents();
    QString failed;
    const bool ok = search(columns, fileOnly, failed);
    QApplication::restoreOverrideCursor();
    cmdSearch->setEnabled(true);
    m_searching = false;
    m_stop = false;
    // A failed search closes the dialog only if the user asked for that while it ran. A stopped
    // search counts as success, so it reaches accept() as well.
    if (!ok && !m_closeAfterSearch)
        return; // the failure is in the log; the dialog stays open
    SystemBeep();
    accept();
}

// Does all its work in one write transaction: empty the work table, copy the rows, group them,
// then insert the keys group by group. Returns false after any database error, with the error
// logged and the changes rolled back.
bool frmFindDublettenEntries::search(const QStringList &columns, bool fileOnly,
                                     QString &failedProcedure)
{
    QSqlDatabase db = QSqlDatabase::database(g_conMainDB, false);
    // Any value other than exactly "Video" is treated as audio. The work table, the view and the
    // disc flag column all follow from this one choice, so they cannot get mixed up.
    const bool video = mstrActiveTab == QLatin1String("Video");
    const QString key = video ? QStringLiteral("Video") : QStringLiteral("Audio");
    const QString work = QStringLiteral("tmp") + key + QStringLiteral("DublettenIDs");
    const QString view = key + QStringLiteral("Main");
    const QString discFlag =
        VirtualColumnName(video ? QStringLiteral("IstDVD") : QStringLiteral("IstCD"), key);
    failedProcedure = QStringLiteral("cmdSearch_Click");
    QSqlQuery q(db);
    // Shared exit for errors. It finishes q before the rollback, so that no open statement of q
    // stands in the way, and returns false so that callers can write "return fail(...)".
    const auto fail = [&](const QSqlError &e) {
        ErrPair err;
        DbError::fill(err, e, FormName, QStringLiteral("Sub"), failedProcedure);
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        q.finish();
        db.rollback();
        dropWorkTables();
        return false;
    };

    // c1..cn stand for the chosen columns in the work tables.
    QStringList picked;
    QStringList plain;
    QStringList same;
    // With two boxes ticked, picked holds the two quoted names "AS c1" and "AS c2", plain holds c1
    // and c2, and same becomes "r.c1 IS g.c1 AND r.c2 IS g.c2". The short aliases spare the later
    // statements any quoting of displayed names.
    for (int i = 0; i < columns.size(); ++i) {
        const QString c = QStringLiteral("c%1").arg(i + 1);
        picked << ColumnSql::quoted(columns.at(i)) + QStringLiteral(" AS ") + c;
        plain << c;
        // NULL-safe: empty values form a group of their own.
        same << QStringLiteral("r.%1 IS g.%1").arg(c);
    }
    if (QSqlError begun; !SqliteLayer::beginWrite(db, begun))
        return fail(begun);
    // Tables left on this connection by an earlier search would make the CREATE statements below
    // fail.
    dropWorkTables();
    // Emptying happens inside the transaction, so a later error brings back the previous findings
    // instead of leaving the table empty.
    if (!q.exec(QStringLiteral("DELETE FROM ") + work))
        return fail(q.lastError());
    // Rows of the list query copied once (disc entries left out of a
    // file-only search), then grouped; each group's keys are found through
    // an index, so the list query is read a single time. The list query
    // shows an entry with two open lendings twice: its copies are one row
    // here, so it never counts as its own duplicate.
    if (!q.exec(QStringLiteral(
                    "CREATE TEMP TABLE tavlinDublettenRows AS SELECT DISTINCT ID, %1 FROM %2 %3")
                    .arg(picked.join(QStringLiteral(", ")), view,
                         fileOnly ? QStringLiteral("WHERE ") + ColumnSql::quoted(discFlag) +
                                        QStringLiteral(" = 0")
                                  : QString())) ||
        !q.exec(QStringLiteral("CREATE INDEX temp.tavlinDublettenRows_c ON "
                               "tavlinDublettenRows (%1)")
                    .arg(plain.join(QStringLiteral(", ")))) ||
        !q.exec(QStringLiteral("CREATE TEMP TABLE tavlinDublettenGroups AS SELECT %1 FROM "
                               "tavlinDublettenRows GROUP BY %1 HAVING COUNT(*) > 1")
                    .arg(plain.join(QStringLiteral(", ")))))
        return fail(q.lastError());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + GroupsTable) || !q.next())
        return fail(q.lastError());
    // SQLite numbers the rows of a table made by CREATE TABLE AS from 1 upwards without gaps. The
    // count is therefore also the highest rowid, and the loop below can address each group by its
    // number.
    const int groups = q.value(0).toInt();
    q.finish();
    // With no groups the maximum is still 1, which avoids the busy indicator of an empty range.
    prgStatus->setRange(0, qMax(groups, 1));
    prgStatus->setValue(0);
    Services::events().processEvents();

    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (IDTwice) SELECT DISTINCT r.ID FROM "
                                       "tavlinDublettenGroups g INNER JOIN tavlinDublettenRows r "
                                       "ON %2 WHERE g.rowid = ?")
                            .arg(work, same.join(QStringLiteral(" AND ")))))
        return fail(insert.lastError());
    // Three entries sharing the same values form one group, and its single INSERT writes all three
    // keys, not just the two surplus ones. With 5 groups the values 1 to 5 are bound in turn.
    for (int group = 1; group <= groups; ++group) {
        // A stop ends the search before the next group; what was found
        // so far is kept.
        if (m_stop)
            break;
        insert.bindValue(0, group);
        if (!insert.exec())
            return fail(insert.lastError());
        prgStatus->setValue(group);
        // Lets a Close request in, which sets m_stop for the check at the top of the next pass.
        // The write transaction stays open meanwhile.
        Services::events().processEvents();
    }
    // SQLite refuses to drop a table that a running statement still reads, so the statement is
    // reset before the work tables go.
    insert.finish();
    dropWorkTables();
    if (!db.commit())
        return fail(db.lastError());
    return true;
}

// Called both before and after a search, and after errors. IF EXISTS makes it harmless when there
// is nothing to drop, and failures are not reported.
void frmFindDublettenEntries::dropWorkTables()
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + GroupsTable);
    q.exec(QStringLiteral("DROP TABLE IF EXISTS ") + RowsTable);
}

// While a search runs the dialog must stay, because search() is still using its widgets further up
// the call stack. The request is only noted, and cmdSearch_Click() closes the dialog.
void frmFindDublettenEntries::cmdClose_Click()
{
    if (m_searching) {
        // The dialog closes once the search loop has stopped.
        m_stop = true;
        m_closeAfterSearch = true;
        return;
    }
    // The call is qualified because the override of reject() leads back to this slot and would
    // recurse without end.
    QDialog::reject();
}

// QDialog calls this for Esc, so the key follows the same rules as the Close button.
void frmFindDublettenEntries::reject()
{
    cmdClose_Click();
}

void frmFindDublettenEntries::closeEvent(QCloseEvent *event)
{
    if (m_searching) {
        m_stop = true;
        m_closeAfterSearch = true;
        // An ignored close event leaves the window open until the search has returned.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmFindDublettenEntries::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Suche nach Dubletten.html"), FormName,
                          QStringLiteral("Form_KeyUp"), this);
        event->accept();
        return;
    }
    // The base class handles Esc and Enter, so keys not used here have to be passed on.
    QDialog::keyPressEvent(event);
}
