#include "tests/fuzz/fuzz_targets.h"

const FuzzTarget kFuzzTargets[] = {
    {"vl_read", FuzzVlRead},
    {"vl_write", FuzzVlWrite},
    {"image_files", FuzzImageFiles},
    {"game_files", FuzzGameFiles},
    {"palettes_flx", FuzzPalettesFlx},
    {"trans_table", FuzzTransTable},
    {nullptr, nullptr},
};
