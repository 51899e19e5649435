#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class ctlOrvane;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

// The window both look-up components show to pick one preview cover among
// several found: a header, a frame with the candidates as rows (a selection
// button, the picture and labelled values), a scroll bar and OK / cancel.
// The window grows with the second and third row and scrolls from the
// fourth on. A component derives its wizard from it, fills the rows and
// decides what OK does.
class PreviewCoverWizard : public QDialog
{
    Q_OBJECT

public:
    // One labelled value of a row: the caption label's object name and
    // German text; the value label is named with "Value" for "Label".
    using Caption = QPair<QString, QString>;

    struct Design
    {
        QString caption;      // window caption and header title
        QString description;  // header description
        QString frameCaption; // "Wählen Sie das passende Vorschaucover:"
        QList<Caption> captions;
        int pictureWidthTwips = 1365;
        int pictureHeightTwips = 1365;
        int valueWidthTwips = 2040;
    };

    explicit PreviewCoverWizard(const Design &design, QWidget *parent = nullptr);
    ~PreviewCoverWizard() override;

    // Adds the next row (the first one exists from the start) and returns
    // its index; the window grows for rows 1 and 2, the scroll bar takes
    // over from row 3 on.
    int loadRow();
    int rowCount() const { return m_rows.size(); }
    // Empties a row's picture and values; its captions stay.
    void clearRow(int row);
    void setValue(int row, int field, const QString &text);
    QString value(int row, int field) const;
    void setCaption(int row, int field, const QString &text);
    QString caption(int row, int field) const;
    // The row's picture file; the picture shows only when the file's bytes
    // decode as an image.
    void setPictureFile(int row, const QString &path);
    QString pictureFile(int row) const;
    bool hasPicture(int row) const;

    // optSelection_Click: only one row stays ticked.
    void selectRow(int row);
    int selectedRow() const { return m_selected; }
    void resetSelection();

    // Scroll position in rows (vScroll_Change).
    void scrollTo(int value);
    int rowHeightPixels() const;
    int stripTop() const;

    ctlOrvane *header = nullptr;
    QGroupBox *fraStep1 = nullptr;
    QScrollBar *vScroll = nullptr;
    QWidget *fraLimiter = nullptr;
    QWidget *fraScroll = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbort = nullptr;

    struct Row
    {
        QWidget *styler = nullptr; // XP_Styler_01: the button's own container
        QRadioButton *optSelection = nullptr;
        QLabel *picMiniCover = nullptr;
        QList<QLabel *> captionLabels;
        QList<QLabel *> valueLabels;
        QString pictureFile;
        bool hasPicture = false;
    };
    const Row &row(int index) const { return m_rows.at(index); }

Q_SIGNALS:
    void okClicked();
    void helpRequested();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    // Back to the design: rows 1 and up removed, no row ticked.
    void resetRows();

private:
    void buildRow(int index);
    void placeStrip();

    Design m_design;
    QList<Row> m_rows;
    int m_selected = -1;
    int m_scroll = 0;
};
