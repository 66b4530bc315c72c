// Where an encoder puts the bytes it makes, in order: an open file, or memory
// (for tests and for tools that keep the bytes). Encoders write to a sink;
// their forms that take a path are thin wrappers around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct ByteSink {
  // Takes size_bytes bytes; answers false when it could not take them all.
  bool (*put)(void* context, const std::uint8_t* bytes, std::size_t size_bytes) = nullptr;
  void* context = nullptr;
  bool failed = false;  // a put answered false; later bytes are dropped
};

void SinkPut(ByteSink* sink, const std::uint8_t* bytes, std::size_t size_bytes);
void SinkPutByte(ByteSink* sink, std::uint8_t byte);

// A sink that writes to an open stream, and one that appends to bytes.
ByteSink FileSink(std::FILE* file);
ByteSink MemorySink(std::vector<std::uint8_t>* bytes);
