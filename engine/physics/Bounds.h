// The one world-space box and ray type, shared by physics and rendering.
#pragma once

#include "engine/core/Bounds.h"
