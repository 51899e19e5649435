/*
 * Lets the user choose up to three sort columns, each ascending or descending, and stores them as
 * one text such as "Titel ASC, Jahr DESC". The constructor builds the controls once; Init then has
 * prepare fill them from the given column names or the category's table, preselects the stored
 * levels and runs the dialog modally. OK turns the controls back into the text and saves it under
 * the same category and purpose it was read with. The level 1 column also travels back to the
 * caller through mstrPrimarySortCol, which prepare sets, OK replaces and Init copies out after
 * exec.
 */
#include "maintenance/frmspaltensortierung.h"

#include "app/windows/busywindow.h"
#include "controls/ctlorvane.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "maintenance/columnsql.h"
#include "platform/services.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmSpaltensortierung");
// Points to the dialog while Init runs it. As a QPointer it turns null by itself if the dialog is
// destroyed meanwhile, so loadedInstance cannot return a dangling pointer.
QPointer<frmSpaltensortierung> s_loaded;

// Builds the group box of one sort level and hands the combo and both options back through the
// reference parameters, which are the dialog's members.
QGroupBox *levelFrame(QWidget *parent, const char *name, const QString &caption, QComboBox *&combo,
                      QRadioButton *&asc, QRadioButton *&desc, const char *comboName,
                      const char *ascName, const char *descName)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(QString::fromLatin1(name));
    combo = new QComboBox(frame);
    combo->setObjectName(QString::fromLatin1(comboName));
    // Together with the size policy this ties the width to 24 characters instead of the longest
    // entry, so long column names do not widen the dialog.
    combo->setMinimumContentsLength(24);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Both options have the frame as parent, and radio buttons exclude each other per parent. That
    // keeps the three levels' directions independent.
    asc = new QRadioButton(QStringLiteral("Aufsteigend"), frame);
    asc->setObjectName(QString::fromLatin1(ascName));
    desc = new QRadioButton(QStringLiteral("Absteigend"), frame);
    desc->setObjectName(QString::fromLatin1(descName));
    asc->setChecked(true);
    auto *layout = new QHBoxLayout(frame);
    layout->addWidget(combo, 1);
    auto *options = new QVBoxLayout;
    options->addWidget(asc);
    options->addWidget(desc);
    layout->addLayout(options);
    return frame;
}

// Shows a stored direction on one level's options. An empty direction changes nothing, so the
// options keep what they showed before.
void setDirection(QRadioButton *asc, QRadioButton *desc, const QString &direction)
{
    if (direction.isEmpty())
        return;
    // A direction that is neither leaves both options clear.
    const bool up = direction == QLatin1String("ASC");
    const bool down = direction == QLatin1String("DESC");
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is off while
    // both are set. Otherwise a direction such as "X" could not clear the option that was checked.
    asc->setAutoExclusive(false);
    desc->setAutoExclusive(false);
    asc->setChecked(up);
    desc->setChecked(down);
    asc->setAutoExclusive(true);
    desc->setAutoExclusive(true);
}

} // namespace

frmSpaltensortierung::frmSpaltensortierung(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Sortieren"));
    setModal(true);
    // The object must outlive its closing, because Init still reads a member after exec returns.
    setAttribute(Qt::WA_DeleteOnClose, false);

    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Sortieren"));
    ctlOrvane->setFormDescription(QStringLiteral(
        "Wählen Sie bis zu drei Spalten, nach denen der $Zweck sortiert werden soll."));
    ctlOrvane->setFormLogo32Px(style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(32, 32));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    fraSort01 =
        levelFrame(this, "fraSort01", QStringLiteral("Sortieren nach:"), cboSort01, optSort01_ASC,
                   optSort01_DESC, "cboSort01", "optSort01_ASC", "optSort01_DESC");
    fraSort02 =
        levelFrame(this, "fraSort02", QStringLiteral("Anschließend nach:"), cboSort02,
                   optSort02_ASC, optSort02_DESC, "cboSort02", "optSort02_ASC", "optSort02_DESC");
    fraSort03 =
        levelFrame(this, "fraSort03", QStringLiteral("Anschließend nach:"), cboSort03,
                   optSort03_ASC, optSort03_DESC, "cboSort03", "optSort03_ASC", "optSort03_DESC");

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ctlOrvane);
    auto *body = new QVBoxLayout;
    body->addWidget(fraSort01);
    body->addWidget(fraSort02);
    body->addWidget(fraSort03);
    layout->addLayout(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmSpaltensortierung::cmdOK_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &frmSpaltensortierung::cmdAbbrechen_Click);
    // Level 1 always needs a column: without one there is nothing to store.
    connect(cboSort01, &QComboBox::currentIndexChanged, this,
            [this](int index) { cmdOK->setEnabled(index >= 0); });

    AppWindows::localiseForm(this);
    // Taken after localiseForm, so a text set there is the one kept. It still contains $Zweck,
    // which prepare needs again on each call.
    m_designDescription = ctlOrvane->FormDescription();
}

frmSpaltensortierung *frmSpaltensortierung::loadedInstance()
{
    return s_loaded.data();
}

// Serves both to insert the entry and to recognise it in cmdOK_Click; the two must use the same
// text, or the entry would be stored as a column.
QString frmSpaltensortierung::noChoice()
{
    return GetString(496, QStringLiteral("(Keine Auswahl)"));
}

void frmSpaltensortierung::fillLists(const QStringList &names)
{
    QStringList sorted = names;
    // The lists are sorted as the user reads them, letter case aside.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (QComboBox *c : {cboSort01, cboSort02, cboSort03}) {
        c->clear();
        c->addItems(sorted);
    }
    // Levels 2 and 3 get the extra entry at index 0, so their real columns start at index 1. Level
    // 1 has no such entry.
    for (QComboBox *c : {cboSort02, cboSort03}) {
        c->insertItem(0, noChoice());
        c->setCurrentIndex(0);
    }
    cboSort01->setCurrentIndex(sorted.isEmpty() ? -1 : 0);
    // Set directly as well, since currentIndexChanged fires only on a change: in a new dialog with
    // an empty list the index stays -1 and no signal would disable the button.
    cmdOK->setEnabled(cboSort01->currentIndex() >= 0);
}

// Does all the filling without showing anything, so that Init can give up before the dialog
// appears. A null columns pointer means reading the category's table; a list that is given, even
// an empty one, is used as it is.
bool frmSpaltensortierung::prepare(const QString &strActiveTab, const QString &strActiveUsing,
                                   const QString &strActiveFunction,
                                   const QString &strPrimarySortCol, const QStringList *columns,
                                   ErrPair &err)
{
    err.clear();
    mstrActiveTab = strActiveTab;
    mstrActiveUsing = strActiveUsing;
    mstrActiveFunction = strActiveFunction;
    mstrPrimarySortCol = strPrimarySortCol;

    QString purposeWord;
    if (strActiveUsing == QLatin1String("Druck"))
        purposeWord = GetString(494, QStringLiteral("Druck"));
    else if (strActiveUsing == QLatin1String("Export"))
        purposeWord = GetString(495, QStringLiteral("Export"));
    // A copy, because replace changes the string in place and would use up the placeholder for the
    // next call.
    QString description = m_designDescription;
    ctlOrvane->setFormDescription(description.replace(QStringLiteral("$Zweck"), purposeWord));
    const QString sortText = ColumnSql::sortSetting(strActiveTab, strActiveUsing);

    QStringList names;
    if (columns) {
        names = *columns;
    } else {
        // The false keeps Qt from opening a closed connection here; the query then fails and takes
        // the error path below.
        QSqlQuery q(QSqlDatabase::database(g_conUserDB, false));
        q.setForwardOnly(true);
        // The table name is one of the three category keys, never user text.
        const bool known = strActiveTab == QLatin1String("Audio") ||
                           strActiveTab == QLatin1String("Video") ||
                           strActiveTab == QLatin1String("DVDArchiv");
        // Table names cannot be bound as parameters, hence the check against fixed keys. An
        // unknown key short-circuits the condition and no statement runs; "Audio" gives
        // tblAudioCols.
        if (!known || !q.exec(QStringLiteral("SELECT ID, SpalteShow FROM tbl%1Cols ORDER BY "
                                             "SpalteShow")
                                  .arg(strActiveTab))) {
            if (known)
                DbError::fill(err, q.lastError(), FormName, QStringLiteral("Function"),
                              QStringLiteral("Init"));
            else {
                // No query ran in this case, so there is no database error to take over and the
                // error is filled by hand.
                err.lngErrNo = 5;
                err.strErrDescr =
                    Krondel::errorText(QStringLiteral("Unknown category ") + strActiveTab, FormName,
                                       QStringLiteral("Function"), QStringLiteral("Init"));
            }
            Krondel::logError(err.lngErrNo, err.strErrDescr);
            return false;
        }
        while (q.next())
            names << q.value(1).toString();
    }
    // Must come before the selections below, as it empties the lists and resets all three levels.
    fillLists(names);

    const QList<ColumnSql::SortLevel> levels = ColumnSql::parseSortText(sortText);
    // The caller's column wins over the stored level 1. With "A ASC, B DESC" stored and C passed
    // in, level 1 shows C with the stored ascending direction, and level 2 still shows B
    // descending.
    const QString first = !strPrimarySortCol.isEmpty()
                              ? strPrimarySortCol
                              : (levels.isEmpty() ? QString() : levels.at(0).column);
    const int index1 = cboSort01->findText(first, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A missing level-1 column falls back to the list's first entry.
    cboSort01->setCurrentIndex(index1 >= 0 ? index1 : (cboSort01->count() ? 0 : -1));
    if (!levels.isEmpty())
        setDirection(optSort01_ASC, optSort01_DESC, levels.at(0).direction);
    const struct
    {
        QComboBox *combo;
        QRadioButton *asc;
        QRadioButton *desc;
    } further[] = {{cboSort02, optSort02_ASC, optSort02_DESC},
                   {cboSort03, optSort03_ASC, optSort03_DESC}};
    // Stored level 1 (counted from 0) goes to cboSort02 and level 2 to cboSort03; further levels
    // are ignored.
    for (int level = 1; level <= 2 && level < levels.size(); ++level) {
        const auto &l = further[level - 1];
        // A column no longer offered keeps "(Keine Auswahl)" on its level
        // and leaves level 1 as it is.
        const int index =
            l.combo->findText(levels.at(level).column, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Index 0 is the "no choice" entry and -1 means not found, so a real column is above 0.
        if (index > 0)
            l.combo->setCurrentIndex(index);
        setDirection(l.asc, l.desc, levels.at(level).direction);
    }
    return true;
}

// Returns false, without showing the dialog, if filling fails. True says only that the dialog ran:
// after a cancel strPrimarySortCol comes back with the value passed in.
bool frmSpaltensortierung::Init(const QString &strActiveTab, const QString &strActiveUsing,
                                const QString &strActiveFunction, QString &strPrimarySortCol,
                                const QStringList *columns, ErrPair &err)
{
    if (!prepare(strActiveTab, strActiveUsing, strActiveFunction, strPrimarySortCol, columns, err))
        return false;
    s_loaded = this;
    exec();
    s_loaded = nullptr;
    strPrimarySortCol = mstrPrimarySortCol;
    return true;
}

// Builds the sort text from level 1 downwards and closes the dialog only once it is stored.
void frmSpaltensortierung::cmdOK_Click()
{
    if (cboSort01->currentIndex() < 0)
        return;
    QString text = cboSort01->currentText() +
                   (optSort01_ASC->isChecked() ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    for (const auto &[combo, asc] :
         {std::pair{cboSort02, optSort02_ASC}, std::pair{cboSort03, optSort03_ASC}}) {
        // A skipped level leaves no gap: A ascending, no second choice and C descending give "A
        // ASC, C DESC", so C appears on level 2 next time.
        if (combo->currentText() != noChoice())
            text += QStringLiteral(", ") + combo->currentText() +
                    (asc->isChecked() ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    // If the setting is refused, the error is logged and the dialog stays open with the user's
    // choice.
    if (!ColumnSql::setSortSetting(mstrActiveTab, mstrActiveUsing, text)) {
        Krondel::logError(5,
                          QStringLiteral("No sort setting for ") + mstrActiveTab +
                              QLatin1Char(' ') + mstrActiveUsing,
                          FormName, QStringLiteral("Sub"), QStringLiteral("cmdOK_Click"));
        return;
    }
    // Set before accept, because Init hands this value to the caller as soon as exec returns.
    mstrPrimarySortCol = cboSort01->currentText();
    accept();
}

void frmSpaltensortierung::cmdAbbrechen_Click()
{
    reject();
}

// Picks the help page from purpose and function. Export knows "HTML", every other purpose
// "Bericht", and anything else falls back to "Excel": Export with "CSV" gives
// Export_Assistent_Excel.html#Spaltensortierung.
QString frmSpaltensortierung::helpPage() const
{
    const QString wizard = mstrActiveUsing == QLatin1String("Export")
                               ? QStringLiteral("Export_Assistent_")
                               : QStringLiteral("Druck_Assistent_");
    QString kind = mstrActiveFunction;
    if (mstrActiveUsing == QLatin1String("Export") && kind != QLatin1String("HTML"))
        kind = QStringLiteral("Excel");
    if (mstrActiveUsing != QLatin1String("Export") && kind != QLatin1String("Bericht"))
        kind = QStringLiteral("Excel");
    return wizard + kind + QStringLiteral(".html#Spaltensortierung");
}

void frmSpaltensortierung::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(helpPage(), FormName, QStringLiteral("Form_KeyUp"), this);
        event->accept();
        return;
    }
    // Other keys go on to QDialog, which provides Enter for the default button and Escape for
    // cancelling.
    QDialog::keyPressEvent(event);
}
