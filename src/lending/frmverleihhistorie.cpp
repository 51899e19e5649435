/*
 * Shows past lendings in a grid and narrows them with two combo boxes. The first chooses the kind
 * of filter, and its handler fills the second with the persons or titles that occur in the
 * history. Choosing one of those builds an SQL condition with bound values, and LoadHistorie
 * replaces the record set in m_rs. The column names in the conditions come from the loaded record
 * set itself, so an unfiltered load has to come before any filter is built.
 */
#include "lending/frmverleihhistorie.h"

#include "app/windows/busywindow.h"
#include "common/lookuplists.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "db/dbconnection.h"
#include "lending/lendinggrid.h"
#include "lending/lendinglogo.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmVerleihHistorie");

// Columns of qryVerleihHistorie whose names the filters use.
enum Column { ColKategorie = 1, ColMedium = 2, ColTitel = 3, ColPerson = 4 };

// A column name from the header as an SQL identifier ("Verliehen an"
// holds a blank).
QString quoted(const QString &identifier)
{
    // Doubles quotes inside the name, as SQL requires: a"b becomes "a""b".
    return QLatin1Char('"') +
           QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The category of the title filters 2, 3 and 4.
QString categoryOfFilter(int entry)
{
    // The numbers are positions in cboFilterliste and must follow the order in which Form_Load
    // adds the entries. The texts are compared with the category column, so they are fixed here,
    // while the visible entries go through GetString. Entries 0 and 1 have no category and give an
    // empty string.
    switch (entry) {
    case 2:
        return QStringLiteral("Audio");
    case 3:
        return QStringLiteral("Video");
    case 4:
        return QStringLiteral("DVD-Archiv");
    default:
        return {};
    }
}

} // namespace

frmVerleihHistorie::frmVerleihHistorie(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Verleihhistorie"));
    setModal(true);

    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Verleihhistorie"));
    ctlOrvane->setFormDescription(
        QStringLiteral("Hier bekommen Sie einen Überblick über die bereits verliehenen Audio- "
                       "und Videodaten. Diese können Sie nach verschiedenen Kriterien sortieren "
                       "und anzeigen lassen."));
    ctlOrvane->setFormLogo32Px(lendingLogo());
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    fraFilterOptionen = new QGroupBox(QStringLiteral("Filteroptionen:"), this);
    fraFilterOptionen->setObjectName(QStringLiteral("fraFilterOptionen"));
    QFont bold = fraFilterOptionen->font();
    bold.setBold(true);
    fraFilterOptionen->setFont(bold);
    QFont normal = bold;
    normal.setBold(false); // the frame's bold title stays the frame's
    lblFilterListe = new QLabel(QStringLiteral("Filterliste:"), fraFilterOptionen);
    lblFilterListe->setObjectName(QStringLiteral("lblFilterListe"));
    lblFilterListe->setFont(normal);
    cboFilterliste = new QComboBox(fraFilterOptionen);
    cboFilterliste->setObjectName(QStringLiteral("cboFilterliste"));
    cboFilterliste->setFont(normal);
    cboFilterliste->setMinimumWidth(Twips::toPixels(2310));
    lblFilterListe->setBuddy(cboFilterliste);
    lblFilterAuswahl = new QLabel(QStringLiteral("Filterauswahl:"), fraFilterOptionen);
    lblFilterAuswahl->setObjectName(QStringLiteral("lblFilterAuswahl"));
    lblFilterAuswahl->setFont(normal);
    cboFilterauswahl = new QComboBox(fraFilterOptionen);
    cboFilterauswahl->setObjectName(QStringLiteral("cboFilterauswahl"));
    cboFilterauswahl->setFont(normal);
    cboFilterauswahl->setMinimumWidth(Twips::toPixels(4965));
    cboFilterauswahl->setMaxVisibleItems(20);
    lblFilterAuswahl->setBuddy(cboFilterauswahl);
    auto *filters = new QHBoxLayout(fraFilterOptionen);
    filters->addWidget(lblFilterListe);
    filters->addWidget(cboFilterliste);
    filters->addSpacing(Twips::toPixels(300));
    filters->addWidget(lblFilterAuswahl);
    filters->addWidget(cboFilterauswahl, 1);

    flgHistorie = new LendingGrid({345, 990, 795, 3105, 1410, 990, 990, 3495}, this);
    flgHistorie->setObjectName(QStringLiteral("flgHistorie"));
    flgHistorie->setMinimumSize(Twips::toPixels(9690), Twips::toPixels(4965));
    lblInfoMessage =
        new QLabel(QStringLiteral("Bisher wurden keine Audio- oder Videodaten verliehen"), this);
    lblInfoMessage->setObjectName(QStringLiteral("lblInfoMessage"));
    lblInfoMessage->setAlignment(Qt::AlignCenter);
    lblInfoMessage->setFrameShape(QFrame::Box);
    // Without its own background the label would let whatever lies beneath show through.
    lblInfoMessage->setAutoFillBackground(true);
    lblInfoMessage->setBackgroundRole(QPalette::Window);
    QFont infoFont = lblInfoMessage->font();
    infoFont.setPointSizeF(9.75);
    lblInfoMessage->setFont(infoFont);
    flgHistorie->setInfoLabel(lblInfoMessage, 2430);
    cmdSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdSchliessen->setObjectName(QStringLiteral("cmdSchliessen"));
    // Otherwise Enter would press the button and close the window, as push buttons in a dialog are
    // auto-default.
    cmdSchliessen->setAutoDefault(false);
    cmdSchliessen->setMinimumWidth(Twips::toPixels(1410));

    auto *body = headedFormBody(this, ctlOrvane, 90, 120, 90, 90, true);
    body->addWidget(fraFilterOptionen);
    body->addWidget(flgHistorie, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdSchliessen);
    body->addLayout(bottom);

    // Looks at m_rs on each call because LoadHistorie replaces the object. The tip reads category,
    // medium in brackets, then title, such as "Audio (CD): " followed by the title.
    flgHistorie->setScrollTip([this](int row) {
        return m_rs ? m_rs->text(row, ColKategorie) + QStringLiteral(" (") +
                          m_rs->text(row, ColMedium) + QStringLiteral("): ") +
                          m_rs->text(row, ColTitel)
                    : QString();
    });
    connect(cmdSchliessen, &QPushButton::clicked, this, &QDialog::accept);

    Form_Load();
    // Connected after Form_Load so that filling the list runs no handler.
    connect(cboFilterliste, &QComboBox::currentIndexChanged, this,
            &frmVerleihHistorie::cboFilterliste_Click);
    connect(cboFilterauswahl, &QComboBox::currentIndexChanged, this,
            &frmVerleihHistorie::cboFilterauswahl_Click);
    cboFilterliste->setCurrentIndex(0);
    // The first entry added to an empty combo box becomes current by itself, so setting index 0
    // changes nothing and sends no signal. The handler is therefore called directly to bring the
    // second list into its starting state.
    cboFilterliste_Click();
}

frmVerleihHistorie::~frmVerleihHistorie()
{
    // The record set is a member and goes before the child widgets do, so the grid is detached
    // from it first.
    flgHistorie->setModel(nullptr);
}

void frmVerleihHistorie::showHistory(QWidget *owner)
{
    frmVerleihHistorie window(owner);
    window.exec();
}

int frmVerleihHistorie::dataRows() const
{
    return m_rs ? m_rs->rowCount() : 0;
}

void frmVerleihHistorie::Form_Load()
{
    AppWindows::localiseForm(this);
    LoadHistorie(QString());
    // The order of the entries is their meaning: 0 no filter, 1 persons, 2 to 4 the titles of one
    // category each. Both filter handlers and categoryOfFilter() rely on it.
    const QSignalBlocker block(cboFilterliste);
    cboFilterliste->addItem(GetString(584, QStringLiteral("--- Keinen Filter ---")));
    cboFilterliste->addItem(GetString(585, QStringLiteral("Personen")));
    cboFilterliste->addItem(GetString(586, QStringLiteral("Audiotitel")));
    cboFilterliste->addItem(GetString(587, QStringLiteral("Videotitel")));
    cboFilterliste->addItem(GetString(588, QStringLiteral("DVD-Archiv Titel")));
}

// The values fill the ? marks of the condition in their order; an empty condition sets no filter.
// On false m_rs is untouched, so the column names remain available too.
bool frmVerleihHistorie::LoadHistorie(const QString &strCondition, const QVariantList &values)
{
    std::unique_ptr<LendingRecordSet> rs = VerleihManager().LoadHistorie(strCondition, values);
    if (!rs)
        return false; // logged; the grid keeps what it showed
    connect(rs.get(), &LendingRecordSet::AfterDataRefresh, this,
            &frmVerleihHistorie::AfterDataRefresh);
    // Bound before the move, because assigning to m_rs destroys the record set the grid showed
    // until now.
    flgHistorie->bind(rs.get());
    m_rs = std::move(rs);
    AfterDataRefresh();
    return true;
}

// Runs directly after each load and on the record set's own signal. It uses m_rs without a check,
// so one must have been loaded.
void frmVerleihHistorie::AfterDataRefresh()
{
    Services::events().processEvents();
    flgHistorie->bind(m_rs.get());
    lblInfoMessage->setVisible(dataRows() == 0);
}

QString frmVerleihHistorie::headerName(int column) const
{
    // A column number outside the list gives an empty name, as does a missing record set.
    return m_rs ? m_rs->fieldNames().value(column) : QString();
}

void frmVerleihHistorie::cboFilterliste_Click()
{
    // A new kind of filter has no value chosen yet, so the whole history is shown until the user
    // picks one.
    LoadHistorie(QString());
    const int entry = cboFilterliste->currentIndex();
    ErrPair err;
    bool ok = true;
    {
        // Clearing and filling change the current index. Without the block each change would run
        // cboFilterauswahl_Click and filter by an entry the user never chose.
        const QSignalBlocker block(cboFilterauswahl);
        cboFilterauswahl->clear();
        if (entry == 1) {
            const QString person = quoted(headerName(ColPerson));
            // A person has no ID in this query, so the name fills both result columns. Names equal
            // under UNOCASE form one entry, and the later condition compares with the same
            // collation, so that entry finds the rows of all its spellings.
            ok = LoadComboData(QStringLiteral("SELECT %1 AS ID, %1 FROM qryVerleihHistorie "
                                              "GROUP BY %1 COLLATE UNOCASE ORDER BY %1 COLLATE "
                                              "UNOCASE")
                                   .arg(person),
                               cboFilterauswahl, true, err, DB_MAIN);
        } else if (entry >= 2 && entry <= 4) {
            const QString title = quoted(headerName(ColTitel));
            // Both names are put in by one arg() call, so a percent sign in the first is not taken
            // for a placeholder. Grouping includes the ID: two items with the same title give two
            // entries, and as the filter goes by the text, both show the same rows.
            ok = LoadComboData(QStringLiteral("SELECT ID, %1 FROM qryVerleihHistorie WHERE %2 = ? "
                                              "GROUP BY ID, %1 ORDER BY %1 COLLATE UNOCASE")
                                   .arg(title, quoted(headerName(ColKategorie))),
                               cboFilterauswahl, true, err, DB_MAIN, {categoryOfFilter(entry)});
        }
        // Leaves no entry current, so that picking the first one is a change as well and sends the
        // signal.
        cboFilterauswahl->setCurrentIndex(-1);
    }
    if (!ok)
        Krondel::logError(err.lngErrNo, err.strErrDescr);
    // Entries 1 to 4 wait for a choice in the second list; without a filter there is nothing to
    // wait for.
    if (entry <= 0)
        cboFilterauswahl_Click();
}

void frmVerleihHistorie::cboFilterauswahl_Click()
{
    const int entry = cboFilterliste->currentIndex();
    // Covers both "no filter" and a kind of filter whose value is still open; each shows the whole
    // history.
    if (entry <= 0 || cboFilterauswahl->currentIndex() < 0) {
        LoadHistorie(QString());
        return;
    }
    const QString chosen = cboFilterauswahl->currentText();
    if (entry == 1) {
        LoadHistorie(quoted(headerName(ColPerson)) + QStringLiteral(" = ? COLLATE UNOCASE"),
                     {chosen});
        return;
    }
    // The values must stand in the order of the ? marks, title first. For entry 3 they are the
    // chosen title and "Video", so an audio item of the same title is left out.
    LoadHistorie(quoted(headerName(ColTitel)) + QStringLiteral(" = ? COLLATE UNOCASE AND ") +
                     quoted(headerName(ColKategorie)) + QStringLiteral(" = ?"),
                 {chosen, categoryOfFilter(entry)});
}

void frmVerleihHistorie::keyReleaseEvent(QKeyEvent *event)
{
    // Only F1 is handled here; the base class gets the other keys.
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Verleih_Historie.html"), FormName,
                          QStringLiteral("Form_KeyUp"), this);
        return;
    }
    QDialog::keyReleaseEvent(event);
}
