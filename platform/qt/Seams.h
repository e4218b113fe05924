// Where a test stands in for the person at the screen: the seams of platform/common/LayerSeams.h, over this layer's
// types.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QString>

namespace platform::seams {

// The filter of a file dialog, as the layer's dialogs hold it.
using FilterText = QString;

} // namespace platform::seams

#include "platform/common/LayerSeams.h"
