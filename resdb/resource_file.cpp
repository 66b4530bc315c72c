#include "resdb/resource_file.h"

#include "platform/dosfs.h"
#include "resdb/vl_database.h"

namespace {

bool CanBeRead(const char* file_name) {
  std::FILE* file = DosOpen(file_name, "rb");
  if (file == nullptr)
    return false;
  std::fclose(file);
  return true;
}

// Copies the record called name into file_name; false when there is no
// database, no such record, or the copy is not whole.
bool CopyRecordOut(char* name, const char* file_name) {
  if (!vl.is_open)
    return false;
  return VLExtract(VLFind(name), file_name) == 2;
}

}  // namespace

std::FILE* OpenResource(char* name, const char* mode) {
  if (std::FILE* file = DosOpen(name, mode))
    return file;
  if (!CopyRecordOut(name, kResourceTempFileName))
    return nullptr;
  return DosOpen(kResourceTempFileName, mode);
}

bool LoadResource(char* name, void* buffer, std::uint32_t size) {
  std::FILE* file = OpenResource(name, "rb");
  if (file == nullptr)
    return false;
  (void)std::fread(buffer, 1, size, file);
  std::fclose(file);
  return true;
}

bool ExtractResource(char* name, const char* file_name) {
  if (CanBeRead(file_name))
    return true;
  const bool was_there = DosFileExists(file_name);
  if (CopyRecordOut(name, file_name))
    return true;
  // A file half-copied here would be taken for the resource by the next call.
  if (!was_there)
    DosDelete(file_name);
  return false;
}

const char* ResourcePath(char* name) {
  DosDelete(kResourcePathFileName);
  if (CanBeRead(name))
    return name;
  return CopyRecordOut(name, kResourcePathFileName) ? kResourcePathFileName : "";
}
