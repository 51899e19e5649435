#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

// The small about box that the companion controls show from their
// ShowAbout member: the component's name, its version (major.minor) and a
// line naming the maker. Its texts are not localised.
class frmInfo : public QDialog
{
    Q_OBJECT

public:
    frmInfo(const QString &componentName, int majorVersion, int minorVersion, const QPixmap &icon,
            QWidget *parent = nullptr);

    // "Steuerelement <name>,", "Version <major>.<minor>", maker line.
    static QString infoText(const QString &componentName, int majorVersion, int minorVersion);
    static QString makerLine();

    // Shows a fresh box modally, without an owner, and releases it after it
    // has closed.
    static void showFor(const QString &componentName, int majorVersion, int minorVersion,
                        const QPixmap &icon);

    QLabel *imgIcon = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *cmdOK = nullptr;
};
