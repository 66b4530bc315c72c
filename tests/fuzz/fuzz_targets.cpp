/*
 * Pairs each target's name with its body; the header declares the array without a length, so new
 * entries must go above the null one.
 */
#include "tests/fuzz/fuzz_targets.h"

const FuzzTarget kFuzzTargets[] = {
    {"vl_read", FuzzVlRead},
    {"vl_write", FuzzVlWrite},
    {"image_files", FuzzImageFiles},
    {"game_files", FuzzGameFiles},
    {"palettes_flx", FuzzPalettesFlx},
    {"trans_table", FuzzTransTable},
    {"world_shapes", FuzzWorldShapes},
    {"world_objects", FuzzWorldObjects},
    {"world_load", FuzzWorldLoad},
    {"zip_members", FuzzZipMembers},
    {"exult_records", FuzzExultRecords},
    {"texts", FuzzTexts},
    {"save_words", FuzzSaveWords},
    {nullptr, nullptr},
};
