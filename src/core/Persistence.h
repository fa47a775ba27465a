#pragma once

// The settings that survive a restart: the defaults store and the repositories over it.
#include "core/DefaultsStore.h"
#include "core/LocationRepository.h"
#include "core/MemoryDefaultsStore.h"
#include "core/ProfileRepository.h"
#include "core/ProjectRepository.h"
#include "core/RouteRepository.h"
