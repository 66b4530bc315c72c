// The members of a ZIP archive (Exult's saved games and INITGAME.DAT), read
// in memory with libzip and bounded by what a game can justify. A member's
// name is validated and only ever compared, never used as a path. And such
// an archive written, for the demo world and the tests. The one file that
// uses libzip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace world {

struct ZipLimits {
  std::uint64_t most_members = 4096;
  std::uint64_t largest_member_bytes = std::uint64_t{64} << 20;
  std::uint64_t most_total_bytes = std::uint64_t{512} << 20;
  std::string total_bound = "that a game's files take";  // what most_total_bytes is, for messages
};

struct ZipMember {
  std::string name;  // as stored: "NPC.DAT", or "map01/u7ireg00" for another map's
  std::vector<std::uint8_t> bytes;
};

// Why name cannot be the name of a file in an archive of a game's files, as
// a clause ("has a member 'x' whose name ..."), or "" when it can: a file's
// name, or one folder and a file's name, of printable characters other than
// '\\' and ':', no part "." or "..", at most 64 characters.
std::string MemberNameProblem(const std::string& name);

// Whether bytes end as a ZIP archive does (its end record in the last 64 KB).
// Data may come before the archive: Exult's saved games begin with their
// 80-byte title.
bool LooksLikeZip(const std::uint8_t* bytes, std::size_t size_bytes);

// Reads every member of the archive, in the archive's order; folder entries
// are passed over. Refused, with a clause in error that follows the file's
// name ("has a member 'x' that ..."): a damaged archive, more members or
// bytes than limits allow, a size that the compressed bytes cannot give (or
// that the bytes do not match), a method other than stored or deflated,
// encryption, and a name that is empty, absolute, holds "..", "." or a
// backslash, has more than one folder, or repeats another (case aside).
bool ReadZipMembers(const std::uint8_t* bytes, std::size_t size_bytes, const ZipLimits& limits,
                    std::vector<ZipMember>* members, std::string* error);

// The same reading, with the same refusals, of an archive whose members are
// all stored, without libzip: the browser's module reads archives so once
// the page has inflated their deflated members in place (web/zip_inflate.js).
// A member still deflated is one the page could not inflate: damaged. Each
// member's CRC is checked.
bool ReadStoredZipMembers(const std::uint8_t* bytes, std::size_t size_bytes,
                          const ZipLimits& limits, std::vector<ZipMember>* members,
                          std::string* error);

// A ZIP archive of (name, bytes) files, deflated, after title padded to 80
// bytes, with its offsets counted from the start of the file: Exult's saved
// games (and its map editor's INITGAME.DAT).
std::string ExultZipBytes(const std::string& title,
                          const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace world
