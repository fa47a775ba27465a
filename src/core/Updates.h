#pragma once

// The update manifest with its rules and the comparison with the running build.
#include "core/UpdateEvaluator.h"
#include "core/UpdateManifest.h"
