// The world that the renderer's entry points loaded, for the other entry
// points of the same module; null before a load succeeds.
#pragma once

#include "world/world.h"

const world::World* VantrelLoadedWorld();
