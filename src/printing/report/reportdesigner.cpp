/*
 * Lets the user edit a report template in tables and input boxes, with the declared fields offered
 * on the left. The widgets hold the working state: fillEditors writes a template into them and
 * currentTemplate reads one back for saving, preview and the check for changes. That check
 * compares the XML of the widgets with m_savedXml, taken at the last load or save. Call
 * loadTemplate after construction and before exec, otherwise the editors show their defaults
 * instead of the file. The template kind comes from the path and fixes the column layout of the
 * item table.
 */
#include "printing/report/reportdesigner.h"

#include "platform/screenfit.h"
#include "platform/services.h"
#include "printing/report/reportpreview.h"
#include "shared/apphelp.h"
#include "views/reportdata/reportcommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The word goes into a table cell and is read back by alignOf, so both must use the same string
// numbers. Any alignment other than centre or right is shown as left.
QString alignWord(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return GetString(63020, QStringLiteral("Mitte"));
    if (a & Qt::AlignRight)
        return GetString(63021, QStringLiteral("Rechts"));
    return GetString(63022, QStringLiteral("Links"));
}

// Compares without regard to case, as the user types the word freely: with German texts "rechts"
// gives right. A word that does not match, or an empty cell, gives left.
Qt::Alignment alignOf(const QString &word)
{
    if (word.compare(GetString(63020, QStringLiteral("Mitte")), Qt::CaseInsensitive) == 0)
        return Qt::AlignHCenter;
    if (word.compare(GetString(63021, QStringLiteral("Rechts")), Qt::CaseInsensitive) == 0)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Builds an empty table whose columns come from the headings. Single selection of whole rows suits
// the remove and move buttons, which work on one current row.
QTableWidget *table(const QStringList &headings, QWidget *parent, const char *name)
{
    auto *t = new QTableWidget(0, int(headings.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(headings);
    t->horizontalHeader()->setStretchLastSection(false);
    t->verticalHeader()->setVisible(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

// Fills an existing row; the caller must have made it with insertRow or setRowCount. The cell at
// boolColumn becomes a check box without text, ticked for "1" and clear for anything else. With
// the default of -1 no column matches and all cells are text.
void setRow(QTableWidget *t, int row, const QStringList &cells, int boolColumn = -1)
{
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem;
        if (c == boolColumn) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(cells.at(c) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setText(cells.at(c));
        }
        t->setItem(row, c, item);
    }
}

QString cell(const QTableWidget *t, int row, int col)
{
    // A cell that was never filled has no item; it counts as empty text here and as unticked in
    // checked().
    const QTableWidgetItem *i = t->item(row, col);
    return i ? i->text() : QString();
}

bool checked(const QTableWidget *t, int row, int col)
{
    const QTableWidgetItem *i = t->item(row, col);
    return i && i->checkState() == Qt::Checked;
}

// Reads a number typed by the user, first in the locale's notation and then with a decimal point.
// In a German locale "2,5" succeeds at the first try, while text the locale refuses gets the
// second. Empty or unreadable text yields the fallback, so a typing error never stops a save.
double number(const QTableWidget *t, int row, int col, double fallback)
{
    bool ok = false;
    const double v = QLocale().toDouble(cell(t, row, col), &ok);
    if (ok)
        return v;
    const double c = cell(t, row, col).toDouble(&ok);
    return ok ? c : fallback;
}

QString num(double v)
{
    return QLocale().toString(v, 'g', 6);
}

// The column order text, size, bold, alignment is shared with readLines and with the row added by
// cmdAddText; change them together.
void fillLines(QTableWidget *t, const QList<Report::TextLine> &lines)
{
    t->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const Report::TextLine &l = lines.at(r);
        setRow(t, r,
               {l.text, num(l.size), l.bold ? QStringLiteral("1") : QStringLiteral("0"),
                alignWord(l.align)},
               2);
    }
}

// Every table row becomes a line, empty ones included, so a blank row survives saving as a blank
// line. A size that cannot be read becomes 10.
QList<Report::TextLine> readLines(const QTableWidget *t)
{
    QList<Report::TextLine> out;
    for (int r = 0; r < t->rowCount(); ++r)
        out.append({cell(t, r, 0), number(t, r, 1, 10), checked(t, r, 2), alignOf(cell(t, r, 3))});
    return out;
}

} // namespace

// Builds the editors for the kind found in the path and wires the buttons, but does not read the
// template; loadTemplate does that and reports failure.
ReportDesigner::ReportDesigner(const QString &templatePath,
                               const QList<QtReportEngine::DeclaredField> &fields, QWidget *parent)
    : QDialog(parent), m_path(templatePath), m_kind(Report::kindOfPath(templatePath)),
      m_fields(fields)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowTitle(GetString(732, QStringLiteral("Tavlin V2 Report-Designer")));

    lstFields = new QTreeWidget(this);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    lstFields->setHeaderLabels(
        {GetString(63023, QStringLiteral("Feld")), GetString(63024, QStringLiteral("Beispiel"))});
    lstFields->setRootIsDecorated(false);
    for (const auto &f : m_fields)
        new QTreeWidgetItem(lstFields, {f.name, f.sample});
    lstFields->resizeColumnToContents(0);
    // Wide enough for the longest field name plus a sample about as long as the measured text.
    lstFields->setMinimumWidth(
        lstFields->columnWidth(0) +
        lstFields->fontMetrics().horizontalAdvance(QStringLiteral("Beispiel des Feldes")));
    connect(lstFields, &QTreeWidget::itemDoubleClicked, this, [this] { addField(); });

    tabDesign = new QTabWidget(this);
    tabDesign->setObjectName(QStringLiteral("tabDesign"));

    auto *page = new QWidget(tabDesign);
    auto *pageForm = new QFormLayout(page);
    cboOrientation = new QComboBox(page);
    cboOrientation->setObjectName(QStringLiteral("cboOrientation"));
    cboOrientation->addItems({GetString(63025, QStringLiteral("Hochformat")),
                              GetString(63026, QStringLiteral("Querformat"))});
    pageForm->addRow(GetString(63027, QStringLiteral("Seitenausrichtung:")), cboOrientation);
    spnBodySize = new QDoubleSpinBox(page);
    spnBodySize->setObjectName(QStringLiteral("spnBodySize"));
    spnBodySize->setRange(4, 36);
    pageForm->addRow(GetString(63028, QStringLiteral("Schriftgröße der Zeilen:")), spnBodySize);
    spnCardWidth = new QDoubleSpinBox(page);
    spnCardWidth->setObjectName(QStringLiteral("spnCardWidth"));
    spnCardWidth->setRange(10, 280);
    spnCardWidth->setSuffix(QStringLiteral(" mm"));
    spnCardHeight = new QDoubleSpinBox(page);
    spnCardHeight->setObjectName(QStringLiteral("spnCardHeight"));
    spnCardHeight->setRange(10, 280);
    spnCardHeight->setSuffix(QStringLiteral(" mm"));
    chkCardBorder = new QCheckBox(GetString(63029, QStringLiteral("Rahmen um jede Karte")), page);
    chkCardBorder->setObjectName(QStringLiteral("chkCardBorder"));
    if (m_kind == Report::Kind::Card) {
        pageForm->addRow(GetString(63030, QStringLiteral("Breite der Karte:")), spnCardWidth);
        pageForm->addRow(GetString(63031, QStringLiteral("Höhe der Karte:")), spnCardHeight);
        pageForm->addRow(QString(), chkCardBorder);
    } else {
        // These three exist for lists too, because fillEditors and currentTemplate use them
        // without asking for the kind. They have no place in the form here and would otherwise be
        // drawn over the page's corner.
        spnCardWidth->hide();
        spnCardHeight->hide();
        chkCardBorder->hide();
    }
    tabDesign->addTab(page, GetString(63032, QStringLiteral("Seite")));

    const QStringList lineHeadings = {
        GetString(63033, QStringLiteral("Text")), GetString(63034, QStringLiteral("Größe")),
        GetString(63035, QStringLiteral("Fett")), GetString(63036, QStringLiteral("Ausrichtung"))};
    tblHeader = table(lineHeadings, tabDesign, "tblHeader");
    tblFooter = table(lineHeadings, tabDesign, "tblFooter");
    tabDesign->addTab(tblHeader, GetString(63037, QStringLiteral("Kopfzeilen")));
    tabDesign->addTab(tblFooter, GetString(63038, QStringLiteral("Fußzeilen")));
    if (m_kind == Report::Kind::List) {
        // List columns are caption, content, width, alignment. fillEditors, currentTemplate and
        // addField address them by these positions.
        tblItems = table({GetString(63039, QStringLiteral("Überschrift")),
                          GetString(63040, QStringLiteral("Inhalt")),
                          GetString(63041, QStringLiteral("Breite")),
                          GetString(63036, QStringLiteral("Ausrichtung"))},
                         tabDesign, "tblItems");
        tabDesign->addTab(tblItems, GetString(63042, QStringLiteral("Spalten")));
    } else {
        // Card columns are picture, content, X, Y, width, height, size, bold. Columns 0 and 7 are
        // check boxes; the same positions are used wherever a box is written or read.
        tblItems = table(
            {GetString(63043, QStringLiteral("Bild")), GetString(63040, QStringLiteral("Inhalt")),
             QStringLiteral("X"), QStringLiteral("Y"), GetString(63041, QStringLiteral("Breite")),
             GetString(63044, QStringLiteral("Höhe")), GetString(63034, QStringLiteral("Größe")),
             GetString(63035, QStringLiteral("Fett"))},
            tabDesign, "tblItems");
        tabDesign->addTab(tblItems, GetString(63045, QStringLiteral("Felder der Karte")));
    }
    // Content is column 1 for both kinds, while the header and footer tables have their text in
    // column 0.
    tblItems->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tblHeader->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tblFooter->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    cmdAddField = new QPushButton(GetString(63046, QStringLiteral("Feld &einfügen")), this);
    cmdAddField->setObjectName(QStringLiteral("cmdAddField"));
    cmdAddText = new QPushButton(GetString(63047, QStringLiteral("&Zeile einfügen")), this);
    cmdAddText->setObjectName(QStringLiteral("cmdAddText"));
    cmdRemove = new QPushButton(GetString(63048, QStringLiteral("E&ntfernen")), this);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    cmdUp = new QPushButton(GetString(63049, QStringLiteral("Nach &oben")), this);
    cmdUp->setObjectName(QStringLiteral("cmdUp"));
    cmdDown = new QPushButton(GetString(63050, QStringLiteral("Nach &unten")), this);
    cmdDown->setObjectName(QStringLiteral("cmdDown"));
    cmdPreview = new QPushButton(GetString(63051, QStringLiteral("&Vorschau")), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdSave = new QPushButton(GetString(63052, QStringLiteral("&Speichern")), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(GetString(63006, QStringLiteral("&Schließen")), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *editButtons = new QHBoxLayout;
    for (QPushButton *b : {cmdAddField, cmdAddText, cmdRemove, cmdUp, cmdDown})
        editButtons->addWidget(b);
    editButtons->addStretch();
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(tabDesign, 1);
    rightLayout->addLayout(editButtons);
    auto *split = new QSplitter(this);
    split->addWidget(lstFields);
    split->addWidget(right);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);

    auto *buttons = new QHBoxLayout;
    auto *name = new QLabel(QFileInfo(m_path).fileName(), this);
    buttons->addWidget(name);
    buttons->addStretch();
    buttons->addWidget(cmdPreview);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(ScreenFit::firstSize(this, QSize(960, 600)));

    connect(cmdAddField, &QPushButton::clicked, this, [this] { addField(); });
    connect(cmdAddText, &QPushButton::clicked, this, [this] {
        // The tab in front decides where the row goes. Outside the header and footer tabs a card
        // gets a new box and a list gets nothing, since its columns come from addField.
        QTableWidget *t = tabDesign->currentWidget() == tblFooter   ? tblFooter
                          : tabDesign->currentWidget() == tblHeader ? tblHeader
                                                                    : nullptr;
        if (t) {
            t->insertRow(t->rowCount());
            setRow(t, t->rowCount() - 1,
                   {QString(), QStringLiteral("10"), QStringLiteral("0"), alignWord(Qt::AlignLeft)},
                   2);
        } else if (m_kind == Report::Kind::Card) {
            tblItems->insertRow(tblItems->rowCount());
            setRow(tblItems, tblItems->rowCount() - 1,
                   {QStringLiteral("0"), QString(), QStringLiteral("2"), QStringLiteral("2"),
                    QStringLiteral("40"), QStringLiteral("6"), QStringLiteral("10"),
                    QStringLiteral("0")},
                   7);
            // setRow makes one check box column per call, here the bold one in column 7, so the
            // picture check box in column 0 is set up by hand.
            tblItems->item(tblItems->rowCount() - 1, 0)
                ->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            tblItems->item(tblItems->rowCount() - 1, 0)->setCheckState(Qt::Unchecked);
        }
    });
    connect(cmdRemove, &QPushButton::clicked, this, [this] {
        // The page tab is no table, so the cast gives null there and nothing is removed. Without a
        // current row currentRow is -1, which is skipped too.
        auto *t = qobject_cast<QTableWidget *>(tabDesign->currentWidget());
        if (t && t->currentRow() >= 0)
            t->removeRow(t->currentRow());
    });
    connect(cmdUp, &QPushButton::clicked, this, [this] { moveRow(-1); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { moveRow(1); });
    connect(cmdPreview, &QPushButton::clicked, this, &ReportDesigner::showPreview);
    connect(cmdSave, &QPushButton::clicked, this, &ReportDesigner::saveTemplate);
    // accept ends in done(), so closing by this button also asks about unsaved changes.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    AppHelp::installKey(this, QStringLiteral("Berichtdesigner.html"), objectName());
    // Gives isModified a baseline from the untouched editors, so a dialog whose template was not
    // loaded does not count as changed.
    m_savedXml = Report::toXml(currentTemplate());
}

// Returns false with the reason in m_error and leaves the editors untouched when the file cannot
// be loaded.
bool ReportDesigner::loadTemplate()
{
    Report::Template t;
    if (!Report::load(m_path, t, m_error))
        return false;
    // The path's kind overrides the one in the file, because the tables were built for m_kind.
    t.kind = m_kind;
    fillEditors(t);
    // A missing or empty file is a new template: nothing of it is saved yet.
    const QFileInfo file(m_path);
    m_isNew = !file.exists() || file.size() == 0;
    // The baseline is read back from the editors rather than taken from t. Rounding in num() and
    // the limits of the spin boxes would otherwise look like edits: a width of 12.3456789 comes
    // back as 12.3457.
    m_savedXml = Report::toXml(currentTemplate());
    return true;
}

// Compares whole templates, so an edit that was undone by hand does not count. A new template
// counts as modified until it is saved, even if nothing was typed.
bool ReportDesigner::isModified() const
{
    return m_isNew || Report::toXml(currentTemplate()) != m_savedXml;
}

// Accepting and rejecting both pass through here, so the close button, Escape and the window's own
// close box ask the same question. Answering no goes on to close and drops the edits.
void ReportDesigner::done(int result)
{
    if (isModified()) {
        const MessageService::Answer answer = Services::messages().show(
            GetString(63054, QStringLiteral("Die Druckvorlage wurde nicht gespeichert.")) +
                QLatin1Char('\n') +
                GetString(63055, QStringLiteral("Wollen Sie sie jetzt speichern?")),
            MessageService::Icon::Question, MessageService::Buttons::YesNoCancel,
            MessageService::defaultTitle(), this);
        // Returning without calling QDialog::done keeps the dialog open with its edits.
        if (answer == MessageService::Answer::Cancel)
            return;
        // A failed save keeps the dialog open as well, after saveTemplate has shown the reason, so
        // the work is not lost.
        if (answer == MessageService::Answer::Yes && !saveTemplate())
            return;
    }
    QDialog::done(result);
}

// The counterpart of currentTemplate: a property added to one must be added to the other, or it is
// lost on the next save.
void ReportDesigner::fillEditors(const Report::Template &t)
{
    cboOrientation->setCurrentIndex(t.landscape ? 1 : 0);
    spnBodySize->setValue(t.bodySize);
    spnCardWidth->setValue(t.cardWidth);
    spnCardHeight->setValue(t.cardHeight);
    chkCardBorder->setChecked(t.cardBorder);
    fillLines(tblHeader, t.header);
    fillLines(tblFooter, t.footer);
    if (m_kind == Report::Kind::List) {
        // The rows must exist before setRow places items in them. Setting the count also removes
        // surplus rows of an earlier fill.
        tblItems->setRowCount(int(t.columns.size()));
        for (int r = 0; r < t.columns.size(); ++r) {
            const Report::Column &c = t.columns.at(r);
            setRow(tblItems, r, {c.caption, c.text, num(c.width), alignWord(c.align)});
        }
    } else {
        tblItems->setRowCount(int(t.boxes.size()));
        for (int r = 0; r < t.boxes.size(); ++r) {
            const Report::Box &b = t.boxes.at(r);
            setRow(tblItems, r,
                   {QString(), b.text, num(b.x), num(b.y), num(b.w), num(b.h), num(b.size),
                    b.bold ? QStringLiteral("1") : QStringLiteral("0")},
                   7);
            // setRow has put a plain text item here, as its check box column is already taken by
            // bold; it is turned into the picture check box.
            auto *pic = tblItems->item(r, 0);
            pic->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            pic->setCheckState(b.picture ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// Builds a new template from the widgets alone. A list gets columns and no boxes, a card boxes and
// no columns, so whatever the file held of the other sort is not carried over. Cells that cannot
// be read take defaults without a message.
Report::Template ReportDesigner::currentTemplate() const
{
    Report::Template t;
    t.kind = m_kind;
    t.landscape = cboOrientation->currentIndex() == 1;
    t.bodySize = spnBodySize->value();
    t.cardWidth = spnCardWidth->value();
    t.cardHeight = spnCardHeight->value();
    t.cardBorder = chkCardBorder->isChecked();
    t.header = readLines(tblHeader);
    t.footer = readLines(tblFooter);
    for (int r = 0; r < tblItems->rowCount(); ++r) {
        if (m_kind == Report::Kind::List) {
            // A width is at least 1: "0" becomes 1, while unreadable text becomes 20.
            t.columns.append({cell(tblItems, r, 0), cell(tblItems, r, 1),
                              qMax(1.0, number(tblItems, r, 2, 20)),
                              alignOf(cell(tblItems, r, 3))});
        } else {
            Report::Box b;
            b.picture = checked(tblItems, r, 0);
            b.text = cell(tblItems, r, 1);
            b.x = number(tblItems, r, 2, 0);
            b.y = number(tblItems, r, 3, 0);
            // Width and height get the same lower limit of 1, so a box cannot vanish or turn
            // inside out; the defaults 40 and 6 match a newly inserted box. X and Y above have no
            // limit and fall back to 0.
            b.w = qMax(1.0, number(tblItems, r, 4, 40));
            b.h = qMax(1.0, number(tblItems, r, 5, 6));
            b.size = number(tblItems, r, 6, 10);
            b.bold = checked(tblItems, r, 7);
            t.boxes.append(b);
        }
    }
    return t;
}

// Samples are passed on as text with their code. The picture member stays empty, unlike in the
// engine's takeRow, which reads the image file.
Report::Values ReportDesigner::sampleValues() const
{
    Report::Values v;
    for (const auto &f : m_fields)
        v.insert(f.name, {f.sample, f.code, {}});
    return v;
}

// Adds a column or box for the named field. An empty name means the field selected in the list,
// which is how the button and the double click call it; with no selection nothing happens.
void ReportDesigner::addField(const QString &name)
{
    QString field = name;
    if (field.isEmpty()) {
        const QTreeWidgetItem *item = lstFields->currentItem();
        if (!item)
            return;
        field = item->text(0);
    }
    quint32 code = 0;
    for (const auto &f : m_fields)
        if (f.name == field)
            code = f.code;
    const int row = tblItems->rowCount();
    tblItems->insertRow(row);
    if (m_kind == Report::Kind::List) {
        // A field "Titel" gets the caption "Titel", the content "[Titel]" and the width 20.
        // Numbers start right-aligned, other fields left-aligned.
        setRow(tblItems, row,
               {field, QLatin1Char('[') + field + QLatin1Char(']'), QStringLiteral("20"),
                alignWord(code == ReportData::CodeNumber ? Qt::AlignRight : Qt::AlignLeft)});
    } else {
        const bool picture = code == ReportData::CodePicture;
        // Moves each new box down by the number of boxes already there: the first lands at 2, the
        // fourth at 2 + 7 * 3 = 23. The step of 7 leaves a gap of 1 below a text box, which is 6
        // high.
        const double y = 2 + 7 * row;
        // A picture box holds the bare field name, a text box the name in brackets. Pictures start
        // as a square of 25.
        setRow(tblItems, row,
               {QString(), picture ? field : QLatin1Char('[') + field + QLatin1Char(']'),
                QStringLiteral("2"), num(y), picture ? QStringLiteral("25") : QStringLiteral("60"),
                picture ? QStringLiteral("25") : QStringLiteral("6"), QStringLiteral("10"),
                QStringLiteral("0")},
               7);
        auto *pic = tblItems->item(row, 0);
        pic->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        pic->setCheckState(picture ? Qt::Checked : Qt::Unchecked);
    }
    // Bringing the table to the front makes the remove and move buttons act on the new row at
    // once, since they use the current tab.
    tabDesign->setCurrentWidget(tblItems);
    tblItems->setCurrentCell(row, 1);
}

// Swaps the current row of the table in front with its neighbour; delta is -1 for up and 1 for
// down.
void ReportDesigner::moveRow(int delta)
{
    auto *t = qobject_cast<QTableWidget *>(tabDesign->currentWidget());
    if (!t)
        return;
    const int row = t->currentRow();
    const int to = row + delta;
    // Both ends need the check: row 0 moved up gives -1, and row 2 of 3 moved down gives 3. With
    // no current row, moving down gives a target of 0, so row itself is tested too.
    if (row < 0 || to < 0 || to >= t->rowCount())
        return;
    for (int c = 0; c < t->columnCount(); ++c) {
        // takeItem hands the item over without deleting it. Calling setItem on an occupied cell
        // would delete the item there, so both are taken out first; check marks and flags move
        // along with them.
        QTableWidgetItem *a = t->takeItem(row, c);
        QTableWidgetItem *b = t->takeItem(to, c);
        t->setItem(row, c, b);
        t->setItem(to, c, a);
    }
    // The selection follows the moved row, so repeated clicks carry it further.
    t->setCurrentCell(to, t->currentColumn());
}

// Writes the editors' state to m_path. On success that same state becomes the new baseline; on
// failure m_isNew and m_savedXml stay as they were, so the template still counts as modified and
// done() asks again.
bool ReportDesigner::saveTemplate()
{
    const Report::Template t = currentTemplate();
    if (Report::save(m_path, t, m_error)) {
        m_isNew = false;
        m_savedXml = Report::toXml(t);
        return true;
    }
    Services::messages().show(GetString(63053, QStringLiteral("Die Druckvorlage kann nicht "
                                                              "gespeichert werden:")) +
                                  QLatin1Char('\n') + m_path + QLatin1Char('\n') + m_error,
                              MessageService::Icon::Critical);
    return false;
}

// Shows the template as it stands in the editors, unsaved edits included, and writes nothing to
// the template file.
void ReportDesigner::showPreview()
{
    Report::Document doc;
    doc.layout = currentTemplate();
    doc.title = QFileInfo(m_path).completeBaseName();
    const Report::Values samples = sampleValues();
    // A page's worth of sample entries.
    const int n = m_kind == Report::Kind::List ? 12 : 4;
    // Every row repeats the same sample values, 12 for a list and 4 for a card, enough to judge
    // spacing between entries.
    for (int i = 0; i < n; ++i)
        doc.rows.append(samples);
    ReportPreview preview(Report::Renderer(doc), doc.title, this);
    preview.exec();
}
