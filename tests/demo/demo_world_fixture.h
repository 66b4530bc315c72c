// The demo world, made once per test program.
#pragma once

#include "demo/world.h"

inline const world::GameWorld& DemoWorld() {
  static const world::GameWorld world = demo::BuildDemoWorld();
  return world;
}
