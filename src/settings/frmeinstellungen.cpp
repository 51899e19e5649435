/*
 * Builds the settings dialog in code, fills its six pages from the global user object and writes
 * them back on OK or Übernehmen. The constructor creates the controls, connects them and then
 * loads, in that order, because loading relies on the connections that keep paired controls equal.
 * While values are loaded a flag keeps handlers meant for the user's own clicks quiet. Saving
 * checks the modules first, then hands the values to the user object and has it save itself.
 * Sub-dialogs and the file chooser are plugged in from outside through static setters and are
 * shared by all instances of the dialog.
 */
#include "settings/frmeinstellungen.h"

#include "common/boundedtext.h"
#include "common/fixedlists.h"
#include "common/general.h"
#include "controls/ctl_esmolt.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "errlog/krondel.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

const QString ModuleName = QStringLiteral("frmEinstellungen");
// Numbers that go to the log together with the texts used below: 6 with "Overflow", 13 with "Type
// mismatch", 91 when the user object is missing, 76 for a missing template folder and 381 when no
// start module is selected.
constexpr qint32 ErrOverflow = 6;
constexpr qint32 ErrTypeMismatch = 13;
constexpr qint32 ErrObjectNotSet = 91;
constexpr qint32 ErrPathNotFound = 76;
constexpr qint32 ErrInvalidIndex = 381;

// The object lives inside the function and so is created at the first call. setSubDialogs() can
// therefore run at any time, without depending on the order in which globals of different files
// are set up. Until then the functions in it are empty.
frmEinstellungen::SubDialogs &subDialogs()
{
    static frmEinstellungen::SubDialogs dialogs;
    return dialogs;
}

// Empty until setFileChooser() fills it; SelectPlayerPath() tests for that and opens a QFileDialog
// instead.
frmEinstellungen::FileChooser &fileChooser()
{
    static frmEinstellungen::FileChooser chooser;
    return chooser;
}

void logSub(qint32 number, const QString &description, const QString &procedure)
{
    Krondel::logError(number, description, ModuleName, QStringLiteral("Sub"), procedure);
}

// The design sizes in the code below are twips and pass through here on their way to a widget or
// layout. A bare number given to Qt would be taken as pixels.
int px(int twips)
{
    return Twips::toPixels(twips);
}

// Returns the widget in its own type, so that creating, naming and assigning fit in one
// expression. The name is read as UTF-8 because several contain umlauts, such as
// "chkAllgemeinLöschen".
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// Like the other small makers here, it returns a widget without a parent. The widget gets its
// owner when the layout it is put into is set on a widget; one that is never placed would belong
// to nobody.
QCheckBox *checkBox(const char *name, const QString &caption)
{
    return named(new QCheckBox(caption), name);
}

QLabel *label(const char *name, const QString &caption)
{
    return named(new QLabel(caption), name);
}

QPushButton *button(const char *name, const QString &caption, int widthTwips)
{
    auto *b = named(new QPushButton(caption), name);
    // A minimum, so a longer caption can still widen the button. The "..." buttons are given a
    // fixed width afterwards by the pages that use them.
    b->setMinimumWidth(px(widthTwips));
    return b;
}

// Drop-down lists of the dialog take no typed text.
QComboBox *listBox(const char *name, int widthTwips)
{
    auto *c = named(new QComboBox, name);
    c->setEditable(false);
    c->setMinimumWidth(px(widthTwips));
    // The lists are created empty and filled when the settings are loaded, so their width has to
    // follow the entries.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

// With a width of 0 the box is left to the layout and can grow, as the path boxes do. The limits
// for the number of AutoFilters and the nickname pass a width and stay fixed.
QLineEdit *textBox(const char *name, int maxLength, int widthTwips = 0)
{
    auto *t = named(new QLineEdit, name);
    BoundedText::limit(t, maxLength);
    if (widthTwips > 0)
        t->setFixedWidth(px(widthTwips));
    return t;
}

QFrame *separator(const char *name)
{
    auto *line = named(new QFrame, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A container without behaviour around command buttons; the localisation
// leaves it out of the keys.
QWidget *styler(const char *name, QWidget *content)
{
    auto *box = named(new QWidget, name);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return box;
}

// The trailing stretch keeps the widgets together at the left. Without it they share the full
// width, which the row with the archive's path uses to give its text box the room.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets, bool stretch = true)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    if (stretch)
        layout->addStretch(1);
    return layout;
}

// One group of a page: the header, and below its description, indented past
// the header's icon, the group's controls. Both share one cell, so the
// controls may use the header's lower part beside its icon.
QWidget *group(const char *headerName, const QString &title, const QString &description, int lines,
               QLayout *controls)
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);

    auto *header = named(new ctl_Esmolt, headerName);
    header->setSettingTitle(title);
    header->setSettingDescription(description);
    header->setSettingDescriptionLines(lines);
    grid->addWidget(header, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    // The top margin clears the header's title and its description lines: one line gives 225 + 195
    // + 60 = 480 twips, two lines give 675. fitGroupDescriptions() replaces this margin when the
    // text turns out longer.
    bodyLayout->setContentsMargins(px(1125), px(225 + lines * 195 + 60), 0, px(60));
    bodyLayout->setSpacing(px(45));
    bodyLayout->addLayout(controls);
    // The body goes in after the header and into the same cell. fitGroupDescriptions() fetches it
    // as item 1 of this grid, so the order of the two addWidget() calls must stay.
    grid->addWidget(body, 0, 0);
    return box;
}

// A description that needs more lines than designed (a longer translation, a
// wider font) gets them, and the controls of its group move down below it,
// so no description is cut.
void fitGroupDescriptions(QWidget *form)
{
    for (ctl_Esmolt *header : form->findChildren<ctl_Esmolt *>()) {
        auto *description = header->findChild<QLabel *>(QStringLiteral("lblSettingDescription"));
        auto *grid = header->parentWidget()
                         ? qobject_cast<QGridLayout *>(header->parentWidget()->layout())
                         : nullptr;
        // Leaves out headers that do not sit in a grid of group() with a body beside them, and
        // descriptions without a height, which have nothing to be measured against.
        if (!description || description->height() == 0 || !grid || grid->count() < 2)
            continue;
        // The height the wrapped text takes at the label's present width. It depends on text and
        // font, so both must be final before this function runs.
        const int needed = description->heightForWidth(description->width());
        if (needed <= description->height())
            continue;
        const int lineTwips = 195;
        // Rounds up to whole lines of 195 twips: 390 gives (390 + 194) / 195 = 2, and 400 gives
        // 594 / 195 = 3.
        const int lines = (Twips::fromPixels(needed) + lineTwips - 1) / lineTwips;
        header->setSettingDescriptionLines(lines);
        // The new line count may already have made the label high enough. qMax() keeps that height
        // and steps in only when it still falls short of the measured one.
        description->resize(description->width(), qMax(description->height(), needed));
        header->setFixedHeight(
            qMax(header->sizeHint().height(), description->geometry().bottom() + 1 + px(60)));
        QWidget *body = grid->itemAt(1)->widget();
        QMargins margins = body->layout()->contentsMargins();
        // Header and body start at the top of the same cell, so the lower edge of the description
        // serves as the body's margin too. bottom() is the last pixel row inside the label, hence
        // the + 1; the controls then follow 60 twips below.
        margins.setTop(description->geometry().bottom() + 1 + px(60));
        body->layout()->setContentsMargins(margins);
    }
}

// A widget or a layout, stacked by column().
struct Part
{
    // The constructors are left implicit so that a braced list for column() can mix widgets and
    // layouts. Just one of the two pointers is set, and column() decides by the widget pointer.
    Part(QWidget *w) : widget(w) {}
    Part(QLayout *l) : layout(l) {}
    QWidget *widget = nullptr;
    QLayout *layout = nullptr;
};

QVBoxLayout *column(std::initializer_list<Part> parts)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(45));
    // The parts are stacked from top to bottom in the order of the list.
    for (const Part &part : parts) {
        if (part.widget)
            layout->addWidget(part.widget);
        else
            layout->addLayout(part.layout);
    }
    return layout;
}

// group() expects a layout for its controls, so a lone control is wrapped in one here.
QVBoxLayout *single(QWidget *widget)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    return layout;
}

// For pages short enough to do without scrolling. The stretch at the end takes the spare height,
// so the groups stay together at the top instead of spreading over the page.
QWidget *plainPage(std::initializer_list<QWidget *> groups)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(px(225) - px(90), px(120), px(90), 0);
    layout->setSpacing(px(60));
    for (QWidget *g : groups)
        layout->addWidget(g);
    layout->addStretch(1);
    return page;
}

// A page whose groups scroll inside a frame: the outer frame clips, the
// inner frame holds the groups, the bar moves the inner frame.
QWidget *scrollPage(const char *outerName, const char *innerName, const char *barName,
                    std::initializer_list<QWidget *> groups)
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(px(45), px(120), 0, 0);

    auto *outer = named(new QScrollArea, outerName);
    outer->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the width of the frame. As the horizontal bar is switched off,
    // content wider than the frame could not be reached, so Form_Load() gives each such page a
    // minimum width.
    outer->setWidgetResizable(true);
    outer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is shown even when the page fits, so its width is a fixed part of the page and can
    // be counted in by Form_Load().
    outer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->verticalScrollBar()->setObjectName(QString::fromUtf8(barName));

    auto *inner = named(new QWidget, innerName);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(px(90), 0, 0, 0);
    layout->setSpacing(px(60));
    for (QWidget *g : groups)
        layout->addWidget(g);
    layout->addStretch(1);
    outer->setWidget(inner);
    pageLayout->addWidget(outer);
    return page;
}

// Selects the entry whose text equals text (letter case ignored); false
// when no entry does, and the list stays as it was.
const QString StandardTemplate = QStringLiteral("Standard");

bool selectText(QComboBox *list, const QString &text)
{
    // Compares the whole text, not a part of it, and takes the first of several equal entries.
    // Callers must therefore build the text exactly as the list was filled, apart from letter
    // case.
    const int index = list->findText(text, Qt::MatchFixedString);
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// A whole number of at most 16 bits from the text of a number box, by the
// user's number format; false with the classic conversion error otherwise.
bool toInteger16(const QString &text, qint16 &value, qint32 &errNo, QString &errText)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The user's number format comes first, the plain one with a decimal point second. With a
    // German locale "1.000" is therefore 1000 and "1,5" is 1.5; the second try is reached only for
    // texts the first cannot read.
    double number = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        number = QLocale::c().toDouble(trimmed, &ok);
    // The conversion accepts words such as "inf" and "nan" as numbers. They have no whole value,
    // so they are treated like text that is no number.
    if (!ok || !std::isfinite(number)) {
        errNo = ErrTypeMismatch;
        errText = QStringLiteral("Type mismatch");
        return false;
    }
    // Halves go to the even neighbour in the default rounding mode: 2.5 becomes 2 and 3.5 becomes
    // 4. The range is tested on the rounded value, so 32767.4 passes and 32767.5 overflows, and it
    // is tested before the cast, which is undefined for a double outside the range.
    const double whole = std::nearbyint(number);
    if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max()) {
        errNo = ErrOverflow;
        errText = QStringLiteral("Overflow");
        return false;
    }
    value = qint16(whole);
    return true;
}

} // namespace

// Has to run before a dialog is created: connectActions() looks once at whether the player dialogs
// are there and enables their buttons accordingly. The number-block dialog is looked up again each
// time its rule runs.
void frmEinstellungen::setSubDialogs(const SubDialogs &dialogs)
{
    subDialogs() = dialogs;
}

// An empty function brings back the built-in file dialog.
void frmEinstellungen::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

// The page is the tab's index, so this array has to keep the order in which buildForm() adds the
// tabs. Page 4 gives "Einstellungen.html#DVDArchiv"; an index outside the array, such as -1 for no
// tab, gives an empty text.
QString frmEinstellungen::helpTopic(int page)
{
    static const char *const topics[] = {"Allgemein", "Audio",     "Video",
                                         "Cover",     "DVDArchiv", "Persoenlich"};
    if (page < 0 || page >= int(std::size(topics)))
        return QString();
    return QStringLiteral("Einstellungen.html#") + QLatin1String(topics[page]);
}

frmEinstellungen::frmEinstellungen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEinstellungen"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    // Naming the flags replaces the default set, which leaves the title bar with its close button.
    // The size itself is fixed later in Form_Load().
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildForm();
    connectActions();
    Form_Load();
}

frmEinstellungen::~frmEinstellungen() = default;

void frmEinstellungen::buildForm()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, px(90), px(120));
    layout->setSpacing(0);

    auto *header = new ctlOrvane;
    header->setFormTitle(QStringLiteral("Einstellungen"));
    header->setFormLogo32Px(QPixmap(QStringLiteral(":/shared/settings.png")));
    header->setFormDescription(
        QStringLiteral("Um Tavlin optimal an Ihre Bedürfnisse anzupassen, können Sie nachfolgende "
                       "Einstellungen für die einzelnen Module vornehmen."));
    layout->addWidget(header);
    layout->addSpacing(px(120));

    TabMain = named(new QTabWidget, "TabMain");
    // The order of the tabs is relied on elsewhere: helpTopic() maps the index to a help page, and
    // SaveSettings() goes to index 0 to show the start module.
    TabMain->addTab(buildAllgemein(), QStringLiteral(" Allgemein"));
    TabMain->addTab(buildAudio(), QStringLiteral(" Audio"));
    TabMain->addTab(buildVideo(), QStringLiteral(" Video"));
    TabMain->addTab(buildCover(), QStringLiteral(" Cover"));
    TabMain->addTab(buildDVDArchiv(), QStringLiteral(" DVD-Archiv"));
    TabMain->addTab(buildPersönlich(), QStringLiteral(" Persönlich"));
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(px(90), 0, 0, 0);
    tabRow->addWidget(TabMain);
    layout->addLayout(tabRow);
    layout->addSpacing(px(100));

    cmdOK = button("cmdOK", QStringLiteral("&OK"), 1185);
    cmdAbbrechen = button("cmdAbbrechen", QStringLiteral("&Abbrechen"), 1185);
    cmdÜbernehmen = button("cmdÜbernehmen", QStringLiteral("&Übernehmen"), 1185);
    // No default and no cancel button: Enter presses only the focused
    // button, Escape none.
    for (QPushButton *b : {cmdOK, cmdAbbrechen, cmdÜbernehmen}) {
        b->setDefault(false);
        // autoDefault is what makes a focused push button click itself on Enter. Without it the
        // key would move on to the form, where keyPressEvent() swallows it.
        b->setAutoDefault(true);
    }
    auto *buttons = new QHBoxLayout;
    // The form's own layout has no spacing; the buttons keep the style's.
    buttons->setSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this));
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdÜbernehmen);
    layout->addLayout(buttons);
}

QWidget *frmEinstellungen::buildAllgemein()
{
    // The three lists on this page stay empty here. LoadSettings() fills them through
    // GetStartModules() and GetCDDrives() before it selects the stored entries.
    cboAllgemeinStartmodul = listBox("cboAllgemeinStartmodul", 1905);
    chkAllgemeinVerleih = checkBox(
        "chkAllgemeinVerleih", QStringLiteral("Beim Start von Tavlin Verleiherinnerung anzeigen"));
    chkAllgemeinUpdates = checkBox("chkAllgemeinUpdates",
                                   QStringLiteral("Automatisch nach Updates für Tavlin suchen"));
    cboAllgemeinCDDVDCDROM = listBox("cboAllgemeinCDDVDCDROM", 1905);
    cboAllgemeinCDDVDCDROM->setToolTip(QStringLiteral("Wählen Sie hier bitte Ihr CD-Laufwerk aus"));
    cboAllgemeinCDDVDDVDROM = listBox("cboAllgemeinCDDVDDVDROM", 1905);
    cboAllgemeinCDDVDDVDROM->setToolTip(
        QStringLiteral("Wählen Sie hier bitte Ihr DVD-Laufwerk aus"));
    chkAllgemeinLöschen = checkBox("chkAllgemeinLöschen",
                                   QStringLiteral("Löschen von Datensätzen vorher bestätigen"));

    auto *drives = new QGridLayout;
    drives->setContentsMargins(0, 0, 0, 0);
    drives->addWidget(label("lblAllgemeinCDDVDLabel01", QStringLiteral("CD-ROM :")), 0, 0);
    drives->addWidget(cboAllgemeinCDDVDCDROM, 0, 1);
    drives->addWidget(label("lblAllgemeinCDDVDLabel02", QStringLiteral("DVD-ROM:")), 1, 0);
    drives->addWidget(cboAllgemeinCDDVDDVDROM, 1, 1);
    // An empty third column takes the spare width, so the lists stay next to their labels.
    drives->setColumnStretch(2, 1);

    return plainPage(
        {group("ctl_Esmolt_AllgemeinStartmodul", QStringLiteral("Startmodul"),
               QStringLiteral("Festlegen des Moduls, in welchem Tavlin starten soll."), 1,
               row({label("lblAllgemeinStartmodulLabel", QStringLiteral("Startmodul:")),
                    cboAllgemeinStartmodul})),
         group("ctl_Esmolt_AllgemeinVerleih", QStringLiteral("Verleih"),
               QStringLiteral("Anzeige verliehener und bereits fälliger CDs & DVDs."), 1,
               single(chkAllgemeinVerleih)),
         group("ctl_Esmolt_AllgemeinUpdates", QStringLiteral("Updates"),
               QStringLiteral("Festlegen der automatischen Updatesuche für Tavlin."), 1,
               single(chkAllgemeinUpdates)),
         group("ctl_Esmolt_AllgemeinCDDVDCDROM", QStringLiteral("CD/ DVD"),
               QStringLiteral("Festlegen der verfügbaren CD- & DVD-Laufwerke."), 1, drives),
         group("ctl_Esmolt_AllgemeinLöschen", QStringLiteral("Löschen"),
               QStringLiteral("Festlegen der Sicherheitsabfrage beim Löschen von Datensätzen."), 1,
               single(chkAllgemeinLöschen))});
}

QWidget *frmEinstellungen::buildAudio()
{
    chkAudioAktivieren = checkBox("chkAudioAktivieren", QStringLiteral("Audio-Modul aktivieren"));
    chkAudioNeuAssistent =
        checkBox("chkAudioNeuAssistent",
                 QStringLiteral("Tipps im Assistenten für neue Datensätze anzeigen"));
    // The captions of the two player boxes are starting texts. LoadPlayerSubSettings() replaces
    // them with the player chosen in the settings, and connectActions() ticks and disables both
    // boxes.
    chkAudioSelectedMediaplayer =
        checkBox("chkAudioSelectedMediaplayer", QStringLiteral("Standardplayer verwenden"));
    chkAudioSelectedExternalplayer =
        checkBox("chkAudioSelectedExternalplayer", QStringLiteral("Standardplayer verwenden"));
    cmdAudioPlayerconfig =
        button("cmdAudioPlayerconfig", QStringLiteral("Player konfigurieren"), 3480);
    cmdAudioPortablePlayerConfig = button("cmdAudioPortablePlayerConfig",
                                          QStringLiteral("Portable Audioplayer verwalten"), 3480);
    chkAudioCDDBSearchOfflineCDDB =
        checkBox("chkAudioCDDBSearchOfflineCDDB", QStringLiteral("OfflineCDDB zuerst durchsuchen"));
    cboAudioCDDBServer = listBox("cboAudioCDDBServer", 3750);
    txtAudioCDDBOfflineCDDBFolder = textBox("txtAudioCDDBOfflineCDDBFolder", 255);
    cmdAudioCDDBOfflineCDDBFolder =
        button("cmdAudioCDDBOfflineCDDBFolder", QStringLiteral("..."), 420);
    // button() sets just a minimum; the fixed width keeps this one narrow beside the path box.
    cmdAudioCDDBOfflineCDDBFolder->setFixedWidth(px(420));
    chkAudioCDDBOfflineCDDBFormat = checkBox(
        "chkAudioCDDBOfflineCDDBFormat", QStringLiteral("OfflineCDDB liegt in Unix-Format vor"));
    chkAudioCDDBVorschaucoverUndEAN =
        checkBox("chkAudioCDDBVorschaucoverUndEAN",
                 QStringLiteral("Vorschaucover und EAN automatisch für neue Audio-CD laden"));
    // The three controls of a numbering group are kept together in one Numbering, so that
    // numberingRule1() and numberingRule2() serve the Audio, Video and DVD-Archiv pages alike.
    m_audioNumbering.chkAuto = checkBox("chkAudioAutoNummerierung",
                                        QStringLiteral("Automatische Nummerierung aktivieren"));
    m_audioNumbering.chkBlocks =
        checkBox("chkAudioAutoNummerierungBlocks", QStringLiteral("Blocknummerierung verwenden"));
    m_audioNumbering.cmdConfig = button("cmdAudioAutoNummerierungBlocksConfig",
                                        QStringLiteral("Nummernblöcke verwalten"), 2355);
    chkAudioAutoFilter =
        checkBox("chkAudioAutoFilter",
                 QStringLiteral("AutoFilter nach CDDB/ AutoAdding automatisch aktualisieren"));
    // The box takes any text of up to four characters. Whether it is a number is decided when
    // saving, by toInteger16().
    txtAudioAutoFilterLimit = textBox("txtAudioAutoFilterLimit", 4, 555);
    chkAudioTagWriting =
        checkBox("chkAudioTagWriting",
                 QStringLiteral("In Tavlin veränderte Details automatisch in Tag zurückschreiben"));

    auto *players = new QGridLayout;
    players->setContentsMargins(0, 0, 0, 0);
    players->addWidget(
        label("lblAudioSelectedMediaplayerLabel", QStringLiteral("Player für Multimediadaten:")), 0,
        0);
    players->addWidget(chkAudioSelectedMediaplayer, 0, 1);
    players->addWidget(
        label("lblAudioSelectedExternalplayerLabel", QStringLiteral("Player für Audio-CDs:")), 1,
        0);
    players->addWidget(chkAudioSelectedExternalplayer, 1, 1);
    players->addLayout(row({styler("XPStylerAudio01", cmdAudioPlayerconfig)}), 2, 0, 1, 2);
    players->setColumnStretch(1, 1);

    auto *folder = new QGridLayout;
    folder->setContentsMargins(0, 0, 0, 0);
    folder->addWidget(label("lblAudioCDDBServerLabel", QStringLiteral("CDDB Server auswählen:")), 0,
                      0);
    folder->addLayout(row({cboAudioCDDBServer}), 0, 1, 1, 2);
    folder->addWidget(
        label("lblAudioCDDBOfflineCDDBFolderLabel", QStringLiteral("OfflineCDDB - Ordner:")), 1, 0);
    folder->addWidget(txtAudioCDDBOfflineCDDBFolder, 1, 1);
    folder->addWidget(styler("XPStylerAudio03", cmdAudioCDDBOfflineCDDBFolder), 1, 2);
    folder->addWidget(chkAudioCDDBOfflineCDDBFormat, 2, 1, 1, 2);
    folder->setColumnStretch(1, 1);

    auto *blocks =
        row({m_audioNumbering.chkBlocks, styler("XPStylerAudio04", m_audioNumbering.cmdConfig)});
    // The indent of 270 twips sets the block row under the check box above it, which switches it
    // on and off through numberingRule1().
    blocks->insertSpacing(0, px(270));

    // The groups appear from top to bottom in the order of this list. The group() calls need the
    // controls and inner grids as arguments, which is why those are created first.
    return scrollPage(
        "fraAudioScrollOuter", "fraAudioScrollInner", "vScrollAudioScroll",
        {group("ctl_Esmolt_AudioAktivieren", QStringLiteral("Aktivieren"),
               QStringLiteral("Aktivieren, bzw. deaktivieren des Audio-Modul."), 1,
               single(chkAudioAktivieren)),
         group("ctl_Esmolt_AudioNeuAssistent", QStringLiteral("Assistent"),
               QStringLiteral("Anzeige von Tipps im Assistenten für neue Datensätze."), 1,
               single(chkAudioNeuAssistent)),
         group("ctl_Esmolt_AudioPlayer", QStringLiteral("Audio - Player"),
               QStringLiteral("Auswahl der Player für Multimediadaten und Audio-CDs."), 1, players),
         group(
             "ctl_Esmolt_AudioPortablePlayer", QStringLiteral("Portabler - Player"),
             QStringLiteral("Anlegen neuer oder konfigurieren bestehender portabler Audioplayer."),
             2, row({styler("XPStylerAudio02", cmdAudioPortablePlayerConfig)})),
         group("ctl_Esmolt_AudioCDDB", QStringLiteral("CDDB"),
               QStringLiteral("Einstellungen für die Suche nach Audio-CDs in der CDDB."), 1,
               column({chkAudioCDDBSearchOfflineCDDB, separator("lnAudioSeperator01"), folder,
                       separator("lnAudioSeperator02"), chkAudioCDDBVorschaucoverUndEAN})),
         group("ctl_Esmolt_AudioAutoNummerierung", QStringLiteral("Nummerierung"),
               QStringLiteral("Festlegen der automatischen, fortlaufenden Nummerierung."), 1,
               column({m_audioNumbering.chkAuto, blocks})),
         group("ctl_Esmolt_AudioAutoFilter", QStringLiteral("AutoFilter"),
               QStringLiteral("Festlegen der automatischen Aktualisierung der AutoFilter nach "
                              "Ausführen von CDDB und AutoAdding."),
               2,
               column({chkAudioAutoFilter,
                       row({label("lblAudioAutoFilterLimit",
                                  QStringLiteral("Maximale Anzahl an AutoFiltern je Kategorie:")),
                            txtAudioAutoFilterLimit})})),
         group("ctl_Esmolt_AudioTagWriting", QStringLiteral("Tag - Writing"),
               QStringLiteral("Bei Veränderung der Details eines Datensatzes können die Änderungen "
                              "direkt in den Tag der zugehörigen Datei übernommen werden."),
               2, single(chkAudioTagWriting))});
}

QWidget *frmEinstellungen::buildVideo()
{
    chkVideoAktivieren = checkBox("chkVideoAktivieren", QStringLiteral("Video-Modul aktivieren"));
    chkVideoNeuAssistent =
        checkBox("chkVideoNeuAssistent",
                 QStringLiteral("Tipps im Assistenten für neue Datensätze anzeigen"));
    chkVideoSelectedMediaplayer =
        checkBox("chkVideoSelectedMediaplayer", QStringLiteral("Standardplayer verwenden"));
    chkVideoSelectedExternalplayer =
        checkBox("chkVideoSelectedExternalplayer", QStringLiteral("Standardplayer verwenden"));
    cmdVideoPlayerconfig =
        button("cmdVideoPlayerconfig", QStringLiteral("Player konfigurieren"), 3480);
    cmdVideoPortablePlayerConfig = button("cmdVideoPortablePlayerConfig",
                                          QStringLiteral("Portable Videoplayer verwalten"), 3480);
    chkVideoBrenvikSearchOfflineBrenvik = checkBox(
        "chkVideoBrenvikSearchOfflineBrenvik", QStringLiteral("OfflineBrenvik zuerst durchsuchen"));
    // Shows the same path as txtDVDArchivDatenbank on the archive's page. connectActions() keeps
    // the two texts equal, so a change here is a change there.
    txtVideoBrenvikOfflineDBFile = textBox("txtVideoBrenvikOfflineDBFile", 255);
    cmdVideoBrenvikOfflineDBFile =
        button("cmdVideoBrenvikOfflineDBFile", QStringLiteral("..."), 420);
    cmdVideoBrenvikOfflineDBFile->setFixedWidth(px(420));
    // The counterpart of chkDVDArchivAktualisieren. Both stand for one setting, and SaveSettings()
    // reads it from the other box.
    chkVideoOfflineBrenvikAktualisieren =
        checkBox("chkVideoOfflineBrenvikAktualisieren",
                 QStringLiteral("OfflineBrenvik automatisch aktualisieren"));
    m_videoNumbering.chkAuto = checkBox("chkVideoAutoNummerierung",
                                        QStringLiteral("Automatische Nummerierung aktivieren"));
    m_videoNumbering.chkBlocks =
        checkBox("chkVideoAutoNummerierungBlocks", QStringLiteral("Blocknummerierung verwenden"));
    // Its enabled state is set by numberingRule2(), which also asks whether a number-block dialog
    // is installed.
    m_videoNumbering.cmdConfig = button("cmdVideoAutoNummerierungBlocksConfig",
                                        QStringLiteral("Nummernblöcke verwalten"), 2355);
    chkVideoAutoFilter = checkBox(
        "chkVideoAutoFilter", QStringLiteral("AutoFilter nach Brenvik automatisch aktualisieren"));
    txtVideoAutoFilterLimit = textBox("txtVideoAutoFilterLimit", 4, 555);

    auto *players = new QGridLayout;
    players->setContentsMargins(0, 0, 0, 0);
    players->addWidget(
        label("lblVideoSelectedMediaplayerLabel", QStringLiteral("Player für Multimediadaten:")), 0,
        0);
    players->addWidget(chkVideoSelectedMediaplayer, 0, 1);
    players->addWidget(
        label("lblVideoSelectedExternalplayer", QStringLiteral("Player für DVDs, VCDs, etc.:")), 1,
        0);
    players->addWidget(chkVideoSelectedExternalplayer, 1, 1);
    players->addLayout(row({styler("XPStylerVideo01", cmdVideoPlayerconfig)}), 2, 0, 1, 2);
    players->setColumnStretch(1, 1);

    // The second row starts in column 1, so the check box lines up with the path box and not with
    // the label.
    auto *file = new QGridLayout;
    file->setContentsMargins(0, 0, 0, 0);
    file->addWidget(
        label("lblVideoBrenvikOfflineDBFileLabel", QStringLiteral("OfflineBrenvik - Datenbank:")),
        0, 0);
    file->addWidget(txtVideoBrenvikOfflineDBFile, 0, 1);
    file->addWidget(styler("XPStylerVideo03", cmdVideoBrenvikOfflineDBFile), 0, 2);
    file->addWidget(chkVideoOfflineBrenvikAktualisieren, 1, 1, 1, 2);
    file->setColumnStretch(1, 1);

    auto *blocks =
        row({m_videoNumbering.chkBlocks, styler("XPStylerVideo04", m_videoNumbering.cmdConfig)});
    blocks->insertSpacing(0, px(270));

    return scrollPage(
        "fraVideoScrollOuter", "fraVideoScrollInner", "vScrollVideoScroll",
        {group("ctl_Esmolt_VideoAktivieren", QStringLiteral("Aktivieren"),
               QStringLiteral("Aktivieren, bzw. deaktivieren des Video-Modul."), 1,
               single(chkVideoAktivieren)),
         group("ctl_Esmolt_VideoNeuAssistent", QStringLiteral("Assistent"),
               QStringLiteral("Anzeige von Tipps im Assistenten für neue Datensätze."), 1,
               single(chkVideoNeuAssistent)),
         group("ctl_Esmolt_VideoPlayer", QStringLiteral("Video - Player"),
               QStringLiteral("Auswahl der Player für Multimediadaten und DVDs, VCDs, etc."), 1,
               players),
         group(
             "ctl_Esmolt_VideoPortablePlayer", QStringLiteral("Portabler - Player"),
             QStringLiteral("Anlegen neuer oder konfigurieren bestehender portabler Videoplayer."),
             2, row({styler("XPStylerVideo02", cmdVideoPortablePlayerConfig)})),
         group(
             "ctl_Esmolt_VideoBrenvik", QStringLiteral("Brenvik"),
             QStringLiteral("Einstellungen für die Suche nach DVDs bei Brenvik."), 1,
             column({chkVideoBrenvikSearchOfflineBrenvik, separator("lnVideoSeperator01"), file})),
         group("ctl_Esmolt_VideoAutoNummerierung", QStringLiteral("Nummerierung"),
               QStringLiteral("Festlegen der automatischen, fortlaufenden Nummerierung."), 1,
               column({m_videoNumbering.chkAuto, blocks})),
         group("ctl_Esmolt_VideoAutoFilter", QStringLiteral("AutoFilter"),
               QStringLiteral("Festlegen der automatischen Aktualisierung der AutoFilter nach "
                              "Ausführen von Brenvik."),
               2,
               column({chkVideoAutoFilter,
                       row({label("lblVideoAutoFilterLimit",
                                  QStringLiteral("Maximale Anzahl an AutoFiltern je Kategorie:")),
                            txtVideoAutoFilterLimit})}))});
}

QWidget *frmEinstellungen::buildCover()
{
    chkCoverAktivieren = checkBox("chkCoverAktivieren", QStringLiteral("Cover-Modul aktivieren"));
    chkCoverNeuAssistent =
        checkBox("chkCoverNeuAssistent",
                 QStringLiteral("Tipps im Assistenten für neue Datensätze anzeigen"));
    chkCoverVerknüpfungsAssistent =
        checkBox("chkCoverVerknüpfungsAssistent",
                 QStringLiteral("Tipps im Assistenten für Coververknüpfungen anzeigen"));
    // The second group holds two check boxes and stacks them with column(); the first has one and
    // uses single().
    return scrollPage(
        "fraCoverScrollOuter", "fraCoverScrollInner", "vScrollCoverScroll",
        {group("ctl_Esmolt_CoverAktivieren", QStringLiteral("Aktivieren"),
               QStringLiteral("Aktivieren, bzw. deaktivieren des Cover-Modul."), 1,
               single(chkCoverAktivieren)),
         group("ctl_Esmolt_CoverNeuAssistent", QStringLiteral("Assistent"),
               QStringLiteral("Anzeige von Tipps im Assistenten für neue Datensätze/ für "
                              "Coververknüpfungen."),
               1, column({chkCoverNeuAssistent, chkCoverVerknüpfungsAssistent}))});
}

QWidget *frmEinstellungen::buildDVDArchiv()
{
    chkDVDArchivAktivieren =
        checkBox("chkDVDArchivAktivieren", QStringLiteral("DVD-Archiv aktivieren"));
    chkDVDArchivNeuAssistent =
        checkBox("chkDVDArchivNeuAssistent",
                 QStringLiteral("Tipps im Assistenten für neue Datensätze anzeigen"));
    // Filled by GetDVDArchivTemplates() with the names of the files in the template folder.
    // SaveSettings() stores the text of the entry, not its position.
    cboDVDArchivTemplate = listBox("cboDVDArchivTemplate", 3165);
    // Its text is mirrored into the path box of the Video page. Without a path SaveSettings()
    // stores the archive as switched off.
    txtDVDArchivDatenbank = textBox("txtDVDArchivDatenbank", 255);
    cmdDVDArchivDatenbank = button("cmdDVDArchivDatenbank", QStringLiteral("..."), 420);
    cmdDVDArchivDatenbank->setFixedWidth(px(420));
    chkDVDArchivAktualisieren = checkBox("chkDVDArchivAktualisieren",
                                         QStringLiteral("DVD-Archiv automatisch aktualisieren"));
    optDVDArchivManageDVDsDVDArchiv =
        named(new QRadioButton(QStringLiteral("Verwaltung eigener DVDs im DVD-Archiv")),
              "optDVDArchivManageDVDsDVDArchiv");
    optDVDArchivManageDVDsVideoModule =
        named(new QRadioButton(QStringLiteral("Verwaltung eigener DVDs im Video-Modul")),
              "optDVDArchivManageDVDsVideoModule");
    // One choice of the two; neither is selected until one is chosen.
    m_manageDVDs = new QButtonGroup(this);
    m_manageDVDs->addButton(optDVDArchivManageDVDsDVDArchiv);
    m_manageDVDs->addButton(optDVDArchivManageDVDsVideoModule);
    m_dvdArchivNumbering.chkAuto = checkBox("chkDVDArchivAutoNummerierung",
                                            QStringLiteral("Automatische Nummerierung aktivieren"));
    m_dvdArchivNumbering.chkBlocks = checkBox("chkDVDArchivAutoNummerierungBlocks",
                                              QStringLiteral("Blocknummerierung verwenden"));
    m_dvdArchivNumbering.cmdConfig = button("cmdDVDArchivAutoNummerierungBlocksConfig",
                                            QStringLiteral("Nummernblöcke verwalten"), 2355);
    chkDVDArchivAutoFilter = checkBox(
        "chkDVDArchivAutoFilter",
        QStringLiteral("AutoFilter nach DVD-Archivaktualisierung automatisch aktualisieren"));
    txtDVDArchivAutoFilterLimit = textBox("txtDVDArchivAutoFilterLimit", 4, 555);

    // A plain container that lets the two options go into the group as one widget. That they
    // exclude each other is the work of m_manageDVDs and does not depend on this parent.
    auto *options = named(new QWidget, "XPStylerDVDArchiv02");
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(optDVDArchivManageDVDsDVDArchiv);
    optionsLayout->addWidget(optDVDArchivManageDVDsVideoModule);

    auto *blocks = row({m_dvdArchivNumbering.chkBlocks,
                        styler("XPStylerDVDArchiv03", m_dvdArchivNumbering.cmdConfig)});
    blocks->insertSpacing(0, px(270));

    // The database row is built with false as its last argument, so no stretch is added and the
    // path box takes the width that is left.
    return scrollPage(
        "fraDVDArchivScrollOuter", "fraDVDArchivScrollInner", "vScrollDVDArchivScroll",
        {group("ctl_Esmolt_DVDArchivAktivieren", QStringLiteral("Aktivieren"),
               QStringLiteral("Aktivieren, bzw. deaktivieren des DVD-Archiv."), 1,
               single(chkDVDArchivAktivieren)),
         group("ctl_Esmolt_DVDArchivNeuAssistent", QStringLiteral("Assistent"),
               QStringLiteral("Anzeige von Tipps im Assistenten für neue Datensätze."), 1,
               single(chkDVDArchivNeuAssistent)),
         group("ctl_Esmolt_DVDArchivTemplate", QStringLiteral("Anzeigestil"),
               QStringLiteral("Festlegen des Anzeigestils für die Daten des DVD-Archiv."), 1,
               row({label("lblDVDArchivTemplateLabel", QStringLiteral("Anzeigestil:")),
                    cboDVDArchivTemplate})),
         group("ctl_Esmolt_DVDArchivDatenbank", QStringLiteral("Datenbank"),
               QStringLiteral("Auswahl der Datenbank des DVD-Archiv."), 1,
               row({label("lblDVDArchivDatenbankLabel", QStringLiteral("DVD-Archiv - Datenbank:")),
                    txtDVDArchivDatenbank, styler("XPStylerDVDArchiv01", cmdDVDArchivDatenbank)},
                   false)),
         group("ctl_Esmolt_DVDArchivAktualisieren", QStringLiteral("Aktualisieren"),
               QStringLiteral("Festlegen der automatischen Aktualisierung des DVD-Archivs."), 1,
               single(chkDVDArchivAktualisieren)),
         group("ctl_Esmolt_DVDArchivManageDVDs", QStringLiteral("Verwaltung"),
               QStringLiteral("Auswahl des Moduls, in welchem die eigenen DVDs verwaltet werden "
                              "sollen."),
               1, single(options)),
         group("ctl_Esmolt_DVDArchivAutoNummerierung", QStringLiteral("Nummerierung"),
               QStringLiteral("Festlegen der automatischen, fortlaufenden Nummerierung."), 1,
               column({m_dvdArchivNumbering.chkAuto, blocks})),
         group("ctl_Esmolt_DVDArchivAutoFilter", QStringLiteral("AutoFilter"),
               QStringLiteral("Festlegen der automatischen Aktualisierung der AutoFilter nach "
                              "Ausführen der Aktualisierung des DVD-Archivs."),
               2,
               column({chkDVDArchivAutoFilter,
                       row({label("lblDVDArchivAutoFilterLimit",
                                  QStringLiteral("Maximale Anzahl an AutoFiltern je Kategorie:")),
                            txtDVDArchivAutoFilterLimit})}))});
}

QWidget *frmEinstellungen::buildPersönlich()
{
    txtPersönlichBenutzername = textBox("txtPersönlichBenutzername", 25, 3390);
    txtPersönlichBenutzername->setToolTip(
        QStringLiteral("Ihr Benutzername - Dieser kann frei gewählt werden und wird später z.B. "
                       "beim Export von Daten in die Exportdatei geschrieben."));
    // The lists are filled in LoadSettings(). The entries of cboBundesland depend on the country
    // chosen in cboLand and are renewed by cboLand_Click().
    cboGeburtsjahr = listBox("cboGeburtsjahr", 1050);
    cboLand = listBox("cboLand", 3390);
    cboBundesland = listBox("cboBundesland", 3390);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(label("lblPersönlichBenutzernameLabel", QStringLiteral("Benutzername:")), 0,
                      0);
    fields->addWidget(txtPersönlichBenutzername, 0, 1, Qt::AlignLeft);
    fields->addWidget(label("lblGebJahr", QStringLiteral("Geburtsjahr:")), 1, 0);
    fields->addWidget(cboGeburtsjahr, 1, 1, Qt::AlignLeft);
    fields->addWidget(label("lblLand", QStringLiteral("Land:")), 2, 0);
    fields->addWidget(cboLand, 2, 1, Qt::AlignLeft);
    fields->addWidget(label("lblBundesland", QStringLiteral("Bundesland:")), 3, 0);
    fields->addWidget(cboBundesland, 3, 1, Qt::AlignLeft);
    // The stretch sits in an unused column to the right, so the fields keep their designed widths
    // beside the labels.
    fields->setColumnStretch(2, 1);

    return plainPage(
        {group("ctl_Esmolt_PersönlichDetails", QStringLiteral("Persönlich"),
               QStringLiteral("Bitte geben Sie hier Ihre persönlichen Daten an."), 1, fields)});
}

// Runs after buildForm(), since the controls must exist, and before Form_Load(), since loading
// counts on the mirrored pairs and the country handler being connected.
void frmEinstellungen::connectActions()
{
    connect(cmdOK, &QPushButton::clicked, this, &frmEinstellungen::cmdOK_Click);
    connect(cmdÜbernehmen, &QPushButton::clicked, this, &frmEinstellungen::cmdÜbernehmen_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &frmEinstellungen::cmdAbbrechen_Click);

    // A shortcut of the whole window, so F1 works whichever control has the focus.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &frmEinstellungen::showHelp);

    // Sub-dialogs of other parts of the program.
    connect(cmdAudioPlayerconfig, &QPushButton::clicked, this, [this] {
        openSubDialog(subDialogs().playerSettings, QStringLiteral("Audio"));
        LoadPlayerSubSettings();
    });
    connect(cmdVideoPlayerconfig, &QPushButton::clicked, this, [this] {
        openSubDialog(subDialogs().playerSettings, QStringLiteral("Video"));
        LoadPlayerSubSettings();
    });
    connect(cmdAudioPortablePlayerConfig, &QPushButton::clicked, this,
            [this] { openSubDialog(subDialogs().portablePlayers, QStringLiteral("Audio")); });
    connect(cmdVideoPortablePlayerConfig, &QPushButton::clicked, this,
            [this] { openSubDialog(subDialogs().portablePlayers, QStringLiteral("Video")); });
    // The text beside each group is what the number-block dialog is told about the module it is
    // opened for.
    const std::pair<const Numbering *, QString> numberings[] = {
        {&m_audioNumbering, QStringLiteral("Audio")},
        {&m_videoNumbering, QStringLiteral("Video")},
        {&m_dvdArchivNumbering, QStringLiteral("DVDArchiv")}};
    for (const auto &[page, module] : numberings) {
        // A copy for the lambdas, which live on after this loop. The controls are held as
        // pointers, so the copy still refers to the same widgets.
        const Numbering numbering = *page;
        connect(numbering.cmdConfig, &QPushButton::clicked, this,
                [this, module] { openSubDialog(subDialogs().numberBlocks, module); });
        // The rules follow the value, whoever changes it.
        connect(numbering.chkAuto, &QCheckBox::toggled, this,
                [this, numbering] { numberingRule1(numbering); });
        connect(numbering.chkBlocks, &QCheckBox::toggled, this,
                [this, numbering] { numberingRule2(numbering); });
    }
    // Asked once, while the dialog is being built. openSubDialog() tests again at the click.
    const bool playersThere = bool(subDialogs().playerSettings);
    cmdAudioPlayerconfig->setEnabled(playersThere);
    cmdVideoPlayerconfig->setEnabled(playersThere);
    const bool portablesThere = bool(subDialogs().portablePlayers);
    cmdAudioPortablePlayerConfig->setEnabled(portablesThere);
    cmdVideoPortablePlayerConfig->setEnabled(portablesThere);

    // The player rows only show the choice in their caption.
    for (QCheckBox *player : {chkAudioSelectedMediaplayer, chkAudioSelectedExternalplayer,
                              chkVideoSelectedMediaplayer, chkVideoSelectedExternalplayer}) {
        player->setChecked(true);
        player->setEnabled(false);
    }

    // Choosers.
    connect(cmdAudioCDDBOfflineCDDBFolder, &QPushButton::clicked, this,
            &frmEinstellungen::cmdAudioCDDBOfflineCDDBFolder_Click);
    connect(cmdVideoBrenvikOfflineDBFile, &QPushButton::clicked, this,
            &frmEinstellungen::cmdVideoBrenvikOfflineDBFile_Click);
    connect(cmdDVDArchivDatenbank, &QPushButton::clicked, this,
            &frmEinstellungen::cmdDVDArchivDatenbank_Click);

    // A chooser is offered only for the user's own tick, never when the
    // value is set from code.
    const auto offerChooser = [this](QCheckBox *box, QLineEdit *path,
                                     void (frmEinstellungen::*chooser)()) {
        // clicked() is not raised by setChecked(), and it comes after the box has changed, so
        // isChecked() is the new state. A path already entered is left alone. If the user cancels
        // the chooser the box stays ticked with an empty path, and SaveSettings() then stores the
        // option as off.
        connect(box, &QCheckBox::clicked, this, [this, box, path, chooser] {
            if (box->isChecked() && !mblnIsLoading && path->text().isEmpty())
                (this->*chooser)();
        });
    };
    offerChooser(chkAudioCDDBSearchOfflineCDDB, txtAudioCDDBOfflineCDDBFolder,
                 &frmEinstellungen::cmdAudioCDDBOfflineCDDBFolder_Click);
    offerChooser(chkVideoBrenvikSearchOfflineBrenvik, txtVideoBrenvikOfflineDBFile,
                 &frmEinstellungen::cmdVideoBrenvikOfflineDBFile_Click);
    offerChooser(chkDVDArchivAktivieren, txtDVDArchivDatenbank,
                 &frmEinstellungen::cmdDVDArchivDatenbank_Click);
    // clicked() again and not toggled(), so the warning belongs to a press of the box.
    connect(chkAudioTagWriting, &QCheckBox::clicked, this,
            &frmEinstellungen::chkAudioTagWriting_Click);

    // Raised for changes from code as well, so the selection of the stored country in
    // LoadSettings() also passes through cboLand_Click(). Choosing the same country again raises
    // nothing and leaves the state as it was.
    connect(cboLand, &QComboBox::currentIndexChanged, this, &frmEinstellungen::cboLand_Click);

    // The two settings shown on two pages stay equal; an unchanged value
    // raises nothing, so each pair settles after one copy.
    connect(chkDVDArchivAktualisieren, &QCheckBox::toggled, chkVideoOfflineBrenvikAktualisieren,
            &QCheckBox::setChecked);
    connect(chkVideoOfflineBrenvikAktualisieren, &QCheckBox::toggled, chkDVDArchivAktualisieren,
            &QCheckBox::setChecked);
    // textChanged() and not textEdited(), because the choosers and LoadSettings() set the paths
    // through setText(), which textEdited() does not report.
    connect(txtDVDArchivDatenbank, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (txtVideoBrenvikOfflineDBFile->text() != text)
            txtVideoBrenvikOfflineDBFile->setText(text);
    });
    connect(txtVideoBrenvikOfflineDBFile, &QLineEdit::textChanged, this,
            [this](const QString &text) {
                if (txtDVDArchivDatenbank->text() != text)
                    txtDVDArchivDatenbank->setText(text);
            });
}

void frmEinstellungen::Form_Load()
{
    modTessaly::LoadForm(this);
    // Measures the texts and fonts as LoadForm() leaves them, so it comes after that call. The
    // sizes taken further down depend in turn on the groups it has enlarged.
    fitGroupDescriptions(this);
    setCursor(Qt::ArrowCursor);
    Services::events().processEvents();

    // A fixed window: the designed width, and the height that the header,
    // the pages and the buttons need.
    TabMain->setFixedHeight(px(6270));
    TabMain->setCurrentIndex(0);
    // The pages scroll up and down only: each is as wide as its groups.
    for (QScrollArea *page : TabMain->findChildren<QScrollArea *>()) {
        // The width of the content, plus the vertical bar that is always shown, plus the frame on
        // both sides. With the frame switched off in scrollPage() the last part is 0.
        page->setMinimumWidth(page->widget()->minimumSizeHint().width() +
                              page->verticalScrollBar()->sizeHint().width() +
                              2 * page->frameWidth());
    }
    // Makes the layout take in the new heights and widths at once. Otherwise that would wait for
    // the event loop, and the size hints below could still be the old ones.
    layout()->activate();
    // The designed 7815 twips are the least width; a page that needs more, for instance with
    // longer texts, widens the window.
    setFixedSize(qMax(px(7815), sizeHint().width()), sizeHint().height());

    LoadSettings();
}

void frmEinstellungen::showHelp()
{
    // The help page follows the tab that is open at the moment the key is pressed.
    AppHelp::openPage(helpTopic(TabMain->currentIndex()), ModuleName, QStringLiteral("Form_KeyUp"),
                      this);
}

void frmEinstellungen::keyPressEvent(QKeyEvent *event)
{
    // Neither Escape nor Enter act on the form itself: Enter presses the
    // focused button only (the button handles that itself).
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Accepted without asking the base class: QDialog would close the window on Escape and
        // look for a default button on Enter.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Fills the lists before it selects in them, page by page. It works on the user object alone and
// writes nothing back. Without a user object the controls stay as they were built.
void frmEinstellungen::LoadSettings()
{
    User *user = g_objUser.get();
    if (!user)
        return;
    // Read by the chooser offers and by chkAudioTagWriting_Click(). It is set after the early
    // return above and cleared in the last line, so that return cannot leave it on.
    mblnIsLoading = true;
    const auto tick = [](QCheckBox *box, bool value) { box->setChecked(value); };

    // " Allgemein"
    GetStartModules();
    // Modules are stored from 1, list entries count from 0: a stored 1 selects "Audio" at index 0.
    // A value outside the list, such as 0, selects nothing, and SaveSettings() then refuses until
    // the user has chosen.
    const int startIndex = int(user->StartupModule()) - 1;
    cboAllgemeinStartmodul->setCurrentIndex(
        startIndex >= 0 && startIndex < cboAllgemeinStartmodul->count() ? startIndex : -1);
    tick(chkAllgemeinVerleih, user->ShowVerleihErinnerungOnStartup());
    tick(chkAllgemeinUpdates, user->AutoSearchUpdateTavlin());
    GetCDDrives();
    tick(chkAllgemeinLöschen, user->QuestionBeforDelete());

    LoadPlayerSubSettings();

    // " Audio"
    tick(chkAudioAktivieren, user->AudioModuleIsActive());
    tick(chkAudioNeuAssistent, user->NewTippsAudioShow());
    tick(chkAudioCDDBSearchOfflineCDDB, user->NewAudioSearchOfflineCDDB());
    // The entries have to be there before the stored server can be looked for among them.
    GetCDDBServers();
    selectStoredCDDBServer();
    txtAudioCDDBOfflineCDDBFolder->setText(user->OfflineCDDBFolder());
    tick(chkAudioCDDBOfflineCDDBFormat, user->OfflineCDDBTypeUnix());
    tick(chkAudioCDDBVorschaucoverUndEAN, user->AutoLoadCDCoverAndEAN());
    tick(m_audioNumbering.chkAuto, user->AutoCreateCDNumbers());
    // Called directly because toggled() is raised only by a change. A box that is unticked and
    // loaded as unticked raises nothing, and the controls depending on it would keep the enabled
    // state they were built with.
    numberingRule1(m_audioNumbering);
    // Ticking works on a disabled box too, so the stored choice of blocks stays visible and is
    // saved again while automatic numbering is off.
    tick(m_audioNumbering.chkBlocks, user->AutoCreateCDNumbersFromBlocks());
    numberingRule2(m_audioNumbering);
    tick(chkAudioAutoFilter, user->AutoFilterAudioAutoSync());
    txtAudioAutoFilterLimit->setText(QString::number(user->AutoFilterAudioLimitCount()));
    tick(chkAudioTagWriting, user->AutoTagWrite());

    // " Video"
    tick(chkVideoAktivieren, user->VideoModuleIsActive());
    tick(chkVideoNeuAssistent, user->NewTippsVideoShow());
    tick(chkVideoBrenvikSearchOfflineBrenvik, user->NewVideoSearchOfflineBrenvik());
    txtVideoBrenvikOfflineDBFile->setText(user->OfflineBrenvikPath());
    // This box and chkDVDArchivAktualisieren load the same setting, so the order of the two does
    // not matter.
    tick(chkVideoOfflineBrenvikAktualisieren, user->AutoSyncDVDArchiv());
    tick(m_videoNumbering.chkAuto, user->AutoCreateDVDNumbers());
    numberingRule1(m_videoNumbering);
    tick(m_videoNumbering.chkBlocks, user->AutoCreateDVDNumbersFromBlocks());
    numberingRule2(m_videoNumbering);
    tick(chkVideoAutoFilter, user->AutoFilterVideoAutoSync());
    txtVideoAutoFilterLimit->setText(QString::number(user->AutoFilterVideoLimitCount()));

    // " Cover"
    tick(chkCoverAktivieren, user->CoverModuleIsActive());
    tick(chkCoverNeuAssistent, user->NewTippsCoverShow());
    tick(chkCoverVerknüpfungsAssistent, user->CoverLinkTippsShow());

    // " DVD-Archiv"
    tick(chkDVDArchivAktivieren, user->DVDArchivIsActive());
    tick(chkDVDArchivNeuAssistent, user->NewTippsDVDArchivShow());
    GetDVDArchivTemplates();
    // No stored style, or one whose file is gone: the archive shows its
    // standard page, and so does the list.
    if (!selectText(cboDVDArchivTemplate, user->DVDArchivTemplate()))
        selectText(cboDVDArchivTemplate, StandardTemplate);
    // The later box wins the mirror: both path boxes show the archive file.
    txtDVDArchivDatenbank->setText(user->DVDArchivDBPath());
    tick(chkDVDArchivAktualisieren, user->AutoSyncDVDArchiv());
    // 0 stands for the Video module and 1 for the archive. With any other value neither option is
    // selected, and SaveSettings() then leaves the stored value alone.
    if (user->DVDArchivManagesDVDModule() == 0)
        optDVDArchivManageDVDsVideoModule->setChecked(true);
    else if (user->DVDArchivManagesDVDModule() == 1)
        optDVDArchivManageDVDsDVDArchiv->setChecked(true);
    tick(m_dvdArchivNumbering.chkAuto, user->AutoCreateDVDArchivNumbers());
    numberingRule1(m_dvdArchivNumbering);
    tick(m_dvdArchivNumbering.chkBlocks, user->AutoCreateDVDArchivNumbersFromBlocks());
    numberingRule2(m_dvdArchivNumbering);
    tick(chkDVDArchivAutoFilter, user->AutoFilterDVDArchivAutoSync());
    txtDVDArchivAutoFilterLimit->setText(QString::number(user->AutoFilterDVDArchivLimitCount()));

    // " Persönlich"
    GetYears(cboGeburtsjahr);
    // Sorting moves the rows, so it comes before the selection. The index is cleared afterwards to
    // start without a chosen year.
    cboGeburtsjahr->model()->sort(0);
    cboGeburtsjahr->setCurrentIndex(-1);
    GetLänder(cboLand);
    cboLand->setCurrentIndex(-1);
    Services::events().processEvents();
    txtPersönlichBenutzername->setText(user->NickName());
    // A stored value that the list does not have leaves the list unselected.
    selectText(cboGeburtsjahr, user->Geburtsjahr());
    selectText(cboLand, user->Land());
    // Selecting the country has already filled this list through cboLand_Click(), which also
    // preselects the first state. It is called here again for the case that no country was
    // selected and nothing was raised; the -1 in the next line takes the preselection away before
    // the stored state is looked up.
    GetBundesländer(cboLand->currentText(), cboBundesland);
    cboBundesland->setCurrentIndex(-1);
    Services::events().processEvents();
    selectText(cboBundesland, user->Bundesland());

    mblnIsLoading = false;
}

// Shows in the captions of the four player boxes which kind of player is set. It runs when the
// settings are loaded and again after the player dialog was opened from the Audio or the Video
// page.
void frmEinstellungen::LoadPlayerSubSettings()
{
    User *user = g_objUser.get();
    if (!user) {
        logSub(ErrObjectNotSet, QStringLiteral("Object variable or With block variable not set"),
               QStringLiteral("LoadPlayerSubSettings"));
        return;
    }
    // One caption with its three possible texts, in the order in which they are tried. Each has
    // the user's flag, the number of the text and the German wording passed along with that
    // number.
    struct PlayerRow
    {
        QCheckBox *box;
        bool first;
        int firstText;
        const char *firstGerman;
        bool second;
        int secondText;
        const char *secondGerman;
        bool third;
        int thirdText;
        const char *thirdGerman;
    };
    const PlayerRow rows[] = {
        {chkAudioSelectedMediaplayer, user->UseDefault4Audio(), 157, "Standardplayer verwenden",
         user->UseWinAmp4Audio(), 158, "WinAmp als Multimediaplayer verwenden",
         user->UseUserPlayer4Audio(), 159, "Benutzerdefinierter Multimediaplayer"},
        {chkAudioSelectedExternalplayer, user->UseDefault4AudioCD(), 160,
         "Standardplayer verwenden", user->UseWinAmp4AudioCD(), 161,
         "WinAmp als Audio-CD Player verwenden", user->UseUserPlayer4AudioCD(), 162,
         "Benutzerdefinierter CD-Player"},
        {chkVideoSelectedMediaplayer, user->UseDefault4Video(), 163, "Standardplayer verwenden",
         user->UseWinAmp4Video(), 164, "WinAmp als Multimediaplayer verwenden",
         user->UseUserPlayer4Video(), 165, "Benutzerdefinierter Multimediaplayer"},
        {chkVideoSelectedExternalplayer, user->UseDefault4VideoCD(), 166,
         "Standardplayer verwenden", user->UseWinAmp4VideoCD(), 167,
         "WinAmp als DVD Player verwenden", user->UseUserPlayer4VideoCD(), 168,
         "Benutzerdefinierter DVD-Player"},
    };
    // The first flag that is set wins, so a row with more than one still gets a single caption. If
    // none is set the caption stays as it was.
    for (const PlayerRow &r : rows) {
        if (r.first)
            r.box->setText(GetString(r.firstText, QString::fromUtf8(r.firstGerman)));
        else if (r.second)
            r.box->setText(GetString(r.secondText, QString::fromUtf8(r.secondGerman)));
        else if (r.third)
            r.box->setText(GetString(r.thirdText, QString::fromUtf8(r.thirdGerman)));
    }
}

// Returns true only when the user object has been saved. The checks on the modules come before the
// first setter, so a selection they refuse leaves the user object untouched. The path boxes are
// not checked against the disk here.
bool frmEinstellungen::SaveSettings()
{
    const QString procedure = QStringLiteral("SaveSettings");
    // Logs and returns false, so a check can leave the function with a single return failure(...).
    // The user sees nothing of it, unlike with message() below.
    const auto failure = [&](qint32 number, const QString &description) {
        logSub(number, description, procedure);
        return false;
    };
    // Joins two translated texts with an empty line between them: what was found, then what to do
    // about it.
    const auto message = [this](int first, const char *firstGerman, int second,
                                const char *secondGerman) {
        Services::messages().show(GetString(first, QString::fromUtf8(firstGerman)) +
                                      QStringLiteral("\n\n") +
                                      GetString(second, QString::fromUtf8(secondGerman)),
                                  MessageService::Icon::Information, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), this);
    };

    User *user = g_objUser.get();
    if (!user)
        return failure(ErrObjectNotSet,
                       QStringLiteral("Object variable or With block variable not set"));

    // At least one module stays switched on.
    if (!chkAudioAktivieren->isChecked() && !chkVideoAktivieren->isChecked() &&
        !chkCoverAktivieren->isChecked() && !chkDVDArchivAktivieren->isChecked()) {
        message(169, "Sie haben alle Module von Tavlin deaktiviert.", 170,
                "Es muss mindestens ein aktives Modul vorhanden sein!");
        return false;
    }

    // The start module's page must be switched on.
    if (cboAllgemeinStartmodul->currentIndex() < 0)
        return failure(ErrInvalidIndex, QStringLiteral("Invalid property array index"));
    // The module number stored with the entry, 1 to 4, and not its position in the list.
    // GetStartModules() sets it.
    const int startModule = cboAllgemeinStartmodul->currentData().toInt();
    const QCheckBox *startBox = nullptr;
    // Finds the check box that switches the chosen module on. An unknown number leaves the pointer
    // null, which the test below treats like a module that is switched off.
    switch (startModule) {
    case 1:
        startBox = chkAudioAktivieren;
        break;
    case 2:
        startBox = chkVideoAktivieren;
        break;
    case 3:
        startBox = chkCoverAktivieren;
        break;
    case 4:
        startBox = chkDVDArchivAktivieren;
        break;
    default:
        break;
    }
    if (!startBox || !startBox->isChecked()) {
        message(
            171,
            "Sie haben das gewählte Startmodul auf der entsprechenden Registerseite "
            "deaktiviert.",
            172,
            "Wählen Sie ein anderes Startmodul oder aktivieren Sie das aktuell gewählte Modul.");
        // The page is brought forward first, so that the list receiving the focus is visible.
        TabMain->setCurrentIndex(0);
        cboAllgemeinStartmodul->setFocus();
        return false;
    }

    // Converts the text of a limit box and logs the reason when it cannot. The value is written
    // only on success, so the caller must not use it after a false.
    const auto limit = [&](const QLineEdit *box, qint16 &value) {
        qint32 errNo = 0;
        QString errText;
        if (toInteger16(box->text(), value, errNo, errText))
            return true;
        failure(errNo, errText);
        return false;
    };
    // No selection gives an empty text. So does the "no drive" entry of the CD list, while that of
    // the DVD list gives "-"; the data comes from GetCDDrives().
    const auto deviceOf = [](const QComboBox *list) {
        return list->currentIndex() < 0 ? QString() : list->currentData().toString();
    };
    // Shared by the three limits; each successful call of limit() sets it anew right before it is
    // used.
    qint16 number = 0;

    // The check above lets through 1 to 4 only, so the narrow type holds the number.
    user->setStartupModule(quint8(startModule));
    user->setShowVerleihErinnerungOnStartup(chkAllgemeinVerleih->isChecked());
    user->setAutoSearchUpdateTavlin(chkAllgemeinUpdates->isChecked());
    user->setCDROMLetter(deviceOf(cboAllgemeinCDDVDCDROM));
    user->setDVDROMLetter(deviceOf(cboAllgemeinCDDVDDVDROM));
    user->setQuestionBeforDelete(chkAllgemeinLöschen->isChecked());
    user->setAudioModuleIsActive(chkAudioAktivieren->isChecked());
    user->setNewTippsAudioShow(chkAudioNeuAssistent->isChecked());
    user->setNewAudioSearchOfflineCDDB(chkAudioCDDBSearchOfflineCDDB->isChecked());
    {
        const QString server =
            cboAudioCDDBServer->currentIndex() < 0 ? QString() : cboAudioCDDBServer->currentText();
        // The entries read "server | position", and only the part before the first bar is stored:
        // "A | B" gives "A". An entry without a bar is stored whole. selectStoredCDDBServer() puts
        // the two parts together again when loading.
        const qsizetype bar = server.indexOf(QStringLiteral(" | "), 0, Qt::CaseInsensitive);
        user->setCDDBServer(bar < 0 ? server : server.left(bar));
    }
    user->setOfflineCDDBFolder(txtAudioCDDBOfflineCDDBFolder->text());
    user->setOfflineCDDBTypeUnix(chkAudioCDDBOfflineCDDBFormat->isChecked());
    // An offline search needs a folder. If the box is empty the option just set is taken back,
    // which covers a box ticked by the user whose folder chooser was then cancelled.
    if (user->OfflineCDDBFolder().isEmpty() && user->NewAudioSearchOfflineCDDB())
        user->setNewAudioSearchOfflineCDDB(false);
    user->setAutoLoadCDCoverAndEAN(chkAudioCDDBVorschaucoverUndEAN->isChecked());
    user->setAutoCreateCDNumbers(m_audioNumbering.chkAuto->isChecked());
    user->setAutoCreateCDNumbersFromBlocks(m_audioNumbering.chkBlocks->isChecked());
    user->setAutoFilterAudioAutoSync(chkAudioAutoFilter->isChecked());
    if (!limit(txtAudioAutoFilterLimit, number))
        return false;
    user->setAutoFilterAudioLimitCount(number);
    user->setAutoTagWrite(chkAudioTagWriting->isChecked());
    user->setVideoModuleIsActive(chkVideoAktivieren->isChecked());
    user->setNewTippsVideoShow(chkVideoNeuAssistent->isChecked());
    user->setNewVideoSearchOfflineBrenvik(chkVideoBrenvikSearchOfflineBrenvik->isChecked());
    user->setOfflineBrenvikPath(txtVideoBrenvikOfflineDBFile->text());
    // The same rule for the offline database of the Video page: without a path the search in it is
    // stored as off.
    if (user->OfflineBrenvikPath().isEmpty() && user->NewVideoSearchOfflineBrenvik())
        user->setNewVideoSearchOfflineBrenvik(false);
    user->setAutoCreateDVDNumbers(m_videoNumbering.chkAuto->isChecked());
    user->setAutoCreateDVDNumbersFromBlocks(m_videoNumbering.chkBlocks->isChecked());
    user->setAutoFilterVideoAutoSync(chkVideoAutoFilter->isChecked());
    if (!limit(txtVideoAutoFilterLimit, number))
        return false;
    user->setAutoFilterVideoLimitCount(number);
    user->setCoverModuleIsActive(chkCoverAktivieren->isChecked());
    user->setNewTippsCoverShow(chkCoverNeuAssistent->isChecked());
    user->setCoverLinkTippsShow(chkCoverVerknüpfungsAssistent->isChecked());
    user->setDVDArchivIsActive(chkDVDArchivAktivieren->isChecked());
    user->setNewTippsDVDArchivShow(chkDVDArchivNeuAssistent->isChecked());
    user->setDVDArchivTemplate(
        cboDVDArchivTemplate->currentIndex() < 0 ? QString() : cboDVDArchivTemplate->currentText());
    user->setDVDArchivDBPath(txtDVDArchivDatenbank->text());
    // The tick alone is not enough; without a database path the archive is stored as inactive. The
    // test reads the user object, so it has to follow both setters.
    if (user->DVDArchivDBPath().isEmpty() && user->DVDArchivIsActive())
        user->setDVDArchivIsActive(false);
    user->setAutoSyncDVDArchiv(chkDVDArchivAktualisieren->isChecked());
    // With neither option selected no setter runs, and the stored value stays.
    if (optDVDArchivManageDVDsVideoModule->isChecked())
        user->setDVDArchivManagesDVDModule(0);
    else if (optDVDArchivManageDVDsDVDArchiv->isChecked())
        user->setDVDArchivManagesDVDModule(1);
    user->setAutoCreateDVDArchivNumbers(m_dvdArchivNumbering.chkAuto->isChecked());
    user->setAutoCreateDVDArchivNumbersFromBlocks(m_dvdArchivNumbering.chkBlocks->isChecked());
    user->setAutoFilterDVDArchivAutoSync(chkDVDArchivAutoFilter->isChecked());
    if (!limit(txtDVDArchivAutoFilterLimit, number))
        return false;
    user->setAutoFilterDVDArchivLimitCount(number);

    // The nickname cannot be emptied.
    if (!txtPersönlichBenutzername->text().isEmpty()) {
        user->setNickName(txtPersönlichBenutzername->text());
    } else {
        // "Restored" here means that the setter is not called, so the user object keeps its old
        // name. The message does not stop the saving.
        message(175, "Sie haben Ihren Nickname auf der Registerkarte \"Persönlich\" gelöscht.", 176,
                "Dieser wird jedoch zwingend benötigt und wurde daher wiederhergestellt.");
    }

    // A changed profile is sent with the next daily service contact.
    const auto differs = [](const QString &stored, const QComboBox *list) {
        return stored.compare(list->currentText(), Qt::CaseInsensitive) != 0;
    };
    // Compares with the stored values and must therefore stay in front of the three setters that
    // overwrite them. A difference in letter case alone does not count. The flag is raised here
    // but not cleared, so an earlier change still waiting is not lost.
    if (differs(user->Geburtsjahr(), cboGeburtsjahr) || differs(user->Land(), cboLand) ||
        differs(user->Bundesland(), cboBundesland))
        user->setUserDataHasChanged(true);
    user->setGeburtsjahr(cboGeburtsjahr->currentText());
    user->setLand(cboLand->currentText());
    user->setBundesland(cboBundesland->currentText());

    // Receives number and text of a failed save, which then go to the log like the failures above.
    ErrPair err;
    if (!user->Save(err))
        return failure(err.lngErrNo, err.strErrDescr);
    return true;
}

// The number beside each text is the module as it is stored. LoadSettings() selects by position,
// as number minus one, while SaveSettings() reads the number, so the entries must stay in this
// order without gaps.
void frmEinstellungen::GetStartModules()
{
    cboAllgemeinStartmodul->clear();
    cboAllgemeinStartmodul->addItem(GetString(184, QStringLiteral("Audio")), 1);
    cboAllgemeinStartmodul->addItem(GetString(185, QStringLiteral("Video")), 2);
    cboAllgemeinStartmodul->addItem(GetString(186, QStringLiteral("Cover")), 3);
    cboAllgemeinStartmodul->addItem(GetString(187, QStringLiteral("DVD-Archiv")), 4);
}

// Fills both drive lists with the same optical drives and then selects the stored ones. The
// settings hold the device alone, while the entries also show the type, so the text to look for
// has to be put together again below.
void frmEinstellungen::GetCDDrives()
{
    User *user = g_objUser.get();
    if (!user) {
        logSub(ErrObjectNotSet, QStringLiteral("Object variable or With block variable not set"),
               QStringLiteral("GetCDDrives"));
        return;
    }
    const General general;
    cboAllgemeinCDDVDCDROM->clear();
    cboAllgemeinCDDVDDVDROM->clear();
    // The entry for "no drive" stores "-" for the DVD drive and nothing for
    // the CD drive (the settings' own "none" of each).
    const QString notPresent = GetString(188, QStringLiteral("-- Nicht vorhanden --"));
    cboAllgemeinCDDVDCDROM->addItem(notPresent, QString());
    cboAllgemeinCDDVDDVDROM->addItem(notPresent, QStringLiteral("-"));

    // Every optical drive once, by its device path, in ascending order.
    QStringList devices;
    for (const DriveInfo &drive : DriveProbe::instance().drives()) {
        if (drive.kind == DriveInfo::Kind::Optical && !devices.contains(drive.device))
            devices << drive.device;
    }
    devices.sort(Qt::CaseInsensitive);
    // The types accepted as optical. The selection further down builds its texts from the same
    // three words, so the spelling has to agree.
    const QStringList opticalTypes = {QStringLiteral("CD-ROM"), QStringLiteral("DVD-ROM"),
                                      QStringLiteral("CD/DVD-ROM")};
    for (const QString &device : std::as_const(devices)) {
        // The type text comes from General; a drive for which it gives another word does not get
        // into the lists.
        const QString type = general.GetQuellDevices(device);
        if (!opticalTypes.contains(type, Qt::CaseInsensitive))
            continue;
        // Device X of type CD-ROM reads "X: CD-ROM". The bare device is kept as the entry's data,
        // and that is what SaveSettings() stores.
        const QString entry = device + QStringLiteral(": ") + type;
        cboAllgemeinCDDVDCDROM->addItem(entry, device);
        cboAllgemeinCDDVDDVDROM->addItem(entry, device);
    }
    // Adding the first entry selects it by itself, so the selection is cleared before the stored
    // drives are looked up.
    cboAllgemeinCDDVDCDROM->setCurrentIndex(-1);
    cboAllgemeinCDDVDDVDROM->setCurrentIndex(-1);

    // A stored drive that is no longer there is told once per list.
    const auto select = [this](QComboBox *list, const QString &text) {
        if (selectText(list, text))
            return;
        Services::messages().show(
            GetString(189,
                      QStringLiteral("Eines der eingestellten CD-Laufwerke ist nicht vorhanden "
                                     "oder verfügbar.")) +
                QStringLiteral("\n\n") +
                GetString(190, QStringLiteral("Bitte überprüfen Sie Ihre Einstellungen.")),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
    };
    const QString cd = user->CDROMLetter();
    const QString dvd = user->DVDROMLetter();
    const auto same = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    // The type is concluded from the settings: one device stored for both uses is looked up as a
    // combined drive, two different ones as CD-ROM and DVD-ROM. With "X" and "X" both lists look
    // for "X: CD/DVD-ROM"; with "X" and "Y" they look for "X: CD-ROM" and "Y: DVD-ROM".
    if (!cd.isEmpty() && !dvd.isEmpty() && same(cd, dvd)) {
        select(cboAllgemeinCDDVDCDROM, cd + QStringLiteral(": CD/DVD-ROM"));
        select(cboAllgemeinCDDVDDVDROM, cd + QStringLiteral(": CD/DVD-ROM"));
    }
    if (!cd.isEmpty() && !same(cd, dvd))
        select(cboAllgemeinCDDVDCDROM, cd + QStringLiteral(": CD-ROM"));
    if (!dvd.isEmpty() && dvd != QLatin1String("-") && !same(dvd, cd))
        select(cboAllgemeinCDDVDDVDROM, dvd + QStringLiteral(": DVD-ROM"));
    // For the DVD drive "-" is the stored "none". An empty value is something else: it meets none
    // of the conditions here and leaves the DVD list without a selection.
    if (dvd == QLatin1String("-"))
        select(cboAllgemeinCDDVDDVDROM, notPresent);
    // For the CD drive it is the empty value that means "none".
    if (cd.isEmpty())
        select(cboAllgemeinCDDVDCDROM, notPresent);
}

void frmEinstellungen::GetCDDBServers()
{
    QSqlQuery query(connectionFor(DB_USER));
    query.setForwardOnly(true);
    // The collation is named in the statement itself, since a name cannot be bound as a value. It
    // gives the list the order that the rest of the SQL here compares by.
    if (!query.exec(QStringLiteral("SELECT * FROM tblCDDBServer ORDER BY [CDDB-Server] COLLATE ") +
                    SqliteLayer::CollationName)) {
        logSub(DbError::fromSqlError(query.lastError()), query.lastError().text(),
               QStringLiteral("GetCDDBServers"));
        return;
    }
    while (query.next()) {
        // This form of the entry is relied on twice: SaveSettings() cuts it at the bar, and
        // selectStoredCDDBServer() rebuilds it to find the stored server.
        cboAudioCDDBServer->addItem(query.value(QStringLiteral("CDDB-Server")).toString() +
                                    QStringLiteral(" | ") +
                                    query.value(QStringLiteral("CDDB-Server-Position")).toString());
    }
    // next() returns false at the end of the rows and on an error alike, so the error is asked for
    // afterwards. Rows read before it stay in the list.
    if (query.lastError().isValid())
        logSub(DbError::fromSqlError(query.lastError()), query.lastError().text(),
               QStringLiteral("GetCDDBServers"));
    cboAudioCDDBServer->setCurrentIndex(-1);
}

// Needs a user object and a list already filled. LoadSettings() sees to both: it returns early
// without a user and calls GetCDDBServers() first.
void frmEinstellungen::selectStoredCDDBServer()
{
    const QString server = g_objUser->CDDBServer();
    QSqlQuery query(connectionFor(DB_USER));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT [CDDB-Server-Position] FROM tblCDDBServer WHERE "
                                 "[CDDB-Server] = ? COLLATE ") +
                  SqliteLayer::CollationName);
    query.addBindValue(server);
    // The setting holds the server without its position, so the position is fetched to form the
    // full text of the entry. The first row found is used; without one the list stays unselected.
    if (query.exec() && query.next())
        selectText(cboAudioCDDBServer, server + QStringLiteral(" | ") + query.value(0).toString());
    // At most one row is read, so the statement may still be active. finish() releases it and with
    // it the hold on the database.
    query.finish();
    Services::events().processEvents();
}

void frmEinstellungen::GetDVDArchivTemplates()
{
    cboDVDArchivTemplate->clear();
    const QDir folder(QDir(AppFolders::templatesFolder()).filePath(QStringLiteral("DVD-Archiv")));
    // A missing folder is logged and leaves the list empty. LoadSettings() then finds neither the
    // stored style nor the standard one.
    if (!folder.exists()) {
        logSub(ErrPathNotFound, QStringLiteral("Path not found: ") + folder.path(),
               QStringLiteral("GetDVDArchivTemplates"));
        return;
    }
    // In the file system's order, not sorted.
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        // The ending is compared without its dot and in any letter case, so "Standard.html" is
        // taken and "Standard.htm" is not.
        if (!file.filePath().endsWith(QLatin1String("HTML"), Qt::CaseInsensitive))
            continue;
        const QString name = file.fileName();
        // Cuts at the last dot, so "a.b.html" is listed as "a.b". A file called just "html" has no
        // dot and keeps its name.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        cboDVDArchivTemplate->addItem(dot < 0 ? name : name.left(dot));
    }
    cboDVDArchivTemplate->setCurrentIndex(-1);
}

void frmEinstellungen::cmdOK_Click()
{
    // Saving lets window events run; a second press meanwhile is dropped.
    ReentryGuard guard(m_saving);
    // A refused or failed save leaves the dialog open, so the user can correct the input.
    if (!guard.entered() || !SaveSettings())
        return;
    Services::events().processEvents();
    accept();
}

void frmEinstellungen::cmdÜbernehmen_Click()
{
    // Uses the same flag as cmdOK_Click(), so neither button can start a save while the other's is
    // still running. The dialog stays open whatever the result.
    ReentryGuard guard(m_saving);
    if (guard.entered())
        SaveSettings();
}

void frmEinstellungen::cmdAbbrechen_Click()
{
    // Drops what is in the controls. Values already taken over with Übernehmen stay saved.
    reject();
}

// Block numbering makes sense only with automatic numbering, so its box follows the first one. The
// button depends on both boxes, hence the second rule runs along.
void frmEinstellungen::numberingRule1(const Numbering &page)
{
    page.chkBlocks->setEnabled(page.chkAuto->isChecked());
    numberingRule2(page);
}

// Both boxes are tested because a disabled block box keeps its tick: with automatic numbering off
// and blocks still ticked the button must be off.
void frmEinstellungen::numberingRule2(const Numbering &page)
{
    // Without the number-block manager the button has nothing to open.
    page.cmdConfig->setEnabled(page.chkAuto->isChecked() && page.chkBlocks->isChecked() &&
                               bool(subDialogs().numberBlocks));
}

void frmEinstellungen::openSubDialog(const std::function<void(const QString &)> &dialog,
                                     const QString &module)
{
    // Calling an empty std::function would throw, so a dialog that was not installed is simply not
    // opened.
    if (dialog)
        dialog(module);
}

void frmEinstellungen::cmdAudioCDDBOfflineCDDBFolder_Click()
{
    const General general;
    // A cancelled choice gives the empty default and so empties the box.
    txtAudioCDDBOfflineCDDBFolder->setText(general.BrowseForFolder(
        this, GetString(179, QStringLiteral("Bitte OfflineCDDB-Verzeichnis wählen")), QString()));
}

void frmEinstellungen::cmdVideoBrenvikOfflineDBFile_Click()
{
    // The present path is handed over and comes back when the built-in dialog is cancelled, so
    // setting the text then changes nothing. A new path also reaches the archive's page through
    // the mirror.
    txtVideoBrenvikOfflineDBFile->setText(
        SelectPlayerPath(GetString(180, QStringLiteral("OfflineBrenvik auswählen")),
                         GetString(181, QStringLiteral("OfflineBrenvik Datenbank (DVD-Archiv.db)")),
                         QStringLiteral("DVD-Archiv.db"), txtVideoBrenvikOfflineDBFile->text()));
}

void frmEinstellungen::cmdDVDArchivDatenbank_Click()
{
    txtDVDArchivDatenbank->setText(
        SelectPlayerPath(GetString(182, QStringLiteral("DVD-Archiv Datenbank auswählen")),
                         GetString(183, QStringLiteral("DVD-Archiv Datenbank (DVD-Archiv.db)")),
                         QStringLiteral("DVD-Archiv.db"), txtDVDArchivDatenbank->text()));
}

QString frmEinstellungen::SelectPlayerPath(const QString &strTitle, const QString &strFilterName,
                                           const QString &strFilter, const QString &strCurrentPath)
{
    // A name and a pattern together form "Name (pattern)", the way QFileDialog expects a filter:
    // "Katalog" with "*.db" gives "Katalog (*.db)". If either is empty the filter for programs is
    // used.
    const QString filter =
        !strFilterName.isEmpty() && !strFilter.isEmpty()
            ? strFilterName + QStringLiteral(" (") + strFilter + QLatin1Char(')')
            : GetString(191, QStringLiteral("Programme ")) + QStringLiteral("(EXE) (*.exe)");
    // Databases are the catalogue's files; anything else is a program.
    const AppFolders::FileKind kind = strFilter.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
                                          ? AppFolders::FileKind::Catalogue
                                          : AppFolders::FileKind::Programs;
    QString chosen;
    // An installed chooser takes the place of the dialog, and its answer is returned as it is,
    // even when empty. Keeping the present path on a cancel is then up to the chooser.
    if (fileChooser()) {
        chosen = fileChooser()(this, strTitle, filter, strCurrentPath);
    } else {
        // The file need not exist; a cancel keeps the current path.
        QFileDialog dlgOpen(this, strTitle, AppFolders::dialogStartFolder(kind, strCurrentPath),
                            filter);
        dlgOpen.setObjectName(QStringLiteral("dlgOpen"));
        dlgOpen.setAcceptMode(QFileDialog::AcceptOpen);
        dlgOpen.setFileMode(QFileDialog::AnyFile);
        // Preselects the present file by name, when there is one.
        if (!strCurrentPath.isEmpty())
            dlgOpen.selectFile(strCurrentPath);
        if (dlgOpen.exec() != QDialog::Accepted || dlgOpen.selectedFiles().isEmpty())
            return strCurrentPath;
        chosen = dlgOpen.selectedFiles().constFirst();
    }
    // The folder is remembered for the next time only when a different file was chosen; an empty
    // or unchanged answer says nothing new.
    if (!chosen.isEmpty() && chosen != strCurrentPath)
        AppFolders::rememberFolder(kind, chosen);
    return chosen;
}

void frmEinstellungen::cboLand_Click()
{
    // Runs for the user's choice and also while loading, where LoadSettings() clears the
    // preselected first state again. A country without states leaves the list unselected.
    GetBundesländer(cboLand->currentText(), cboBundesland);
    cboBundesland->setCurrentIndex(cboBundesland->count() > 0 ? 0 : -1);
}

void frmEinstellungen::chkAudioTagWriting_Click(bool checked)
{
    // Only for the user's own tick; loading the stored value warns nobody.
    if (!checked || mblnIsLoading)
        return;
    // Information only: the box stays ticked, and the setting is stored with the next save.
    Services::messages().show(
        GetString(201, QStringLiteral("Bitte beachten Sie, dass es Programme gibt, die Tags einer "
                                      "Multimediadatei nicht standardmäßig (gemäß der "
                                      "Formatdefinition) speichern.")) +
            QLatin1Char('\n') +
            GetString(202, QStringLiteral("In diesem Fall kann das Zurückschreiben der Details "
                                          "durch Tavlin u. U. dazu führen, dass die entsprechende "
                                          "Datei nicht mehr abgespielt werden kann.")) +
            QStringLiteral("\n\n") +
            GetString(203,
                      QStringLiteral("Bitte haben Sie Verständnis dafür, dass Quorbel (Tavlin) "
                                     "keine Garantie für das Zurückschreiben von "
                                     "Tag-Informationen übernehmen kann.")) +
            QLatin1Char('\n') +
            GetString(204,
                      QStringLiteral("Im Zweifelsfall deaktivieren Sie das automatische "
                                     "Zurückschreiben von Tag-Informationen an dieser Stelle.")),
        MessageService::Icon::Information, MessageService::Buttons::Ok,
        MessageService::defaultTitle(), this);
}
