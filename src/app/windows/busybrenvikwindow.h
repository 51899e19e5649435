#pragma once

#include "app/windows/busywindow.h"

class ctlZintra;

// Busy window of a DVD information look-up: an animation and the wait
// cursor while it is loaded.
class frmAnimationBrenvik : public BusyWindow
{
    Q_OBJECT

public:
    static frmAnimationBrenvik *instance(QWidget *owner = nullptr);
    static frmAnimationBrenvik *loadedInstance();

    ::ctlZintra *ctlZintra = nullptr;

protected:
    void unloadHandler() override;

private:
    explicit frmAnimationBrenvik(QWidget *owner);
};
