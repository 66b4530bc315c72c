/*
 * Carries encoded bytes to a file or a vector through one function pointer, whose context must be
 * of the type that function casts it to.
 */
#include "gfx/byte_sink.h"

namespace {

bool PutInFile(void* context, const std::uint8_t* bytes, std::size_t size_bytes) {
  return std::fwrite(bytes, 1, size_bytes, static_cast<std::FILE*>(context)) == size_bytes;
}

bool PutInMemory(void* context, const std::uint8_t* bytes, std::size_t size_bytes) {
  auto* memory = static_cast<std::vector<std::uint8_t>*>(context);
  memory->insert(memory->end(), bytes, bytes + size_bytes);
  return true;
}

}  // namespace

void SinkPut(ByteSink* sink, const std::uint8_t* bytes, std::size_t size_bytes) {
  // The test of failed comes first, so after one failure put is not called again and an encoder
  // can check failed once, at its end.
  if (!sink->failed && !sink->put(sink->context, bytes, size_bytes))
    sink->failed = true;
}

void SinkPutByte(ByteSink* sink, std::uint8_t byte) {
  SinkPut(sink, &byte, 1);
}

ByteSink FileSink(std::FILE* file) {
  ByteSink sink;
  sink.put = PutInFile;
  sink.context = file;
  return sink;
}

ByteSink MemorySink(std::vector<std::uint8_t>* bytes) {
  ByteSink sink;
  sink.put = PutInMemory;
  sink.context = bytes;
  return sink;
}
