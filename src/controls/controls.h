#pragma once

// The window-decoration controls: form header, settings-page header,
// animated picture, and the about box the companion controls share.
#include "controls/ctl_esmolt.h"
#include "controls/ctlorvane.h"
#include "controls/ctlzintra.h"
#include "controls/frminfo.h"
#include "controls/previewcoverwizard.h"
#include "controls/propertybag.h"
