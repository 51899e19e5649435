/*
 * Carries a changed lookup value into the stored filters that compare against it. Init takes the
 * change, ticks the boxes from the choices kept in the instance, and then either shows the dialog
 * or, once the question has been switched off, goes straight to the update. In both cases
 * UpdateFilters reads the checkboxes and calls rewriteFilters for each ticked kind of filter in
 * one or two categories. rewriteFilters parses a filter's XML into rows, swaps the value, rebuilds
 * criteria and XML together and stores them. Errors end up in the log and are not handed back to
 * the caller of Init.
 */
#include "maintenance/frmauswahldateneditorfilterupdater.h"

#include "app/windows/busywindow.h"
#include "common/treenodes.h"
#include "controls/ctlorvane.h"
#include "maintenance/auswahllisten.h"
#include "shared/apphelp.h"
#include "tree/filterxml.h"
#include "tree/search.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmAuswahldatenEditorFilterUpdater");

void logFailure(const ErrPair &err, const QString &procedure)
{
    Krondel::logError(err.lngErrNo, err.strErrDescr, FormName, QStringLiteral("Sub"), procedure);
}

// The visible name of the list of another category that uses the same
// lookup table; the name itself when that category has no such list.
QString listNameIn(const QString &fromCategory, const QString &toCategory, const QString &name)
{
    // The error stays local: when either catalogue cannot be read, the caller simply goes on with
    // the name it passed in.
    ErrPair err;
    QList<AuswahlListe> from, to;
    if (!AuswahlListen::readCatalogue(fromCategory, from, err) ||
        !AuswahlListen::readCatalogue(toCategory, to, err))
        return name;
    // The visible name leads to the real table, and the real table leads to the other category's
    // visible name. If "A" stands for table T1 here and the other category shows T1 as "B", the
    // result is "B". Letter case is ignored in both comparisons.
    for (const AuswahlListe &f : from) {
        if (f.VisibleTableName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const AuswahlListe &t : to) {
            if (t.RealTableName.compare(f.RealTableName, Qt::CaseInsensitive) == 0)
                return t.VisibleTableName;
        }
    }
    return name;
}

} // namespace

frmAuswahldatenEditorFilterUpdater::frmAuswahldatenEditorFilterUpdater(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("FilterUpdate"));
    setModal(true);

    // The member has the same name as its class and hides it inside the dialog, so the type needs
    // the leading "::".
    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("FilterUpdate"));
    ctlOrvane->setFormDescription(
        QStringLiteral("Automatische Anpassung der Filter, welche sich auf die gerade "
                       "veränderten Auswahldaten beziehen."));
    ctlOrvane->setFormLogo32Px(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    lblMain = new QLabel(QStringLiteral("Bitte wählen Sie die Filterspeicherorte, welche Sie "
                                        "automatisch an die neuen Auswahldaten anpassen wollen, "
                                        "aus:"),
                         this);
    lblMain->setObjectName(QStringLiteral("lblMain"));
    lblMain->setWordWrap(true);
    chkUpdateGlobalFilters =
        new QCheckBox(QStringLiteral("Öffentliche Filter automatisch anpassen (empfohlen)"), this);
    chkUpdateGlobalFilters->setObjectName(QStringLiteral("chkUpdateGlobalFilters"));
    chkUpdatePrivateFilters =
        new QCheckBox(QStringLiteral("Private Filter automatisch anpassen (optional)"), this);
    chkUpdatePrivateFilters->setObjectName(QStringLiteral("chkUpdatePrivateFilters"));
    lblDetails = new QLabel(
        QStringLiteral("Private Filter gelten für mehrere Datenbanken. Anpassungen sollten Sie nur "
                       "vornehmen lassen, wenn Sie sich sicher sind, dass dies keine Auswirkungen "
                       "auf Ihre evtl. weiteren Datenbanken hat."),
        this);
    lblDetails->setObjectName(QStringLiteral("lblDetails"));
    lblDetails->setWordWrap(true);
    chkDontAskAgain =
        new QCheckBox(QStringLiteral("Diese Frage erst wieder beim nächsten Start stellen"), this);
    chkDontAskAgain->setObjectName(QStringLiteral("chkDontAskAgain"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));

    auto *layout = new QVBoxLayout(this);
    // The dialog takes its size from its content and cannot be resized by the user; the minimum
    // width set on lblMain below therefore also acts as a lower limit for the dialog's width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ctlOrvane);
    auto *body = new QVBoxLayout;
    body->addWidget(lblMain);
    body->addWidget(chkUpdateGlobalFilters);
    body->addWidget(chkUpdatePrivateFilters);
    body->addWidget(lblDetails);
    body->addWidget(chkDontAskAgain);
    layout->addLayout(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    layout->addLayout(buttons);
    lblMain->setMinimumWidth(420);

    connect(cmdOK, &QPushButton::clicked, this, &frmAuswahldatenEditorFilterUpdater::cmdOK_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this,
            &frmAuswahldatenEditorFilterUpdater::cmdAbbrechen_Click);
    AppWindows::localiseForm(this);
}

void frmAuswahldatenEditorFilterUpdater::Init(const QString &strAktuelleKategorie,
                                              const QString &strAktuelleAuswahlListe,
                                              const QString &strOldValue,
                                              const QString &strNewValue,
                                              bool blnChangeBothKategories)
{
    // The boxes must be set before the branch below, because UpdateFilters reads the boxes and not
    // the remembered members, even when the dialog is never shown. On the first call this ticks
    // the public filters only.
    chkUpdateGlobalFilters->setChecked(mblnUpdateGlobalFilters);
    chkUpdatePrivateFilters->setChecked(mblnUpdatePrivateFilters);
    chkDontAskAgain->setChecked(mblnDontAskAgain);
    mstrAktuelleKategorie = strAktuelleKategorie;
    mstrAktuelleAuswahlListe = strAktuelleAuswahlListe;
    mstrOldValue = strOldValue;
    mstrNewValue = strNewValue;
    mblnChangeBothKategories = blnChangeBothKategories;
    // With the question switched off, the remembered choices are applied silently. If both were
    // off when they were stored, the call does nothing at all.
    if (mblnDontAskAgain) {
        if (mblnUpdateGlobalFilters || mblnUpdatePrivateFilters)
            UpdateFilters();
        return;
    }
    // Blocks until the dialog is closed; by then cmdOK_Click has already finished the rewriting.
    exec();
}

void frmAuswahldatenEditorFilterUpdater::cmdOK_Click()
{
    // With neither box ticked nothing is rewritten, but the choices are still stored below.
    // Together with chkDontAskAgain this means that later calls on this instance leave the filters
    // alone without asking.
    if (chkUpdateGlobalFilters->isChecked() || chkUpdatePrivateFilters->isChecked())
        UpdateFilters();
    mblnUpdateGlobalFilters = chkUpdateGlobalFilters->isChecked();
    mblnUpdatePrivateFilters = chkUpdatePrivateFilters->isChecked();
    mblnDontAskAgain = chkDontAskAgain->isChecked();
    accept();
}

void frmAuswahldatenEditorFilterUpdater::cmdAbbrechen_Click()
{
    // The remembered choices are not touched, so ticks changed before cancelling are lost: the
    // next Init sets the boxes from the members again.
    reject();
}

void frmAuswahldatenEditorFilterUpdater::UpdateFilters()
{
    QString category = mstrAktuelleKategorie;
    QString list = mstrAktuelleAuswahlListe;
    const bool global = chkUpdateGlobalFilters->isChecked();
    const bool priv = chkUpdatePrivateFilters->isChecked();
    // The first pass uses the category and list as given, the second their counterpart. With both
    // categories and both boxes chosen, rewriteFilters runs four times.
    for (int pass = 0; pass < (mblnChangeBothKategories ? 2 : 1); ++pass) {
        if (pass == 1) {
            // "Audio" in any letter case leads to "Video"; every other category leads to "Audio".
            const QString other = category.compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0
                                      ? QStringLiteral("Video")
                                      : QStringLiteral("Audio");
            // The list name has to be translated while category still holds the first category,
            // since that is the source of the lookup. Swapping these two assignments would look
            // the name up in the wrong catalogue.
            list = listNameIn(category, other, list);
            category = other;
        }
        // Public filters come first, then private ones; a kind whose box is not ticked is skipped.
        for (bool privateFilters : {false, true}) {
            if ((privateFilters && !priv) || (!privateFilters && !global))
                continue;
            int number = 0;
            ErrPair err;
            // A failure ends only this combination of category and kind. It is logged and the loop
            // goes on with the next one.
            if (!rewriteFilters(category, privateFilters, list, mstrOldValue, mstrNewValue, number,
                                err))
                logFailure(err, QStringLiteral("UpdateFilters"));
        }
    }
}

bool frmAuswahldatenEditorFilterUpdater::rewriteFilters(
    const QString &category, bool privateFilters, const QString &columnName,
    const QString &oldValue, const QString &newValue, int &number, ErrPair &err)
{
    number = 0;
    // For category "Video" this gives "Video.Global" or "Video.User". The query appends ".%", so
    // it finds nodes below that folder but not the folder node itself.
    const QString folder =
        category + (privateFilters ? QStringLiteral(".User") : QStringLiteral(".Global"));
    QSqlQuery rs;
    // Only nodes with a filter icon are filters; folders stay out.
    if (!ExecuteFilterSQLOnDB(folder,
                              QStringLiteral("SELECT NodeName, NodeFilterInXML FROM tblTreeMedien "
                                             "WHERE NodeName LIKE ? AND NodeIcon LIKE "
                                             "'UserFilter_%'"),
                              true, rs, err, {folder + QStringLiteral(".%")}))
        return false;
    // The rows are copied and the query is finished before anything is written, so no result set
    // is still open on the tree table while its nodes are being updated.
    QList<QPair<QString, QString>> candidates;
    while (rs.next())
        candidates << qMakePair(rs.value(0).toString(), rs.value(1).toString());
    rs.finish();

    Search search;
    for (const auto &[node, xml] : candidates) {
        QList<FilterRow> rows;
        // Kept apart from err, so that a skipped filter leaves no error behind in a call that
        // returns true.
        ErrPair readErr;
        if (xml.isEmpty() || !FilterXml::read(xml, rows, readErr))
            continue; // a filter that does not read stays as it was
        bool changed = false;
        for (FilterRow &row : rows) {
            // The whole value must match, not a part of it. With "Krimi" as the old value, a
            // condition on "krimi" is changed and one on "Krimikomödie" is not. A filter may hold
            // several matching rows, and each of them is changed.
            if (row.Spalte.compare(columnName, Qt::CaseInsensitive) == 0 &&
                row.Vergleichswert.compare(oldValue, Qt::CaseInsensitive) == 0) {
                row.Vergleichswert = newValue;
                changed = true;
            }
        }
        // Filters without a matching condition are neither rebuilt nor written.
        if (!changed)
            continue;
        // Criteria and XML are both generated from the same changed rows and stored in one call,
        // so the two forms of the filter keep describing the same conditions.
        QString criteria, newXml;
        ErrPair buildErr;
        // A filter that cannot be rebuilt is logged and keeps its stored form; the remaining
        // candidates are still processed.
        if (!search.CreateFilterStringAndXML(rows, criteria, newXml, buildErr, true, category)) {
            logFailure(buildErr, QStringLiteral("ProcessFilters"));
            continue;
        }
        // Unlike the cases above, a failed write ends the run. number then tells how many filters
        // had been written before it.
        if (!SetNewTreeMedienNodeFilter(node, criteria, newXml, err))
            return false;
        ++number;
    }
    return true;
}

void frmAuswahldatenEditorFilterUpdater::keyPressEvent(QKeyEvent *event)
{
    // Only F1 is handled here. Other keys must reach QDialog, which turns Escape into a reject and
    // Return into a click on the default button.
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Auswahldaten_FilterUpdater.html"), FormName,
                          QStringLiteral("Form_KeyUp"), this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
