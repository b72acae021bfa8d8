// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "rig/MeterScale.h"  // IWYU pragma: export
