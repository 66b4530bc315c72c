// Writing the VL database (vl_database.h): adding and deleting records.
//
// The file is never changed in place. Each write makes the whole new database
// under "QZRXTEMP.$$$" in the current directory, puts it on disk, and renames
// it over the database's name in one step, so the name always holds either the
// old database or the new one, whole, and a reader needs no lock. The database
// is then open for reading again with the entry cache emptied.
//
// Writers take turns: each holds the update lock of the database's folder
// (dosfs.h) from before it reads the database to after the rename, and works
// on the database under the name at that moment, which another writer may
// have replaced since it was opened. The temporary file is made new under the
// lock, whatever was left under its name removed first. A writer that cannot
// have the lock within a few seconds ends the program with code 4 and changes
// nothing. A write that cannot go on ends the
// program: code 4 "Error Updating Database" while the database is untouched
// (the temporary file cannot be made or written), code 8 "Database has been
// corrupted" when the rename or the reopening fails (the old database then
// stays under its name if the rename failed).
#pragma once

#include <cstdint>

constexpr const char* kVlTempFileName = "QZRXTEMP.$$$";

// A write first reads the whole directory and checks every record, data and
// note, against the size of the file: a database with a directory or a body
// past its end, a body inside the header or the directory, a note that does not
// follow its data, or two bodies sharing bytes, is damaged and not rewritten.
// The new file holds each kept body copied by its recorded size, end to end in
// directory order; bytes of the old file that belong to no record are dropped.

// Adds a record whose data are size bytes at data; it goes last. False, with
// nothing written, when no database is open, name has more than 12 characters,
// note more than 254, the database holds 65,534 records already, it would grow
// past 4 GB, or it is damaged.
bool VLAdd(std::uint8_t kind, const char* name, const char* note, const void* data,
           std::uint32_t size);

// As VLAdd, with the whole file path as the data. Also false when path cannot
// be examined or opened, or holds fewer bytes by the time it is copied.
bool VLAddFile(std::uint8_t kind, const char* name, const char* note, const char* path);

// Deletes record index; later records move down by one. False, with nothing
// written, when no database is open, index is not below the record count, the
// database is damaged, or another writer has replaced it since it was opened
// (the index may then mean another record; the new one is open afterwards).
bool VLDelete(std::uint16_t index);

// Holds the update lock of the folder of the database name from before it is
// opened until VLReleaseUpdateLock, so that no other writer comes between
// several calls: a lookup by name and the delete of what it found. The writers
// take it again inside, which only counts. Ends the program with code 4 when
// it cannot be had within a few seconds.
void VLHoldUpdateLock(const char* name);
void VLReleaseUpdateLock();
