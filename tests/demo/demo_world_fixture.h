// The demo world, made once per test program.
#pragma once

#include "demo/world.h"

inline const GameWorld& DemoWorld() {
  static const GameWorld world = BuildDemoWorld();
  return world;
}
