/*
 * Shows candidate covers as rows in a clipped strip and keeps track of the one that is ticked.
 * buildRow creates the widgets of a row inside fraScroll, and placeStrip sizes the strip and the
 * window fraLimiter cuts out of it; every change in the number of rows has to end with placeStrip.
 * Scrolling moves the whole strip up by whole rows behind fraLimiter. Row 0 exists from
 * construction on and is never removed, because later rows copy its captions and all heights are
 * measured on it.
 */
#include "controls/previewcoverwizard.h"

#include "controls/ctlorvane.h"
#include "controls/twips.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Rows shown at once: placeStrip limits the visible height to this many, and loadRow derives the
// scroll range from it.
constexpr int VisibleRows = 3;
}

PreviewCoverWizard::PreviewCoverWizard(const Design &design, QWidget *parent)
    : QDialog(parent), m_design(design)
{
    setWindowTitle(design.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    header = new ctlOrvane(this);
    header->setObjectName(QStringLiteral("ctlOrvane"));
    header->setFormTitle(design.caption);
    header->setFormDescription(design.description);

    fraStep1 = new QGroupBox(design.frameCaption, this);
    fraStep1->setObjectName(QStringLiteral("fraStep1"));
    QFont bold = fraStep1->font();
    bold.setBold(true);
    // Child widgets inherit this bold font, which is why buildRow gives the captions and values a
    // normal one of their own.
    fraStep1->setFont(bold);

    fraLimiter = new QWidget(fraStep1);
    fraLimiter->setObjectName(QStringLiteral("fraLimiter"));
    fraScroll = new QWidget(fraLimiter);
    fraScroll->setObjectName(QStringLiteral("fraScroll"));
    auto *strip = new QVBoxLayout(fraScroll);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);

    vScroll = new QScrollBar(Qt::Vertical, fraStep1);
    vScroll->setObjectName(QStringLiteral("vScroll"));
    // With only the first row there is nothing to scroll; loadRow widens the range and enables the
    // bar when needed.
    vScroll->setRange(0, 0);
    vScroll->setPageStep(1);
    vScroll->setEnabled(false);
    connect(vScroll, &QScrollBar::valueChanged, this, &PreviewCoverWizard::scrollTo);

    auto *frame = new QHBoxLayout(fraStep1);
    frame->addWidget(fraLimiter, 1);
    frame->addWidget(vScroll);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdAbort = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbort->setObjectName(QStringLiteral("cmdAbort"));
    // Neither button answers Enter.
    cmdOK->setAutoDefault(false);
    cmdAbort->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &PreviewCoverWizard::okClicked);
    connect(cmdAbort, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbort);

    auto *body = new QVBoxLayout;
    body->addWidget(fraStep1);
    body->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(header);
    outer->addLayout(body);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    body->setContentsMargins(margin, 0, margin, margin);
    // The dialog follows the size hint of its layout, so it grows or shrinks by itself when
    // placeStrip changes the height of the strip.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Row 0 has to be built before placeStrip, which takes its measurements from it.
    buildRow(0);
    placeStrip();
}

PreviewCoverWizard::~PreviewCoverWizard() = default;

// Builds the widgets of one row and appends them to m_rows. The index has to equal the current
// number of rows, since it is stored in the widgets and captured by the click handler. The caller
// runs placeStrip afterwards.
void PreviewCoverWizard::buildRow(int index)
{
    Row r;
    auto *line = new QWidget(fraScroll);
    // "Scroll" keeps the row out of the localisation keys.
    line->setObjectName(QStringLiteral("rowScroll%1").arg(index));
    auto *grid = new QGridLayout(line);
    // A little air under each card, so neighbouring pictures do not touch.
    grid->setContentsMargins(0, 0, 0, style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    r.styler = new QWidget(line);
    r.styler->setObjectName(QStringLiteral("XP_Styler_01"));
    auto *stylerLayout = new QVBoxLayout(r.styler);
    stylerLayout->setContentsMargins(0, 0, 0, 0);
    r.optSelection = new QRadioButton(r.styler);
    r.optSelection->setObjectName(QStringLiteral("optSelection"));
    r.optSelection->setProperty("Index", index);
    // Each button stands alone: the wizard itself clears the earlier one.
    r.optSelection->setAutoExclusive(false);
    stylerLayout->addWidget(r.optSelection);
    // clicked is raised by the user and not by setChecked, so selectRow can tick buttons without
    // calling itself again.
    connect(r.optSelection, &QRadioButton::clicked, this, [this, index] { selectRow(index); });

    r.picMiniCover = new QLabel(line);
    r.picMiniCover->setObjectName(QStringLiteral("picMiniCover"));
    r.picMiniCover->setFrameShape(QFrame::Box);
    r.picMiniCover->setScaledContents(true);
    r.picMiniCover->setFixedSize(Twips::toPixels(m_design.pictureWidthTwips),
                                 Twips::toPixels(m_design.pictureHeightTwips));

    const int fields = int(m_design.captions.size());
    grid->addWidget(r.styler, 0, 0, fields, 1, Qt::AlignVCenter);
    grid->addWidget(r.picMiniCover, 0, 1, fields, 1, Qt::AlignTop);
    QFont normal = font();
    normal.setBold(false);
    for (int f = 0; f < fields; ++f) {
        const Caption &c = m_design.captions.at(f);
        // The first row takes its captions from the design; later rows copy the present text of
        // row 0, so a caption changed there with setCaption carries over to rows added afterwards.
        auto *captionLabel =
            new QLabel(index == 0 ? c.second : m_rows.at(0).captionLabels.at(f)->text(), line);
        captionLabel->setObjectName(c.first);
        captionLabel->setProperty("Index", index);
        captionLabel->setFont(normal);
        // The value label's name is derived from the caption's: a caption named "lblLabel" would
        // get a value label named "lblValue".
        QString valueName = c.first;
        valueName.replace(QStringLiteral("Label"), QStringLiteral("Value"));
        auto *valueLabel = new QLabel(line);
        valueLabel->setObjectName(valueName);
        valueLabel->setProperty("Index", index);
        valueLabel->setFont(normal);
        // Values are shown literally, so markup in a text is not interpreted.
        valueLabel->setTextFormat(Qt::PlainText);
        valueLabel->setMinimumWidth(Twips::toPixels(m_design.valueWidthTwips));
        grid->addWidget(captionLabel, f, 2);
        grid->addWidget(valueLabel, f, 3);
        r.captionLabels.append(captionLabel);
        r.valueLabels.append(valueLabel);
    }
    grid->setColumnStretch(3, 1);
    static_cast<QVBoxLayout *>(fraScroll->layout())->addWidget(line);
    m_rows.append(r);
}

// The scroll maximum is the number of rows that do not fit. With index 2 it is max(0, 3 - 3) = 0
// and the bar stays disabled; with index 3 it is 1 and the bar is enabled.
int PreviewCoverWizard::loadRow()
{
    const int index = int(m_rows.size());
    buildRow(index);
    vScroll->setMaximum(qMax(0, index + 1 - VisibleRows));
    vScroll->setEnabled(index + 1 > VisibleRows);
    placeStrip();
    return index;
}

int PreviewCoverWizard::rowHeightPixels() const
{
    // The parent of the styler is the row's outermost widget. Its size hint in row 0 stands for
    // the height of every row.
    return m_rows.isEmpty() ? 0 : m_rows.at(0).styler->parentWidget()->sizeHint().height();
}

// Brings strip, clip window and scroll bar in line with the number of rows. Safe to call
// repeatedly, as it works only from m_rows, m_scroll and the current size hints.
void PreviewCoverWizard::placeStrip()
{
    const int rowHeight = rowHeightPixels();
    const int visible = qMin(int(m_rows.size()), VisibleRows);
    fraScroll->adjustSize();
    // The strip is as wide as the clip window but never narrower than its content, and as high as
    // all rows together; only the clip window is limited to the visible ones.
    fraScroll->resize(fraLimiter->width() > 0
                          ? qMax(fraLimiter->width(), fraScroll->sizeHint().width())
                          : fraScroll->sizeHint().width(),
                      rowHeight * int(m_rows.size()));
    fraLimiter->setFixedHeight(rowHeight * visible);
    fraLimiter->setMinimumWidth(fraScroll->sizeHint().width());
    vScroll->setFixedHeight(rowHeight * visible);
    fraScroll->move(0, -m_scroll * rowHeight);
    // The window takes its new height now, not at the next event.
    fraStep1->updateGeometry();
    if (layout())
        layout()->activate();
}

// Row n of the strip lands at the top edge: with rows 120 pixels high, value 2 moves the strip to
// y = -240. The position is kept so that placeStrip can restore it.
void PreviewCoverWizard::scrollTo(int value)
{
    m_scroll = value;
    fraScroll->move(0, -value * rowHeightPixels());
}

int PreviewCoverWizard::stripTop() const
{
    return fraScroll->y();
}

void PreviewCoverWizard::clearRow(int row)
{
    Row &r = m_rows[row];
    r.picMiniCover->clear();
    r.pictureFile.clear();
    r.hasPicture = false;
    for (QLabel *label : std::as_const(r.valueLabels))
        label->clear();
}

void PreviewCoverWizard::setValue(int row, int field, const QString &text)
{
    m_rows[row].valueLabels.at(field)->setText(text);
}

QString PreviewCoverWizard::value(int row, int field) const
{
    return m_rows.at(row).valueLabels.at(field)->text();
}

void PreviewCoverWizard::setCaption(int row, int field, const QString &text)
{
    m_rows[row].captionLabels.at(field)->setText(text);
}

QString PreviewCoverWizard::caption(int row, int field) const
{
    return m_rows.at(row).captionLabels.at(field)->text();
}

// The path is remembered even if no picture can be shown, so pictureFile and hasPicture have to be
// asked separately. The old picture is cleared first and does not survive a failed load.
void PreviewCoverWizard::setPictureFile(int row, const QString &path)
{
    Row &r = m_rows[row];
    r.pictureFile = path;
    r.picMiniCover->clear();
    r.hasPicture = false;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // The bytes come from outside: only a picture that decodes is shown.
    QImage image;
    // At most 16 MiB are read, which bounds the memory a large file can take here.
    if (!image.loadFromData(file.read(16 * 1024 * 1024)) || image.isNull())
        return;
    r.picMiniCover->setPixmap(QPixmap::fromImage(image));
    r.hasPicture = true;
}

QString PreviewCoverWizard::pictureFile(int row) const
{
    return m_rows.at(row).pictureFile;
}

bool PreviewCoverWizard::hasPicture(int row) const
{
    return m_rows.at(row).hasPicture;
}

// Unticks the earlier row, then ticks the new one. A row out of range is still stored as the
// selection but ticks nothing.
void PreviewCoverWizard::selectRow(int row)
{
    if (m_rows.size() >= 2 && m_selected >= 0 && m_selected < m_rows.size() && m_selected != row)
        m_rows[m_selected].optSelection->setChecked(false);
    m_selected = row;
    // With auto-exclusion off, clicking a ticked button unticks it before the click arrives here;
    // this ticks it again, so a row cannot be deselected by a second click.
    if (row >= 0 && row < m_rows.size())
        m_rows[row].optSelection->setChecked(true);
}

void PreviewCoverWizard::resetSelection()
{
    m_selected = -1;
    for (Row &r : m_rows)
        r.optSelection->setChecked(false);
}

void PreviewCoverWizard::resetRows()
{
    while (m_rows.size() > 1) {
        Row r = m_rows.takeLast();
        // Deleting the row's outermost widget deletes its children too, and all pointers in r
        // dangle from here on.
        delete r.styler->parentWidget();
    }
    clearRow(0);
    resetSelection();
    m_scroll = 0;
    // The row count is already down to one here, and placeStrip comes last so that it measures the
    // remaining row at scroll position 0.
    vScroll->setValue(0);
    vScroll->setMaximum(0);
    vScroll->setEnabled(false);
    placeStrip();
}

void PreviewCoverWizard::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        Q_EMIT helpRequested();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
