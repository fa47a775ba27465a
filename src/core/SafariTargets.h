#pragma once

// Safari's inspectable pages: the page value, the choice among pages, and the Develop-menu snapshot
// with the parser that reads pages out of it.
#include "core/AccessibilityMenuNode.h"
#include "core/SafariMenuTargetParser.h"
#include "core/SafariTarget.h"
