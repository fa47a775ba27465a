#pragma once

// Simulator control: outside commands, the simctl command lines, the device list and the service.
#include "core/CommandRunning.h"
#include "core/FoundationProcessRunner.h"
#include "core/ProcessCommand.h"
#include "core/SimctlCommandBuilder.h"
#include "core/SimctlService.h"
#include "core/SimulatorControlError.h"
#include "core/SimulatorControlling.h"
#include "core/SimulatorDevice.h"
#include "core/SimulatorDeviceParser.h"
