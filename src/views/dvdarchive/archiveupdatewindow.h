#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// What the DVD archive view needs of the update window: Init in check mode
// (are updates waiting?) or full mode (download, unpack, install; modal),
// the folder a package is unpacked into, and InstallUpdate once for every
// unpacked package, which the view answers with the import.
class ArchiveUpdateWindow : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ArchiveUpdateWindow() override = default;

    virtual bool Init(QString &strLastUpdateVersion, QString &strLastUpdateVersionHD,
                      bool blnCheckOnlyAvailability) = 0;
    // The folder the packages are unpacked into.
    virtual QString updateFolder() const = 0;

Q_SIGNALS:
    void InstallUpdate(const QString &strCurrentUpdateVersion, bool blnIsHDUpdate,
                       bool &blnWasSuccessFull);
};

namespace ArchiveUpdateWindows {

using Factory = std::function<std::unique_ptr<ArchiveUpdateWindow>(QWidget *parent)>;

// The online update window; tests put a fake in its place (an empty
// factory brings the real one back).
void setFactory(Factory factory);
std::unique_ptr<ArchiveUpdateWindow> create(QWidget *parent);

} // namespace ArchiveUpdateWindows
