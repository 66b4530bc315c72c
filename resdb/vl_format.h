// Inside the library: the byte form of header fields and directory entries.
#pragma once

#include <cstdint>

#include "platform/little_endian.h"
#include "resdb/vl_database.h"

// Entry fields from 27 bytes. A name field without its zero keeps its first
// 12 characters, so that the name in memory is always a terminated string.
void DecodeEntry(const std::uint8_t* bytes, VLEntry* entry);
void EncodeEntry(const VLEntry& entry, std::uint8_t* bytes);
