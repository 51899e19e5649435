#pragma once

#include <QDialog>

class ctlOrvane;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Stores the filter that the filter editor built as a node of the category
// tree: a new filter gets its name and icon here and becomes a row in the
// folder it was started from; a stored filter is written back into its row
// without the dialog being shown.
class frmSaveFilter : public QDialog
{
    Q_OBJECT

public:
    explicit frmSaveFilter(QWidget *parent = nullptr);

    // True when the filter was stored; strNodeName then holds the stored
    // node's key and blnCreateFilter is false. False when cancelled or
    // failed; the arguments stay as they were.
    bool Init(const QString &strMainNodeName, const QString &strNodeFilter,
              const QString &strNodeFilterInXML, QString &strNodeName, bool &blnCreateFilter);

    void cmdSpeichern_Click();
    void cmdAbbrechen_Click();

    ctlOrvane *header() const { return ctlOrvane_; }
    QLineEdit *txtMainNode = nullptr;
    QComboBox *imgcboIcons = nullptr;
    QLineEdit *txtFilterName = nullptr;
    QPushButton *cmdSpeichern = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();

    ctlOrvane *ctlOrvane_ = nullptr;
    QString mstrNodeFilter;
    QString mstrNodeFilterInXML;
    QString mstrNodeBaseName;
    bool mblnFilterSaved = false;
    QString mstrNewNodeName;
};
