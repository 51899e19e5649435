/*
 * Looks for catalogue entries whose recorded file no longer exists and, depending on the chosen
 * option, lists them, deletes them or points them to a file of the same name elsewhere. Init() has
 * to supply the SQL statements before a search, since run() and its helpers execute them as given.
 * run() loads the entries into memory, tests each path and sends the missing ones to listEntry(),
 * deleteEntries() or relink(). Events are processed between entries, so m_running, m_stop and
 * m_closeAfterRun carry a Close request from the buttons to the loop and back to
 * cmdSearch_Click(), which closes the dialog.
 */
#include "maintenance/frmfindnolinkentries.h"

#include "app/windows/busywindow.h"
#include "common/general.h"
#include "common/systembeep.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "media/directorywalker.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmFindNoLinkEntries");
QPointer<frmFindNoLinkEntries> s_loaded;
// Shared by all instances and kept until another reader is set. While it is empty, volumeName()
// asks the system.
frmFindNoLinkEntries::VolumeNameReader s_volumeReader;

QString volumeName(const QString &path)
{
    if (s_volumeReader)
        return s_volumeReader(path);
    return QStorageInfo(path).name();
}

QSqlDatabase mainDb()
{
    // The second argument keeps Qt from opening the connection here if it is closed.
    return QSqlDatabase::database(g_conMainDB, false);
}

void info(const QString &text, QWidget *parent)
{
    Services::messages().show(text, MessageService::Icon::Information, MessageService::Buttons::Ok,
                              MessageService::defaultTitle(), parent);
}

// Always returns false, so an error can be filled in and passed up in one expression, as in
// "return q.exec() || fail(...)".
bool fail(ErrPair &err, const QSqlError &e, const QString &procedure)
{
    DbError::fill(err, e, FormName, QStringLiteral("Sub"), procedure);
    return false;
}

// The link tables of the many-valued video fields, keyed by the video.
const char *const VideoLinkTables[] = {
    "tblVideoBildformat", "tblVideoTonformat",    "tblVideoSprache",
    "tblVideoUntertitel", "tblVideoSchauspieler", "tblVideoHerstellungsland",
    "tblVideoStudio",     "tblVideoRegisseur",    "tblVideoDrehbuch"};

QCheckBox *plainBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QCheckBox(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    QFont plain;
    // Setting the weight explicitly stops the bold font of the option frame from being inherited.
    plain.setBold(false);
    b->setFont(plain);
    return b;
}

} // namespace

frmFindNoLinkEntries::frmFindNoLinkEntries(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Suche nach verwaisten Datensätzen"));
    setModal(true);

    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Suche nach verwaisten Datensätzen"));
    ctlOrvane->setFormDescription(QStringLiteral(
        "Die Datenbank und Festplatten werden nach verwaisten Datensätzen durchsucht, um "
        "Einträge zu finden, die keine zugehörige Datei mehr besitzen."));
    ctlOrvane->setFormLogo32Px(
        style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    // The column order is fixed: 0 ID, 1 file name, 2 title, 3 artist, 4 path. listEntry(), the
    // check boxes that hide columns and the deletion of selected rows all rely on these numbers.
    flgFoundEntries = new QTableWidget(0, 5, this);
    flgFoundEntries->setObjectName(QStringLiteral("flgFoundEntries"));
    flgFoundEntries->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), GetString(52023, QStringLiteral("Dateiname")),
         GetString(52024, QStringLiteral("Titel")), GetString(52025, QStringLiteral("Interpret")),
         GetString(52026, QStringLiteral("Dateipfad"))});
    flgFoundEntries->verticalHeader()->hide();
    flgFoundEntries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flgFoundEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
    flgFoundEntries->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Widths in twips, one for each of the five columns, converted to pixels below.
    const int widths[] = {615, 1470, 1605, 1680, 2220};
    for (int c = 0; c < 5; ++c)
        flgFoundEntries->setColumnWidth(c, Twips::toPixels(widths[c]));
    flgFoundEntries->setMinimumSize(Twips::toPixels(5400), Twips::toPixels(3600));

    lblInfoMessage = new QLabel(this);
    lblInfoMessage->setObjectName(QStringLiteral("lblInfoMessage"));
    lblInfoMessage->setAlignment(Qt::AlignCenter);
    lblInfoMessage->setFrameShape(QFrame::Box);
    QFont messageFont = lblInfoMessage->font();
    messageFont.setPointSizeF(9.75);
    lblInfoMessage->setFont(messageFont);
    lblInfoMessage->setWordWrap(true);
    lblInfoMessage->hide();

    fraOptions = new QGroupBox(QStringLiteral("Optionen:"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    QFont bold = fraOptions->font();
    bold.setBold(true);
    fraOptions->setFont(bold);
    chkNetwork = plainBox(fraOptions, "chkNetwork",
                          QStringLiteral("Netzlaufwerke in Suche mit einbeziehen"));
    chkNetwork->setToolTip(QStringLiteral(
        "Aktivieren Sie dieses Kästchen, wenn Sie auch Dateien von Netzwerken in Ihrer Datenbank "
        "haben, und Sie aktuell mit dem Netzlaufwerk verbunden sind "));
    QFont plain;
    plain.setBold(false);
    optShowEntires =
        new QRadioButton(QStringLiteral("Gefundene Einträge in Liste anzeigen"), fraOptions);
    optShowEntires->setObjectName(QStringLiteral("optShowEntires"));
    optShowEntires->setFont(plain);
    // Checked before the signals are connected, so updateModeControls() does not run for it. The
    // path field and its button are therefore disabled by hand further down, to match this
    // starting mode.
    optShowEntires->setChecked(true);
    optKillEntries =
        new QRadioButton(QStringLiteral("Gefundene Einträge automatisch löschen"), fraOptions);
    optKillEntries->setObjectName(QStringLiteral("optKillEntries"));
    optKillEntries->setFont(plain);
    optFindAlternatives = new QRadioButton(QStringLiteral("Passende Dateien finden"), fraOptions);
    optFindAlternatives->setObjectName(QStringLiteral("optFindAlternatives"));
    optFindAlternatives->setFont(plain);
    chkShowFileName =
        plainBox(fraOptions, "chkShowFileName", QStringLiteral("Anzeigen des Dateinamens"));
    chkShowFileName->setChecked(true);
    chkShowTitel = plainBox(fraOptions, "chkShowTitel", QStringLiteral("Anzeigen des Titels"));
    chkShowTitel->setChecked(true);
    chkShowInterpret =
        plainBox(fraOptions, "chkShowInterpret", QStringLiteral("Anzeigen des Interpreten"));
    chkShowPath =
        plainBox(fraOptions, "chkShowPath", QStringLiteral("Anzeigen des kompletten Pfades"));
    chkShowPath->setChecked(true);
    lblPath = new QLabel(QStringLiteral("Suchpfad:"), fraOptions);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    lblPath->setFont(plain);
    txtPath = new QLineEdit(fraOptions);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    // The path can only come from the folder dialog of cmdPath, never from typing.
    txtPath->setReadOnly(true);
    txtPath->setEnabled(false);
    txtPath->setFont(plain);
    txtPath->setToolTip(QStringLiteral(
        "Geben Sie hier den Pfad an, in dem nach den passenden Dateien gesucht werden soll"));
    lblPath->setBuddy(txtPath);
    cmdPath = new QPushButton(QStringLiteral("..."), fraOptions);
    cmdPath->setObjectName(QStringLiteral("cmdPath"));
    cmdPath->setEnabled(false);
    cmdPath->setFont(plain);
    cmdPath->setToolTip(QStringLiteral("Auswahl des Suchpfades"));
    auto *options = new QGridLayout(fraOptions);
    options->addWidget(chkNetwork, 0, 0, 1, 2);
    options->addWidget(optShowEntires, 1, 0);
    options->addWidget(optKillEntries, 2, 0);
    options->addWidget(optFindAlternatives, 3, 0);
    options->addWidget(chkShowFileName, 1, 1);
    options->addWidget(chkShowTitel, 2, 1);
    options->addWidget(chkShowInterpret, 3, 1);
    options->addWidget(chkShowPath, 4, 1);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(lblPath);
    pathRow->addWidget(txtPath, 1);
    pathRow->addWidget(cmdPath);
    options->addLayout(pathRow, 5, 0, 1, 2);

    fraFortschritt = new QGroupBox(QStringLiteral("Fortschritt:"), this);
    fraFortschritt->setObjectName(QStringLiteral("fraFortschritt"));
    prgStatus = new QProgressBar(fraFortschritt);
    prgStatus->setObjectName(QStringLiteral("prgStatus"));
    prgStatus->setTextVisible(false);
    prgStatus->setRange(0, 1);
    prgStatus->setValue(0);
    auto *progress = new QVBoxLayout(fraFortschritt);
    progress->addWidget(prgStatus);

    cmdSearch = new QPushButton(QStringLiteral("S&uche starten"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setDefault(true);
    cmdKillSelectedEntries = new QPushButton(QStringLiteral("Selektierte Einträge &löschen"), this);
    cmdKillSelectedEntries->setObjectName(QStringLiteral("cmdKillSelectedEntries"));
    cmdKillSelectedEntries->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ctlOrvane);
    auto *body = new QHBoxLayout;
    auto *listArea = new QVBoxLayout;
    listArea->addWidget(lblInfoMessage);
    listArea->addWidget(flgFoundEntries, 1);
    body->addLayout(listArea, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(fraOptions);
    right->addWidget(fraFortschritt);
    right->addStretch();
    body->addLayout(right);
    layout->addLayout(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdKillSelectedEntries);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    connect(cmdSearch, &QPushButton::clicked, this, &frmFindNoLinkEntries::cmdSearch_Click);
    connect(cmdKillSelectedEntries, &QPushButton::clicked, this,
            &frmFindNoLinkEntries::cmdKillSelectedEntries_Click);
    connect(cmdPath, &QPushButton::clicked, this, &frmFindNoLinkEntries::cmdPath_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmFindNoLinkEntries::cmdClose_Click);
    // Changing the mode toggles two buttons, the old one off and the new one on, so the slot can
    // run twice. It computes everything from the current state, which makes the repetition
    // harmless.
    for (QRadioButton *o : {optShowEntires, optKillEntries, optFindAlternatives})
        connect(o, &QRadioButton::toggled, this, &frmFindNoLinkEntries::updateModeControls);
    const QList<QPair<QCheckBox *, int>> columns = {
        {chkShowFileName, 1}, {chkShowTitel, 2}, {chkShowInterpret, 3}, {chkShowPath, 4}};
    // Each box shows or hides its own table column. The cells are filled either way, so a column
    // can be switched on after a search without searching again.
    for (const auto &[boxWidget, column] : columns) {
        connect(boxWidget, &QCheckBox::toggled, this,
                [this, column](bool on) { flgFoundEntries->setColumnHidden(column, !on); });
    }

    AppWindows::localiseForm(this);
    // The ID stays in the table, though hidden, because cmdKillSelectedEntries_Click() reads the
    // keys from this column.
    flgFoundEntries->setColumnHidden(0, true);
    // chkShowInterpret starts unticked and sends no signal for that, so its column has to be
    // hidden here.
    flgFoundEntries->setColumnHidden(3, true);
    chkShowInterpret->setEnabled(false);
    s_loaded = this;
}

frmFindNoLinkEntries::~frmFindNoLinkEntries() = default;

frmFindNoLinkEntries *frmFindNoLinkEntries::loadedInstance()
{
    return s_loaded.data();
}

void frmFindNoLinkEntries::setVolumeNameReader(VolumeNameReader reader)
{
    s_volumeReader = std::move(reader);
}

// The statements have to fit the code that uses them. The count must return a column "Counter",
// and the load statement ID, FileName, Path, Titel and Quelle, with Interpret optional. The delete
// statement takes the ID as its one parameter. The update statement must stop within its SET
// clause after one placeholder for the path, because relink() appends further assignments and the
// WHERE part.
void frmFindNoLinkEntries::Init(const QString &strSQLLoadStatement,
                                const QString &strSQLCountStatement,
                                const QString &strSQLDeleteStatement,
                                const QString &strSQLUpdateStatement, bool audio)
{
    m_load = strSQLLoadStatement;
    m_count = strSQLCountStatement;
    m_delete = strSQLDeleteStatement;
    m_update = strSQLUpdateStatement;
    blnAudio = audio;
    chkShowInterpret->setEnabled(audio);
}

// Derives the state of the option controls from the mode. Automatic deletion turns the column
// boxes off, the artist box also needs the audio category, and the path controls work only when
// alternatives are searched for.
void frmFindNoLinkEntries::updateModeControls()
{
    const bool display = !optKillEntries->isChecked();
    chkShowFileName->setEnabled(display);
    chkShowTitel->setEnabled(display);
    chkShowPath->setEnabled(display);
    chkShowInterpret->setEnabled(display && blnAudio);
    const bool find = optFindAlternatives->isChecked();
    txtPath->setEnabled(find);
    cmdPath->setEnabled(find);
}

void frmFindNoLinkEntries::cmdPath_Click()
{
    // The returned text is taken over as it is. If it is empty, run() refuses to search for
    // alternatives.
    txtPath->setText(General().BrowseForFolder(
        this, GetString(239, QStringLiteral("Bitte Suchordner wählen")), QString()));
}

void frmFindNoLinkEntries::ClearFoundEntries()
{
    // Removes the rows only, so headers and hidden columns stay as they are.
    flgFoundEntries->setRowCount(0);
}

void frmFindNoLinkEntries::listEntry(const Entry &e)
{
    const int row = flgFoundEntries->rowCount();
    flgFoundEntries->insertRow(row);
    // A null or missing value is shown as a single space.
    const auto orBlank = [](const QVariant &v) {
        return v.isNull() || !v.isValid() ? QStringLiteral(" ") : v.toString();
    };
    // Stored as decimal text and converted back with toLongLong() when selected rows are deleted.
    flgFoundEntries->setItem(row, 0, new QTableWidgetItem(QString::number(e.id)));
    flgFoundEntries->setItem(row, 1, new QTableWidgetItem(e.fileName));
    flgFoundEntries->setItem(row, 2, new QTableWidgetItem(orBlank(e.title)));
    flgFoundEntries->setItem(row, 3,
                             new QTableWidgetItem(blnAudio ? orBlank(e.artist) : QString()));
    flgFoundEntries->setItem(row, 4,
                             new QTableWidgetItem(e.path.isEmpty() ? QStringLiteral(" ") : e.path));
}

// Wraps run() and does the cleanup for its many exits: whichever way it returns, the button is
// enabled and m_running cleared here. A failure is reported before that.
void frmFindNoLinkEntries::cmdSearch_Click()
{
    if (m_running)
        return;
    ErrPair err;
    QString procedure = QStringLiteral("cmdSearch_Click");
    if (!run(err, procedure))
        showFailure(err, procedure);
    cmdSearch->setEnabled(true);
    m_running = false;
    // A Close request made during the run is carried out only now, when run() no longer uses the
    // dialog's widgets. The flag is cleared first so that it cannot affect a later search.
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        QDialog::reject();
    }
}

// Returns false only for database errors and for a relink that was refused. An empty category, a
// missing option and a stop by the user return true, because they are no failures to report.
bool frmFindNoLinkEntries::run(ErrPair &err, QString &procedure)
{
    ClearFoundEntries();
    QSqlQuery q(mainDb());
    if (!q.exec(m_count))
        return fail(err, q.lastError(), procedure);
    // A missing result row counts as 0 and leads to the same message as an empty category.
    const qint64 counter = q.next() ? q.record().value(QStringLiteral("Counter")).toLongLong() : 0;
    q.finish();
    if (counter <= 0) {
        info(MessageService::join(
                 {GetString(240, QStringLiteral(
                                     "Es sind noch keine Daten in dieser Kategorie angelegt.")),
                  GetString(241, QStringLiteral("Sie können deshalb keine Suche starten."))}),
             this);
        return true;
    }
    // The progress bar takes an int, so a larger count is capped: 3,000,000,000 would become
    // 2,147,483,647.
    prgStatus->setRange(0, int(std::min<qint64>(counter, INT_MAX)));
    prgStatus->setValue(0);
    Services::events().processEvents();

    if (!q.exec(m_load))
        return fail(err, q.lastError(), procedure);
    // The whole result is copied before any file is tested. No query is then left open while the
    // loop processes events and relink() writes to the same database.
    QList<Entry> entries;
    const QSqlRecord rec = q.record();
    const int idCol = rec.indexOf(QStringLiteral("ID"));
    const int fileCol = rec.indexOf(QStringLiteral("FileName"));
    const int pathCol = rec.indexOf(QStringLiteral("Path"));
    const int titleCol = rec.indexOf(QStringLiteral("Titel"));
    // The index is -1 when the load statement has no such column. The artist then stays an invalid
    // value, which listEntry() can show.
    const int artistCol = rec.indexOf(QStringLiteral("Interpret"));
    const int sourceCol = rec.indexOf(QStringLiteral("Quelle"));
    while (q.next()) {
        Entry e;
        e.id = q.value(idCol).toLongLong();
        e.fileName = q.value(fileCol).toString();
        e.path = q.value(pathCol).toString();
        e.title = q.value(titleCol);
        if (artistCol >= 0)
            e.artist = q.value(artistCol);
        e.source = q.value(sourceCol).toString();
        // Without network drives only the entries on the hard disk count.
        if (!chkNetwork->isChecked() &&
            e.source.compare(g_strDeviceTypFestplatte, Qt::CaseInsensitive) != 0)
            continue;
        entries << e;
    }
    q.finish();

    int relinked = 0;
    int deleted = 0;
    QList<Entry> orphans;
    // If the network filter has removed every entry, the block is skipped and the summary at the
    // end reports that nothing was found.
    if (!entries.isEmpty()) {
        // Listing with no visible column would give an apparently empty table, so the search is
        // refused before it starts.
        if (optShowEntires->isChecked() && !chkShowFileName->isChecked() &&
            !chkShowTitel->isChecked() && !chkShowPath->isChecked() &&
            !chkShowInterpret->isChecked()) {
            info(MessageService::join(
                     {GetString(242, QStringLiteral("Sie haben als Suchmodus \"Einträge "
                                                    "anzeigen\" gewählt.")),
                      GetString(243, QStringLiteral("Allerdings haben Sie keine Auswahl bei den "
                                                    "Feldern rechts getroffen."))}),
                 this);
            return true;
        }
        if (optFindAlternatives->isChecked() && txtPath->text().isEmpty()) {
            info(MessageService::join(
                     {GetString(244, QStringLiteral("Sie haben als Suchmodus \"Passende Dateien "
                                                    "finden\" gewählt.")),
                      GetString(245, QStringLiteral(
                                         "Allerdings haben Sie keinen Suchpfad ausgewählt."))}),
                 this);
            return true;
        }
        // Read once before the loop, since relink() needs the ID of a source for each file found
        // on an optical drive.
        QList<QPair<QString, QString>> sources;
        if (optFindAlternatives->isChecked()) {
            if (!q.exec(QStringLiteral("SELECT ID, Quelle FROM tblQuelle ORDER BY Quelle")))
                return fail(err, q.lastError(), procedure);
            while (q.next())
                sources << qMakePair(q.value(0).toString(), q.value(1).toString());
            q.finish();
            // The user has to see which files had no match, so the file name column is made
            // visible. The change goes through the toggled signal.
            chkShowFileName->setChecked(true);
        }
        // m_running has to be true before events are processed, so that a Close request is
        // postponed and not carried out at once. m_stop is cleared first, because cmdClose_Click()
        // sets it even when nothing is running.
        m_running = true;
        m_stop = false;
        cmdSearch->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Services::events().processEvents();
        for (const Entry &e : std::as_const(entries)) {
            if (m_stop) {
                // Stopped by "Schließen": no outcome.
                m_stop = false;
                // Every way out of the loop has to undo the override cursor itself, since
                // cmdSearch_Click() does not do it.
                QApplication::restoreOverrideCursor();
                return true;
            }
            prgStatus->setValue(prgStatus->value() + 1);
            Services::events().processEvents();
            // An entry whose file exists needs nothing more. An empty path never exists, so such
            // an entry counts as orphaned.
            if (QFileInfo::exists(e.path))
                continue;
            if (optKillEntries->isChecked()) {
                // Only collected here. Deletion waits until the total is known and the user has
                // agreed to it.
                orphans << e;
            } else if (optShowEntires->isChecked()) {
                listEntry(e);
            } else {
                QString found;
                if (FindAlternative(e.fileName, found)) {
                    // A failed relink ends the run. Each relink is an UPDATE of its own, with no
                    // transaction opened around the loop, so entries already relinked keep their
                    // new path.
                    if (!relink(e, found, sources, err)) {
                        QApplication::restoreOverrideCursor();
                        procedure = QStringLiteral("cmdSearch_Click");
                        return false;
                    }
                    ++relinked;
                } else {
                    listEntry(e);
                }
            }
        }
        QApplication::restoreOverrideCursor();
        // Catches a stop that arrives during the last entry, when the check at the top of the loop
        // is not reached again. Without it the question about deleting would still appear after
        // the user chose to close.
        if (m_stop) {
            m_stop = false;
            return true;
        }
        if (!orphans.isEmpty()) {
            // An unplugged disk makes every entry on it look orphaned: ask.
            const QString question =
                GetString(52010, QStringLiteral("Es wurden %1 verwaiste Datensätze gefunden. "
                                                "Sollen diese jetzt gelöscht werden?"))
                    .arg(orphans.size());
            if (Services::messages().show(
                    question, MessageService::Icon::Question, MessageService::Buttons::YesNo,
                    MessageService::defaultTitle(), this) == MessageService::Answer::Yes) {
                // The keys go to deleteEntries() in one call, so either the whole batch is
                // committed or none of it.
                QList<qint64> ids;
                for (const Entry &e : std::as_const(orphans))
                    ids << e.id;
                if (!deleteEntries(ids, deleted, err))
                    return false;
            } else {
                // After a "No" the entries are listed, so that the user can still select and
                // delete single ones.
                for (const Entry &e : std::as_const(orphans))
                    listEntry(e);
            }
        }
    }

    // Fills the bar even if the loop took fewer steps than were counted. With 100 entries counted
    // and 40 left out by the network filter, the loop ends at 60 and the bar jumps to 100 here.
    prgStatus->setValue(prgStatus->maximum());
    Services::events().processEvents();
    // The rows left in the table decide how the result is shown. If 3 entries were relinked and 2
    // remain listed, a message box reports the 3. If none remain, the label above the table
    // reports them and there is nothing to delete.
    if (flgFoundEntries->rowCount() > 0) {
        cmdKillSelectedEntries->setEnabled(true);
        if (optFindAlternatives->isChecked())
            info(GetString(246, QStringLiteral("Es wurden ")) + QString::number(relinked) +
                     GetString(247, QStringLiteral(" Datensätzen passende Dateien zugeordnet.")),
                 this);
        lblInfoMessage->hide();
    } else {
        if (deleted > 0)
            lblInfoMessage->setText(
                GetString(251, QStringLiteral("Es wurden ")) + QString::number(deleted) +
                GetString(252, QStringLiteral(" verwaiste Datensätze gefunden und gelöscht")));
        else if (relinked == 0)
            lblInfoMessage->setText(
                GetString(250, QStringLiteral("Keine verwaisten Datensätze gefunden")));
        else
            lblInfoMessage->setText(
                GetString(248, QStringLiteral("Es wurden ")) + QString::number(relinked) +
                GetString(249, QStringLiteral(" verwaiste Datensätze gefunden und aktualisiert")));
        lblInfoMessage->show();
        cmdKillSelectedEntries->setEnabled(false);
    }
    SystemBeep();
    return true;
}

// Searches the chosen folder tree for a file with exactly the given name. fullPath is written only
// on success. An error counts as "not found", so the entry is listed and the run goes on.
bool frmFindNoLinkEntries::FindAlternative(const QString &fileName, QString &fullPath)
{
    QString folder;
    ErrPair err;
    if (!findFileInTree(txtPath->text(), fileName, folder, err, [this] { return m_stop; })) {
        // Folders without read permission are to be expected in a large tree, so that error is
        // left out of the log.
        if (err.lngErrNo != DirectoryWalker::PermissionDenied)
            Krondel::logError(err.lngErrNo, err.strErrDescr, FormName, QStringLiteral("Function"),
                              QStringLiteral("FindAlternative"));
        return false;
    }
    // The walk can succeed without a match, and then the folder is empty.
    if (folder.isEmpty())
        return false;
    fullPath = QDir(folder).filePath(fileName);
    return true;
}

// Writes the new path of an entry. For a file on an optical drive it also stores the volume name
// and the source, while for other drives the recorded source is left unchanged.
bool frmFindNoLinkEntries::relink(const Entry &e, const QString &fullPath,
                                  const QList<QPair<QString, QString>> &sources, ErrPair &err)
{
    const QString type = General().GetQuellDevices(fullPath);
    const bool optical =
        !type.isEmpty() && (type.compare(g_strDeviceTypDVDROM, Qt::CaseInsensitive) == 0 ||
                            type.compare(g_strDeviceTypCDROM, Qt::CaseInsensitive) == 0 ||
                            type.compare(g_strDeviceTypCDDVDROM, Qt::CaseInsensitive) == 0);
    QSqlQuery q(mainDb());
    if (!optical) {
        if (!q.prepare(m_update + QStringLiteral(" WHERE ID = ?")))
            return fail(err, q.lastError(), QStringLiteral("cmdSearch_Click"));
        // Values are bound by position: the path belongs to the placeholder inside m_update, the
        // ID to the one appended after it. The path is stored with the separators of the platform.
        q.addBindValue(QDir::toNativeSeparators(fullPath));
        q.addBindValue(e.id);
        return q.exec() || fail(err, q.lastError(), QStringLiteral("cmdSearch_Click"));
    }
    QString sourceId;
    for (const auto &s : sources) {
        // Upper and lower case are ignored, as in the drive type tests above, and the first match
        // wins.
        if (s.second.compare(type, Qt::CaseInsensitive) == 0) {
            sourceId = s.first;
            break;
        }
    }
    // Without a matching source nothing is written at all, so no entry gets a path on a disc
    // together with a wrong source.
    if (sourceId.isEmpty()) {
        err.lngErrNo = DbError::RowRefused;
        err.strErrDescr =
            Krondel::errorText(QStringLiteral("No source named \"%1\"").arg(type), FormName,
                               QStringLiteral("Sub"), QStringLiteral("cmdSearch_Click"));
        return false;
    }
    // The appended text begins with a comma because it continues the SET clause of m_update. The
    // order of binding is therefore path, volume name, source, ID.
    if (!q.prepare(m_update + QStringLiteral(", MediumName = ?, nQuelle = ? WHERE ID = ?")))
        return fail(err, q.lastError(), QStringLiteral("cmdSearch_Click"));
    q.addBindValue(QDir::toNativeSeparators(fullPath));
    q.addBindValue(volumeName(fullPath));
    q.addBindValue(sourceId.toLongLong());
    q.addBindValue(e.id);
    return q.exec() || fail(err, q.lastError(), QStringLiteral("cmdSearch_Click"));
}

// Deletes the entries with their dependent rows in a single transaction. Entries that are
// write-protected or already gone are skipped without an error, so deleted can be smaller than the
// number of keys. After a failure it is 0.
bool frmFindNoLinkEntries::deleteEntries(const QList<qint64> &ids, int &deleted, ErrPair &err)
{
    deleted = 0;
    const QString proc = QStringLiteral("cmdKillSelectedEntries_Click");
    QSqlDatabase db = mainDb();
    if (QSqlError begun; !SqliteLayer::beginWrite(db, begun))
        return fail(err, begun, proc);
    // Used only for the check of the write protection. The row itself is removed by m_delete, so
    // Init() has to be given a statement and an audio flag for the same table.
    const QString table =
        blnAudio ? QStringLiteral("tblAudioMain") : QStringLiteral("tblVideoMain");
    const QString kategorie = blnAudio ? QStringLiteral("Audio") : QStringLiteral("Video");
    QSqlQuery q(db);
    // Resets the count as well, because the rollback also brings back the entries counted so far.
    const auto abort = [&](const QSqlError &e) {
        fail(err, e, proc);
        db.rollback();
        deleted = 0;
        return false;
    };
    for (qint64 id : ids) {
        // A null flag is read as 0, which means the entry may be deleted.
        q.prepare(QStringLiteral("SELECT IFNULL(Schreibgeschützt, 0) FROM ") + table +
                  QStringLiteral(" WHERE ID = ?"));
        q.addBindValue(id);
        if (!q.exec())
            return abort(q.lastError());
        if (!q.next() || q.value(0).toInt() != 0)
            continue; // gone already, or read-only: it stays
        // Closes the SELECT before the same query object goes on to delete.
        q.finish();
        q.prepare(
            QStringLiteral("DELETE FROM tblLeihhistorie WHERE nGeliehen = ? AND Kategorie = ?"));
        // The key alone is not enough: audio and video entries have separate tables, so both may
        // contain an ID 12. The category keeps the lending history of the other one intact.
        q.addBindValue(id);
        q.addBindValue(kategorie);
        if (!q.exec())
            return abort(q.lastError());
        // Only video entries have these link rows. They go before the entry itself, so no link is
        // left pointing to a deleted video.
        if (!blnAudio) {
            for (const char *link : VideoLinkTables) {
                q.prepare(QStringLiteral("DELETE FROM ") + QString::fromLatin1(link) +
                          QStringLiteral(" WHERE IDVideo = ?"));
                q.addBindValue(id);
                if (!q.exec())
                    return abort(q.lastError());
            }
        }
        if (!q.prepare(m_delete))
            return abort(q.lastError());
        q.addBindValue(id);
        if (!q.exec())
            return abort(q.lastError());
        // Counts entries and not rows, so the deleted link and history rows do not appear in the
        // number shown to the user.
        deleted += q.numRowsAffected() > 0 ? 1 : 0;
    }
    if (!db.commit())
        return abort(db.lastError());
    return true;
}

void frmFindNoLinkEntries::cmdKillSelectedEntries_Click()
{
    QList<qint64> ids;
    const QList<QTableWidgetSelectionRange> ranges = flgFoundEntries->selectedRanges();
    // Adjacent selected rows come as one range. Rows 2 to 4 together with row 7 give two ranges
    // and four keys.
    for (const QTableWidgetSelectionRange &r : ranges) {
        for (int row = r.topRow(); row <= r.bottomRow(); ++row)
            ids << flgFoundEntries->item(row, 0)->text().toLongLong();
    }
    if (ids.isEmpty()) {
        info(GetString(238, QStringLiteral("Sie müssen erst einen oder mehrere Einträge "
                                           "selektieren, bevor Sie \"Selektierte Einträge "
                                           "löschen\" drücken.")),
             this);
        return;
    }
    const QString question =
        GetString(52011, QStringLiteral("Sollen die %1 selektierten Einträge gelöscht werden?"))
            .arg(ids.size());
    // Any answer other than Yes, such as closing the box, leaves everything as it is.
    if (Services::messages().show(question, MessageService::Icon::Question,
                                  MessageService::Buttons::YesNo, MessageService::defaultTitle(),
                                  this) != MessageService::Answer::Yes)
        return;
    int deleted = 0;
    ErrPair err;
    // On failure the transaction has been rolled back, so the list still matches the database and
    // is kept.
    if (!deleteEntries(ids, deleted, err)) {
        showFailure(err, QStringLiteral("cmdKillSelectedEntries_Click"));
        return;
    }
    cmdKillSelectedEntries->setEnabled(false);
    // Searches again instead of removing the rows, so write-protected entries that were skipped
    // show up again. The search uses the mode that is set at this moment.
    cmdSearch_Click();
}

// The log entry is written before the message box, which waits for the user.
void frmFindNoLinkEntries::showFailure(const ErrPair &err, const QString &procedure)
{
    Krondel::logError(err.lngErrNo, err.strErrDescr, FormName, QStringLiteral("Sub"), procedure);
    Services::messages().show(err.strErrDescr, MessageService::Icon::Critical,
                              MessageService::Buttons::Ok, MessageService::defaultTitle(), this);
}

void frmFindNoLinkEntries::cmdClose_Click()
{
    // Set even when nothing runs, which does no harm because run() clears it before its loop.
    m_stop = true;
    if (m_running) {
        // The run stops before its next entry; the dialog closes after it.
        m_closeAfterRun = true;
        return;
    }
    // Has to name the base class, since the override of reject() calls this slot.
    QDialog::reject();
}

// Reached by Esc through QDialog, so that the key cannot close the dialog in the middle of a run.
void frmFindNoLinkEntries::reject()
{
    cmdClose_Click();
}

// The window's close box is postponed in the same way: the event is ignored, and cmdSearch_Click()
// closes the dialog after the run.
void frmFindNoLinkEntries::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_stop = true;
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmFindNoLinkEntries::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Suche nach verwaisten Datensätzen.html"), FormName,
                          QStringLiteral("Form_KeyUp"), this);
        event->accept();
        return;
    }
    // Esc and Enter still need the handling of the base class.
    QDialog::keyPressEvent(event);
}
