/*
 * Builds and fills a modal window that shows database paths, file sizes and entry counts, and
 * draws one bar chart on each of four module tabs. The constructor creates the widgets and wires
 * the lists; Init stores the archive connection, loads the fields and then blocks until the window
 * closes. Loading ends by choosing a first entry in the lists, and that choice runs the same
 * handlers as a click by the user. A handler turns the entry's code into a statement, reads its
 * rows and redraws the chart. Errors travel back in an ErrPair and are logged, so a failed read
 * leaves the window usable.
 */
#include "db/statistics/frmstatistik.h"

#include "common/directreads.h"
#include "controls/ctlorvane.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/jetfunctions.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

using StatistikCharts::Module;

namespace {

const QString ModuleName = QStringLiteral("frmStatistik");

// VB's "File not found" and "Path not found".
constexpr qint32 ErrFileNotFound = 53;
// loadFields reports this one when a path is empty, and 53 when a path is set but names no
// existing file.
constexpr qint32 ErrPathNotFound = 76;

// Returns the widget it was given, so that creating and naming fit into one expression. The name
// is read as UTF-8 because several object names contain an umlaut.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

QLabel *label(const char *name, const QString &text)
{
    return named(new QLabel(text), name);
}

// A locked text box on the button-face colour; paths left-aligned, sizes
// and counts right-aligned.
QLineEdit *lockedBox(const char *name, Qt::Alignment alignment)
{
    auto *box = named(new QLineEdit, name);
    box->setReadOnly(true);
    box->setAlignment(alignment | Qt::AlignVCenter);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    box->setPalette(p);
    // Keeps the box out of the Tab order, while a mouse click still allows its text to be selected
    // and copied.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

// A frame whose caption is bold while its contents keep the normal font.
QGroupBox *boldFrame(const char *name, const QString &caption)
{
    // Children inherit the frame's font, so the bold set here reaches the contents too until
    // normalFontForChildren resets them.
    auto *frame = named(new QGroupBox(caption), name);
    QFont bold = frame->font();
    bold.setBold(true);
    frame->setFont(bold);
    return frame;
}

// Call this after the frame's layout has been filled: it only reaches the direct children that
// exist at that moment, and a widget added later would show up bold.
void normalFontForChildren(QGroupBox *frame)
{
    QFont normal = frame->font();
    normal.setBold(false);
    for (QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setFont(normal);
}

// Counts 1024 * 1024 bytes as one megabyte and keeps two decimals: 1572864 bytes give 1.50,
// written with the decimal sign of the default locale.
QString megabytes(qint64 bytes)
{
    return QLocale().toString(double(bytes) / 1024.0 / 1024.0, 'f', 2);
}

QString count(qint64 value)
{
    return QLocale().toString(value);
}

// A step of 1, 2 or 5 times a power of ten that divides the value axis
// into at most about five whole-number intervals.
double axisStep(double maximum)
{
    // The lower limit of 1 keeps the step a whole number and the logarithm defined for an empty
    // chart. A maximum of 1234 gives raw 246.8 and magnitude 100; the factors 1 and 2 are too
    // small, so the step becomes 500.
    const double raw = std::max(1.0, maximum / 5.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw)
            return factor * magnitude;
    }
    // raw is smaller than ten times its magnitude, so the loop normally returns; this line only
    // covers floating-point rounding in the logarithm and the power.
    return 10.0 * magnitude;
}

// One row of values: each value its own bar with its label in the legend,
// and the row's label (the chosen entry) under the bars.
void setChartData(QChartView *view, const QString &rowLabel, const QStringList &labels,
                  const QList<qint64> &values)
{
    // The view is reused for each choice, so the old series and axes have to go first; otherwise
    // they would pile up in the same chart.
    QChart *chart = view->chart();
    chart->removeAllSeries();
    const auto axes = chart->axes();
    // removeAxis hands the axis back to the caller, so it must be deleted here. The loop runs over
    // a copy of the list, which removing does not disturb.
    for (QAbstractAxis *axis : axes) {
        chart->removeAxis(axis);
        delete axis;
    }

    auto *series = new QBarSeries;
    series->setBarWidth(0.9);
    qint64 maximum = 0;
    // labels must hold at least as many entries as values, since both are read with the same
    // index.
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The legend shows one entry per bar set, so each value gets a set of its own with a
        // single bar instead of sharing one set.
        auto *set = new QBarSet(labels.at(i));
        *set << qreal(values.at(i));
        series->append(set);
        maximum = std::max(maximum, values.at(i));
    }
    // The series has to be in the chart before an axis can be attached to it, and the same holds
    // for the axes below. The chart takes ownership of them.
    chart->addSeries(series);

    auto *rows = new QBarCategoryAxis;
    rows->append(rowLabel);
    chart->addAxis(rows, Qt::AlignBottom);
    series->attachAxis(rows);

    auto *counts = new QValueAxis;
    const double step = axisStep(double(maximum));
    // Rounds the top up to a full step: a maximum of 37 with step 10 ends the axis at 40. With a
    // maximum of 0 the step itself is the top, so the range never collapses to zero height.
    counts->setRange(0.0, std::max(step, std::ceil(double(maximum) / step) * step));
    // Dynamic ticks are placed from the anchor at multiples of the interval, here 0, step, 2 *
    // step and so on, instead of splitting the range into a fixed number of parts.
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0.0);
    counts->setTickInterval(step);
    counts->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
}

} // namespace

frmStatistik::frmStatistik(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStatistik"));
    setWindowTitle(QStringLiteral("Datenbankstatistik"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Must come before the connections below, because the widget pointers are null until the form
    // is built.
    buildForm();

    // F1 reaches the form whichever control has the focus.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { Form_KeyUp(Qt::Key_F1); });
    connect(cmdSchliessen, &QPushButton::clicked, this, &frmStatistik::cmdSchliessen_Click);
    // Connects a list to its handler. An index of -1 means that nothing is selected, and then
    // there is no entry to draw. Choosing the entry that is already current does not change the
    // index and so does not read again.
    const auto onChoice = [this](QComboBox *list, void (frmStatistik::*handler)()) {
        connect(list, &QComboBox::currentIndexChanged, this, [this, handler](int index) {
            if (index >= 0)
                (this->*handler)();
        });
    };
    onChoice(cboDiagramminhaltAudio, &frmStatistik::cboDiagramminhaltAudio_Click);
    onChoice(cboDiagramminhaltVideo, &frmStatistik::cboDiagramminhaltVideo_Click);
    onChoice(cboDiagramminhaltCover, &frmStatistik::cboDiagramminhaltCover_Click);
    onChoice(cboDiagramminhaltDVDArchiv, &frmStatistik::cboDiagramminhaltDVDArchiv_Click);
}

frmStatistik::~frmStatistik() = default;

void frmStatistik::buildForm()
{
    // The outer layout has no margins, so the header reaches the window's edges; the body below it
    // brings its own margin of 8 pixels.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_ctlOrvane = named(new ctlOrvane, "ctlOrvane");
    m_ctlOrvane->setFormTitle(QStringLiteral("Datenbankstatistik"));
    m_ctlOrvane->setFormLogo32Px(QPixmap(QStringLiteral(":/shared/statistics.png")));
    m_ctlOrvane->setFormDescription(
        QStringLiteral("Auswerten der einzelnen Module nach diversen Kriterien, um diese als "
                       "Diagramm darzustellen."));
    layout->addWidget(m_ctlOrvane);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(8);
    regMain = named(new QTabWidget, "regMain");
    // The order of the tabs is also the index into the anchors of helpTopic, so a tab that is
    // moved or inserted needs the same change there.
    regMain->addTab(buildAllgemein(), QStringLiteral(" Allgemein"));
    regMain->addTab(buildChartTab(Module::Audio), QStringLiteral(" Audio"));
    regMain->addTab(buildChartTab(Module::Video), QStringLiteral(" Video"));
    regMain->addTab(buildChartTab(Module::Cover), QStringLiteral(" Cover"));
    regMain->addTab(buildChartTab(Module::DVDArchiv), QStringLiteral(" DVD-Archiv"));
    regMain->setMinimumSize(680, 440);
    body->addWidget(regMain);

    cmdSchliessen = named(new QPushButton(QStringLiteral("&Schließen")), "cmdSchliessen");
    cmdSchliessen->setMinimumWidth(100);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSchliessen);
    body->addLayout(buttons);
    layout->addLayout(body);

    // Runs the layout once so that the size hint reflects the finished contents, then fixes the
    // window to it. Widgets added after this point would not enlarge the window.
    layout->activate();
    setFixedSize(sizeHint());
}

QWidget *frmStatistik::buildAllgemein()
{
    // Only builds the page; the boxes stay empty until loadFields writes to them.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;
    const auto heading = [](const char *name, const QString &text) {
        QLabel *l = label(name, text);
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        return l;
    };

    fraAllgemeines = boldFrame("fraAllgemeines", QStringLiteral("Allgemeines:"));
    auto *grid = new QGridLayout(fraAllgemeines);
    grid->setColumnStretch(1, 1);
    grid->addWidget(heading("lblPfade", QStringLiteral("Datenbankpfade:")), 0, 0, 1, 4);
    txtTavlinDBPath = lockedBox("txtTavlinDBPath", left);
    txtUserDBPath = lockedBox("txtUserDBPath", left);
    txtDVDArchivPath = lockedBox("txtDVDArchivPath", left);
    grid->addWidget(label("lblTavlinPfad", QStringLiteral("Tavlin - Datenbank:")), 1, 0);
    grid->addWidget(txtTavlinDBPath, 1, 1, 1, 3);
    grid->addWidget(label("lblUserPfad", QStringLiteral("Benutzerdatenbank:")), 2, 0);
    grid->addWidget(txtUserDBPath, 2, 1, 1, 3);
    grid->addWidget(label("lblDVDArchivPath", QStringLiteral("DVD-Archiv - Datenbank:")), 3, 0);
    grid->addWidget(txtDVDArchivPath, 3, 1, 1, 3);
    grid->setRowMinimumHeight(4, 8);
    grid->addWidget(heading("lblGrössen", QStringLiteral("Datenbankgrössen:")), 5, 0, 1, 4);
    txtTavlinGrösse = lockedBox("txtTavlinGrösse", right);
    txtUserGrösse = lockedBox("txtUserGrösse", right);
    txtDVDArchivGrösse = lockedBox("txtDVDArchivGrösse", right);
    // One row per database file: caption, box and unit. The texts are plain char literals with
    // umlauts, hence the conversion from UTF-8 in the loop.
    const struct
    {
        const char *label, *text, *unit;
        QLineEdit *box;
    } sizes[] = {
        {"lblTavlinGrösse", "Tavlin - DB Grösse:", "lblTavlinGrösseEinheit", txtTavlinGrösse},
        {"lblUserGrösse", "Benutzer - DB Grösse:", "lblUserGrösseEinheit", txtUserGrösse},
        {"lblDVDArchivGrösse", "DVD-Archiv - DB Grösse:", "lblDVDArchivGrösseEinheit",
         txtDVDArchivGrösse},
    };
    // Rows 0 to 3 hold the paths, row 4 is a gap and row 5 the heading, so the sizes start at row
    // 6.
    int row = 6;
    for (const auto &s : sizes) {
        grid->addWidget(label(s.label, QString::fromUtf8(s.text)), row, 0);
        s.box->setFixedWidth(120);
        auto *withUnit = new QHBoxLayout;
        withUnit->addWidget(s.box);
        withUnit->addWidget(label(s.unit, QStringLiteral("MB")));
        withUnit->addStretch(1);
        grid->addLayout(withUnit, row, 1, 1, 3);
        ++row;
    }
    // Has to follow the loops that fill the grid, because only then do the labels and boxes belong
    // to the frame.
    normalFontForChildren(fraAllgemeines);
    layout->addWidget(fraAllgemeines);

    fraDetails = boldFrame("fraDetails", QStringLiteral("Details:"));
    auto *details = new QGridLayout(fraDetails);
    details->setColumnStretch(2, 1);
    details->addWidget(heading("lblAnzahl", QStringLiteral("Anzahl der Einträge:")), 0, 0, 1, 3);
    txtAudioAnzahl = lockedBox("txtAudioAnzahl", right);
    txtVideoAnzahl = lockedBox("txtVideoAnzahl", right);
    txtCoverAnzahl = lockedBox("txtCoverAnzahl", right);
    txtDVDArchivAnzahl = lockedBox("txtDVDArchivAnzahl", right);
    const struct
    {
        const char *label, *text;
        QLineEdit *box;
    } counts[] = {
        {"lblAudioAnzahl", "Audio:", txtAudioAnzahl},
        {"lblVideoAnzahl", "Video:", txtVideoAnzahl},
        {"lblCoverAnzahl", "Cover:", txtCoverAnzahl},
        {"lblDVDArchivAnzahl", "DVD-Archiv:", txtDVDArchivAnzahl},
    };
    row = 1;
    for (const auto &c : counts) {
        details->addWidget(label(c.label, QString::fromUtf8(c.text)), row, 0);
        c.box->setFixedWidth(180);
        details->addWidget(c.box, row, 1);
        ++row;
    }
    normalFontForChildren(fraDetails);
    layout->addWidget(fraDetails);
    layout->addStretch(1);
    return page;
}

QWidget *frmStatistik::buildChartTab(Module module)
{
    static const struct
    {
        Module module;
        const char *frame, *list, *chart;
    } names[] = {
        {Module::Audio, "fraDiagramminhaltAudio", "cboDiagramminhaltAudio", "chtAudio"},
        {Module::Video, "fraDiagramminhaltVideo", "cboDiagramminhaltVideo", "chtVideo"},
        {Module::Cover, "fraDiagramminhaltCover", "cboDiagramminhaltCover", "chtCover"},
        {Module::DVDArchiv, "fraDiagramminhaltDVDArchiv", "cboDiagramminhaltDVDArchiv",
         "chtDVDArchiv"},
    };
    // The result is used without a check against the end of the table, so each module passed in
    // needs a row above. The four that buildForm passes have one.
    const auto &n = *std::find_if(std::begin(names), std::end(names),
                                  [module](const auto &e) { return e.module == module; });

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *frame = named(new QGroupBox(QStringLiteral("Auswahl des Diagramminhaltes:")), n.frame);
    auto *frameLayout = new QHBoxLayout(frame);
    auto *list = named(new QComboBox, n.list);
    list->setEditable(false);
    list->setToolTip(QStringLiteral("Wählen Sie hier den Inhalt des Diagrammes aus"));
    list->setMinimumWidth(320);
    frameLayout->addWidget(list);
    frameLayout->addStretch(1);
    layout->addWidget(frame);

    auto *chart = named(new QChartView(new QChart), n.chart);
    chart->setRenderHint(QPainter::Antialiasing);
    chart->chart()->setAnimationOptions(QChart::NoAnimation);
    chart->chart()->legend()->setAlignment(Qt::AlignRight);
    layout->addWidget(chart, 1);

    // Stores the new widgets in the module's own members, which the handlers, fillLists and
    // loadFields use later.
    switch (module) {
    case Module::Audio:
        cboDiagramminhaltAudio = list;
        chtAudio = chart;
        break;
    case Module::Video:
        cboDiagramminhaltVideo = list;
        chtVideo = chart;
        break;
    case Module::Cover:
        cboDiagramminhaltCover = list;
        chtCover = chart;
        break;
    case Module::DVDArchiv: {
        cboDiagramminhaltDVDArchiv = list;
        chtDVDArchiv = chart;
        // Takes the place of the chart when the archive is switched off. It starts hidden, and a
        // hidden widget takes no room in the layout; loadFields swaps the two.
        lblDVDArchivDeaktiviert =
            label("lblDVDArchivDeaktiviert",
                  QStringLiteral("DVD-Archiv wurde deaktiviert. Aktivierung in Einstellungen "
                                 "möglich."));
        lblDVDArchivDeaktiviert->setAlignment(Qt::AlignCenter);
        lblDVDArchivDeaktiviert->setWordWrap(true);
        lblDVDArchivDeaktiviert->setFrameShape(QFrame::Box);
        QFont bold = lblDVDArchivDeaktiviert->font();
        bold.setBold(true);
        lblDVDArchivDeaktiviert->setFont(bold);
        lblDVDArchivDeaktiviert->setBackgroundRole(QPalette::Window);
        lblDVDArchivDeaktiviert->setAutoFillBackground(true);
        lblDVDArchivDeaktiviert->hide();
        layout->addWidget(lblDVDArchivDeaktiviert, 1);
        break;
    }
    }
    return page;
}

void frmStatistik::Init(const QString &conDVDArchiv)
{
    // Must be stored before Form_Load, which already reads the archive's count and draws its first
    // chart through this connection.
    m_conDVDArchiv = conDVDArchiv;
    Form_Load();
    // Centres the window on the screen its parent is on, or on the primary screen without a
    // parent. The size is already final here because buildForm fixed it.
    const QScreen *screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

// Busy states are not counted: a single call with false removes the widget's own cursor, however
// often it was set, and the inherited one applies again.
void frmStatistik::setBusy(QWidget *widget, bool busy)
{
    if (busy)
        widget->setCursor(Qt::WaitCursor);
    else
        widget->unsetCursor();
}

void frmStatistik::Form_Load()
{
    modTessaly::LoadForm(this);
    setBusy(this, true);
    // Handles pending events now, so that the wait cursor can appear before the reads below occupy
    // the thread.
    Services::events().processEvents();

    ErrPair err;
    if (!loadFields(err)) {
        // The loading stops here; the window still opens with what it has.
        Krondel::logError(err.lngErrNo,
                          Krondel::errorText(err.strErrDescr, ModuleName, QStringLiteral("Sub"),
                                             QStringLiteral("Form_Load")));
    }
    // Reached after success and failure alike, so the wait cursor does not outlast the loading.
    setBusy(this, false);
    Services::events().processEvents();
}

bool frmStatistik::loadFields(ErrPair &err)
{
    // Without a user object the archive counts as inactive and its path stays empty.
    const User *user = g_objUser.get();
    const bool archivActive = user && user->DVDArchivIsActive();
    const bool managesMyDVDs = user && user->DVDArchivManagesDVDModule() == 1;

    const QString userDBPath = QDir(g_strDBFolder).filePath(QStringLiteral("UserSettings.db"));
    const QString archivPath = user ? user->DVDArchivDBPath() : QString();
    const std::pair<QLineEdit *, QString> paths[] = {{txtTavlinDBPath, g_strMainDBPath},
                                                     {txtUserDBPath, userDBPath},
                                                     {txtDVDArchivPath, archivPath}};
    for (const auto &[box, path] : paths) {
        box->setText(QDir::toNativeSeparators(path));
        box->setToolTip(box->text());
        // setText leaves the cursor at the end; moving it to the start makes a long path show its
        // beginning.
        box->setCursorPosition(0);
    }

    for (const auto &[box, path] :
         {std::pair{txtTavlinGrösse, g_strMainDBPath}, std::pair{txtUserGrösse, userDBPath}}) {
        const QFileInfo file(path);
        // The main and the user database are required. If one is missing, loading ends here, and
        // the counts, the lists and the charts stay empty.
        if (!file.isFile()) {
            err.lngErrNo = path.isEmpty() ? ErrPathNotFound : ErrFileNotFound;
            err.strErrDescr = QStringLiteral("File not found: ") + path;
            return false;
        }
        box->setText(megabytes(file.size()));
    }
    // The archive file is optional: if it is missing, its size box stays empty and loading goes
    // on.
    if (const QFileInfo archiv(archivPath); !archivPath.isEmpty() && archiv.isFile())
        txtDVDArchivGrösse->setText(megabytes(archiv.size()));

    const std::pair<QLineEdit *, QString> counts[] = {
        {txtAudioAnzahl, QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM tblAudioMain")},
        {txtVideoAnzahl, QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM tblVideoMain")},
        {txtCoverAnzahl, QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM tblCover")}};
    for (const auto &[box, statement] : counts) {
        // Only the total is shown, so the filtered count is not asked for.
        qint32 total = 0;
        qint32 current = 0;
        // A failed count also ends the loading, so the boxes after it and the lists are not
        // filled.
        if (!GetEntryCounts(total, current, statement, QStringLiteral("0"), false, err))
            return false;
        box->setText(count(total));
    }

    // With 120 discs in the archive and 35 entries in the main database's own table the box reads
    // "120 (35)"; the part in brackets appears only if the user's settings have the archive manage
    // the DVD module.
    if (archivActive) {
        QString text = count(GetDVDArchivCounts());
        if (managesMyDVDs) {
            const QString myDVDs = GetDBValueDirect(
                QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM tblDVDArchivMain"),
                QStringLiteral("0"), DB_MAIN);
            text += QStringLiteral(" (") + count(myDVDs.toLongLong()) + QLatin1Char(')');
        }
        txtDVDArchivAnzahl->setText(text);
    } else {
        chtDVDArchiv->hide();
        cboDiagramminhaltDVDArchiv->setEnabled(false);
        lblDVDArchivDeaktiviert->show();
        txtDVDArchivAnzahl->clear();
    }

    // Comes last because filling the lists also draws the charts, the slowest part to depend on
    // everything before it.
    fillLists();
    return true;
}

void frmStatistik::fillLists()
{
    const User *user = g_objUser.get();
    const bool archivActive = user && user->DVDArchivIsActive();
    const bool managesMyDVDs = user && user->DVDArchivManagesDVDModule() == 1;

    const std::pair<Module, QComboBox *> lists[] = {
        {Module::Audio, cboDiagramminhaltAudio},
        {Module::Video, cboDiagramminhaltVideo},
        {Module::Cover, cboDiagramminhaltCover},
        {Module::DVDArchiv, cboDiagramminhaltDVDArchiv}};
    for (const auto &[module, list] : lists) {
        // Adding the first item to an empty combo box selects it, which would run the handler and
        // read a chart in the middle of filling. The blocker ends with each pass of the loop.
        const QSignalBlocker quiet(list);
        list->clear();
        // The code is kept as the item's data, where diagramminhaltClick picks it up, so the
        // handlers do not depend on the displayed text or the position.
        for (const StatistikCharts::ChartEntry &entry :
             StatistikCharts::chartEntries(module, managesMyDVDs))
            list->addItem(GetString(entry.textNo, entry.german), entry.code);
        // Clears the selection so that the choice below is a real change of index. Without it,
        // choosing the entry at index 0 would emit no signal and leave its chart empty.
        list->setCurrentIndex(-1);
    }

    // Choosing the first content runs the list's handler, so each chart is
    // filled while the window loads.
    const auto choose = [](QComboBox *list, int textNo, const QString &german) {
        // Looks the entry up by the same text function that filled the list, so number and German
        // text must match an entry of chartEntries. If none matches, findText returns -1, the
        // selection stays empty and no chart is drawn.
        list->setCurrentIndex(list->findText(GetString(textNo, german)));
    };
    choose(cboDiagramminhaltAudio, 546, QStringLiteral("Genres der Songs"));
    choose(cboDiagramminhaltVideo, 553, QStringLiteral("Genres der Filme"));
    choose(cboDiagramminhaltCover, 563, QStringLiteral("Kategorien der Cover"));
    // An inactive archive keeps its list without a selection, so nothing is read from it.
    if (archivActive)
        choose(cboDiagramminhaltDVDArchiv, 566, QStringLiteral("Genres der DVDs"));
}

// The four handlers differ only in the module, the widgets and the procedure name they pass on;
// the name ends up in the error log.
void frmStatistik::cboDiagramminhaltAudio_Click()
{
    diagramminhaltClick(Module::Audio, cboDiagramminhaltAudio, chtAudio,
                        QStringLiteral("cboDiagramminhaltAudio_Click"));
}

void frmStatistik::cboDiagramminhaltVideo_Click()
{
    diagramminhaltClick(Module::Video, cboDiagramminhaltVideo, chtVideo,
                        QStringLiteral("cboDiagramminhaltVideo_Click"));
}

void frmStatistik::cboDiagramminhaltCover_Click()
{
    diagramminhaltClick(Module::Cover, cboDiagramminhaltCover, chtCover,
                        QStringLiteral("cboDiagramminhaltCover_Click"));
}

void frmStatistik::cboDiagramminhaltDVDArchiv_Click()
{
    diagramminhaltClick(Module::DVDArchiv, cboDiagramminhaltDVDArchiv, chtDVDArchiv,
                        QStringLiteral("cboDiagramminhaltDVDArchiv_Click"));
}

void frmStatistik::diagramminhaltClick(Module module, QComboBox *list, QChartView *chart,
                                       const QString &procedure)
{
    // Ends in one of three ways: an unknown code, an archive statement without a connection, or a
    // read. If it fails, the error is only logged and the chart keeps its previous contents.
    ErrPair err;
    StatistikCharts::ChartStatement statement;
    bool ok = StatistikCharts::chartStatement(module, list->currentData().toInt(), statement);
    if (!ok) {
        err.lngErrNo = 5;
        err.strErrDescr = QStringLiteral("Invalid procedure call or argument");
    } else if (statement.onArchiv && m_conDVDArchiv.isEmpty()) {
        // Without the archive's connection its charts have nothing to read;
        // the main catalogue's My DVDs must not stand in for the archive.
        ok = false;
        err.lngErrNo = DbError::ClosedObject;
        err.strErrDescr = QStringLiteral("Operation is not allowed when the object is closed.");
    } else {
        // The statement, not the tab, decides which database is read: an empty connection name
        // stands for the main database.
        ok = GetAndSetChartData(statement, list->currentText(), chart, err,
                                statement.onArchiv ? m_conDVDArchiv : QString());
    }
    if (!ok) {
        Krondel::logError(err.lngErrNo, Krondel::errorText(err.strErrDescr, ModuleName,
                                                           QStringLiteral("Sub"), procedure));
    }
}

bool frmStatistik::GetAndSetChartData(const StatistikCharts::ChartStatement &statement,
                                      const QString &strChartTitle, QChartView *objChart,
                                      ErrPair &err, const QString &conDB)
{
    setBusy(this, true);
    setBusy(objChart, true);
    Services::events().processEvents();
    // Restores the cursors on both ways out, after a failed read as well as after drawing.
    const auto restore = qScopeGuard([&] {
        setBusy(this, false);
        setBusy(objChart, false);
        Services::events().processEvents();
    });

    // Stays an invalid connection if conDB names none that is registered. The false below keeps Qt
    // from opening a closed connection on its own.
    QSqlDatabase db;
    if (conDB.isEmpty())
        db = connectionFor(DB_MAIN);
    else if (QSqlDatabase::contains(conDB))
        db = QSqlDatabase::database(conDB, false);

    QList<StatistikCharts::ChartRow> rows;
    if (!StatistikCharts::readChartRows(db, statement, rows, err, ModuleName,
                                        QStringLiteral("GetAndSetChartData"))) {
        // err stays filled for the caller, which logs it together with the name of the list's
        // handler.
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }

    QStringList labels;
    QList<qint64> values;
    // An empty result still draws one bar with a notice as its legend text; the 100 only gives
    // that bar a height and is no count.
    if (rows.isEmpty()) {
        labels << GetString(572, QStringLiteral("Keine Daten vorhanden"));
        values << 100;
    }
    // The archive's numeric age ratings are shown as "FSK-12"; the video
    // tab's ratings are names of their own.
    const bool ratingChart = statement.sql.contains(QLatin1String("FSK")) &&
                             (objChart == chtDVDArchiv || !conDB.isEmpty());
    // In a rating chart the value 16 found 12 times becomes "FSK-16 (12)"; a text value such as
    // "Drama" found 8 times becomes "Drama (8)". The count goes into the label because the legend
    // shows nothing but the label.
    for (const StatistikCharts::ChartRow &row : rows) {
        const QString value = row.data.toString();
        const QString prefix =
            ratingChart && Jet::isNumericText(value) ? QStringLiteral("FSK-") : QString();
        labels << prefix + value + QStringLiteral(" (") + QString::number(row.counter) +
                      QLatin1Char(')');
        values << row.counter;
    }
    setChartData(objChart, strChartTitle, labels, values);
    return true;
}

// Returns 0 when the count cannot be read and logs the reason, so the caller cannot tell a failure
// from an empty archive but can go on loading.
qint64 frmStatistik::GetDVDArchivCounts()
{
    QSqlDatabase db;
    // An unknown connection name leaves db invalid, and the reader is called with it all the same.
    if (QSqlDatabase::contains(m_conDVDArchiv))
        db = QSqlDatabase::database(m_conDVDArchiv, false);
    qint64 discs = 0;
    ErrPair err;
    if (!StatistikCharts::readArchivCount(db, discs, err, ModuleName,
                                          QStringLiteral("GetDVDArchivCounts"))) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return 0;
    }
    return discs;
}

void frmStatistik::cmdSchliessen_Click()
{
    // Ends the exec() loop in Init, which then returns to its caller.
    accept();
}

QString frmStatistik::helpTopic(int tab)
{
    // Listed in the order in which buildForm adds the tabs.
    static const char *const anchors[] = {"Allgemein", "Audio", "Video", "Cover", "DVDArchiv"};
    // currentIndex() is -1 for a tab widget without tabs; such an index gives an empty topic
    // instead of reading outside the array.
    if (tab < 0 || tab >= int(std::size(anchors)))
        return QString();
    return QStringLiteral("Statistik.html#") + QLatin1String(anchors[tab]);
}

void frmStatistik::Form_KeyUp(int keyCode)
{
    // Only F1 has a meaning here. The shortcut in the constructor passes it in, and the help opens
    // at the section of the tab currently shown.
    if (keyCode != Qt::Key_F1)
        return;
    AppHelp::openPage(helpTopic(regMain->currentIndex()), ModuleName, QStringLiteral("Form_KeyUp"),
                      this);
}
