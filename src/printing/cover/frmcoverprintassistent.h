#pragma once

#include <QDialog>

class ctlOrvane;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The cover print wizard: one page with the cover-print settings (printer,
// simple or extended CD front, cut lines, the cover name on the inside and
// its font, the centres of the two disc pictures). However it closes it
// stores the settings into the user's options; Init tells whether the user
// goes on to the print window.
class frmCoverPrintAssistent : public QDialog
{
    Q_OBJECT

public:
    // The load: shows the stored settings and the installed printers.
    explicit frmCoverPrintAssistent(QWidget *parent = nullptr);

    // Shows the window modally; true after "Weiter" (or Enter).
    bool Init();

    // Opens the font dialog for the cover name.
    void cmdSelectCoverFont_Click();
    bool coverFontBold() const { return mblnCoverFontBold; }
    bool coverFontItalic() const { return mblnCoverFontItalic; }

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraDruckeinstellungen = nullptr;
    QLabel *imgCoverEinfach = nullptr;
    QRadioButton *optCDFrontEinfach = nullptr;
    QLabel *imgCoverErweitert = nullptr;
    QRadioButton *optCDFrontErweitert = nullptr;
    QFrame *linTrenner = nullptr;
    QLabel *imgCDCoverPos = nullptr;
    QGroupBox *fraCDPositionen = nullptr;
    QLabel *lblLeft = nullptr;
    QLabel *lblRight = nullptr;
    QLabel *lblCDPos1 = nullptr;
    QLabel *lblCDPos2 = nullptr;
    QLineEdit *txtCD1Posx = nullptr;
    QLineEdit *txtCD1Posy = nullptr;
    QLineEdit *txtCD2Posx = nullptr;
    QLineEdit *txtCD2Posy = nullptr;
    QList<QLabel *> lblEinheitCDPos;
    QGroupBox *fraCoverFonts = nullptr;
    QLabel *lblCoverFont = nullptr;
    QLineEdit *txtCoverFont = nullptr;
    QLabel *lblCoverFontSize = nullptr;
    QLineEdit *txtCoverFontSize = nullptr;
    QLabel *lblCoverFontBSP = nullptr;
    QLineEdit *txtCoverFontBSP = nullptr;
    QPushButton *cmdSelectCoverFont = nullptr;
    QLabel *lblCoverPrinter = nullptr;
    QComboBox *cboCoverPrinter = nullptr;
    QCheckBox *chkPrintCutLines = nullptr;
    QCheckBox *chkPrintCovername = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    QPushButton *cmdStep1_Weiter = nullptr;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void GetPrinters();
    void storeSettings();
    void cmdStep1_Weiter_Click();
    void cmdAbbrechen_Click();
    void setSampleFont();

    bool mblnContinue = false;
    bool mblnCoverFontBold = false;
    bool mblnCoverFontItalic = false;
    bool m_stored = false;
};
