#pragma once

#include "pluginsdk/ZamoPlugin.h"

namespace zamo {

// The document functions a native tool plugin may call during one pointer
// event, over the engine of the document the canvas hands it. Each checks
// what it is given and answers ZAMO_ERR_USER for bad arguments or a failure.
const ZamoEngineApi& NativeEngineApi();

}  // namespace zamo
