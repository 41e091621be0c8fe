// Loading the asset table (state/asset_table.h) once at start-up.
#pragma once

#include "state/asset_table.h"

// Loads the whole table in its fixed order.
void load_assets();
