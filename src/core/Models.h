#pragma once

// The system's data values: workspace settings with their column geometry, and kept locations.
#include "core/ColumnRatios.h"
#include "core/Coordinate.h"
#include "core/Geometry.h"
#include "core/Route.h"
#include "core/RouteFileReader.h"
#include "core/RouteFormatter.h"
#include "core/RouteGeometry.h"
#include "core/RouteRun.h"
#include "core/RouteSimplifier.h"
#include "core/SavedRoute.h"
#include "core/StoredLocation.h"
#include "core/WorkspaceLayout.h"
#include "core/WorkspaceProfile.h"
