// vantrel-tool db: the database library driven from the command line.
//
// The library works in the current directory (its temporary file goes there,
// and the database's own name is an MS-DOS name of 12 characters at most), so
// the command enters the database's directory first; every other path is made
// absolute before that. Fatal errors of the library end the command with
// status 1, their text on standard error.
#include "tools/db_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "machine/dosfs.h"
#include "platform/dosfs.h"
#include "resdb/vl_database.h"
#include "resdb/vl_write.h"
#include "tools/commands.h"
#include "tools/output_file.h"
#include "tools/tool_host.h"

using base::NotReplaceable;

namespace {

struct Subcommand {
  const char* name;
  const char* arguments;
  const char* summary;
  const char* details;
  int positionals;                   // after DATABASE
  std::vector<const char*> options;  // each takes a value
  std::vector<const char*> flags;    // each takes none
};

const Subcommand kSubcommands[] = {
    {"create",
     "DATABASE",
     "make a new, empty database",
     "Refuses a DATABASE that exists already (or anything else of that name).\n",
     0,
     {},
     {}},
    {"list", "DATABASE", "show each record: index, name, kind, data size and note", "", 0, {}, {}},
    {"add",
     "DATABASE FILE [--name NAME] [--kind KIND] [--note TEXT]",
     "add the whole of FILE as the last record",
     "  --name NAME   the record's name, at most 12 characters (default: FILE's own name);\n"
     "                names are stored in lower case\n"
     "  --kind KIND   a number 0 to 255 kept with the record (default 0)\n"
     "  --note TEXT   a note of at most 254 characters (default: none)\n",
     1,
     {"--name", "--kind", "--note"},
     {}},
    {"delete",
     "DATABASE RECORD [--by-name]",
     "delete a record; later ones move down by one",
     "RECORD is an index when it is all digits, otherwise a name (letter case does not\n"
     "matter; the first record of that name). --by-name takes it as a name always.\n",
     1,
     {},
     {"--by-name"}},
    {"extract",
     "DATABASE RECORD [-o OUT] [--by-name]",
     "write a record's data to a file",
     "Without -o the file is the record's own name in the current directory; a name that\n"
     "holds a path separator, a drive letter or \"..\" is refused then. RECORD as for\n"
     "delete. An existing OUT is replaced whole, or left as it was when the record cannot\n"
     "be written; an OUT that is a directory, a link or any other non-regular file is\n"
     "refused.\n",
     1,
     {"-o"},
     {"--by-name"}},
    {"note",
     "DATABASE RECORD [--by-name]",
     "print a record's note",
     "RECORD as for delete.\n",
     1,
     {},
     {"--by-name"}},
};

void PrintOverview(std::FILE* out) {
  std::fprintf(out, "usage: vantrel-tool db <command> DATABASE [arguments]\n\ncommands:\n");
  for (const Subcommand& s : kSubcommands)
    std::fprintf(out, "  %-8s %s\n", s.name, s.summary);
  std::fprintf(out, "\n'vantrel-tool db <command> --help' tells more of each.\n");
}

void PrintUsage(const Subcommand& s, std::FILE* out) {
  std::fprintf(out, "usage: vantrel-tool db %s %s\n\n%s.\n", s.name, s.arguments, s.summary);
  if (s.details[0] != '\0')
    std::fprintf(out, "\n%s", s.details);
}

int UsageError(const Subcommand& s, const std::string& problem) {
  std::fprintf(stderr, "vantrel-tool db %s: %s\n", s.name, problem.c_str());
  PrintUsage(s, stderr);
  return kExitUsage;
}

int Failure(const std::string& problem) {
  return CommandFailed("db", problem);
}

bool Contains(const std::vector<const char*>& names, const std::string& name) {
  for (const char* n : names) {
    if (name == n)
      return true;
  }
  return false;
}

struct Arguments {
  std::string database;
  std::vector<std::string> positionals;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> flags;

  const std::string* Option(const char* name) const {
    for (const auto& [key, value] : options) {
      if (key == name)
        return &value;
    }
    return nullptr;
  }
  bool Flag(const char* name) const {
    for (const std::string& f : flags) {
      if (f == name)
        return true;
    }
    return false;
  }
};

// Parses argv into arguments; answers kExitDone, or the status to end with (help
// shown, or a usage error reported).
int Parse(const Subcommand& s, int argc, char** argv, Arguments* arguments, bool* help) {
  std::vector<std::string> plain;
  bool options_ended = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_ended && (arg == "--help" || arg == "-h")) {
      *help = true;
      return kExitDone;
    }
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && Contains(s.options, arg)) {
      if (i + 1 >= argc)
        return UsageError(s, arg + " needs a value");
      arguments->options.emplace_back(arg, argv[++i]);
    } else if (!options_ended && Contains(s.flags, arg)) {
      arguments->flags.push_back(arg);
    } else if (!options_ended && arg.size() > 1 && arg[0] == '-') {
      return UsageError(s, "unknown option " + arg);
    } else {
      plain.push_back(arg);
    }
  }
  if (plain.empty())
    return UsageError(s, "which database?");
  if (plain.size() != static_cast<std::size_t>(s.positionals) + 1) {
    return UsageError(s, "expected " + std::string(s.arguments));
  }
  arguments->database = plain[0];
  arguments->positionals.assign(plain.begin() + 1, plain.end());
  return kExitDone;
}

std::string Absolute(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::absolute(path, ignored).string();
}

// Enters the database's directory; answers its file name there, or "" after
// reporting why it cannot be used.
std::string EnterDatabaseDirectory(const std::string& database) {
  const std::filesystem::path path(database);
  const std::string file_name = path.filename().string();
  if (file_name.empty() || file_name == "." || file_name == "..") {
    Failure("'" + database + "' is not a file name");
    return "";
  }
  if (file_name.size() > kVlLongestName) {
    Failure("the database's file name '" + file_name +
            "' is longer than 12 characters (it must be an MS-DOS name)");
    return "";
  }
  const std::filesystem::path directory = path.parent_path();
  if (!directory.empty() && !DosChangeDirectory(directory.string())) {
    Failure("cannot enter the directory '" + directory.string() + "'");
    return "";
  }
  return file_name;
}

bool AllDigits(const std::string& text) {
  if (text.empty())
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
}

// The index RECORD names in the open database, or VL_NOT_FOUND after
// reporting that there is none.
std::uint16_t FindRecord(const Arguments& arguments) {
  const std::string& record = arguments.positionals[0];
  if (!arguments.Flag("--by-name") && AllDigits(record)) {
    const unsigned long index = record.size() > 5 ? 0xFFFFFul : std::stoul(record);
    if (index < VLRecordCount())
      return static_cast<std::uint16_t>(index);
    Failure("there is no record " + record + " (the database holds " +
            std::to_string(VLRecordCount()) + ")");
    return VL_NOT_FOUND;
  }
  std::vector<char> name(record.begin(), record.end());
  name.push_back('\0');
  const std::uint16_t index = VLFind(name.data());
  if (index == VL_NOT_FOUND)
    Failure("there is no record called '" + Printable(record) + "'");
  return index;
}

// A record's name is safe as a file name in the current directory.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name.find("..") == std::string::npos &&
         name.find_first_of("/\\:") == std::string::npos;
}

// The new database is made whole under the writers' temporary name, then
// renamed into place, all under the writers' update lock: no other writer
// comes between the look for an existing file and the rename, and whoever
// opens the name finds no file or the whole empty database, never a part of
// its header. A temporary file left by a writer that was killed is removed
// first, which only a holder of the lock may do.
int Create(const std::string& database, const std::string& file_name) {
  VLHoldUpdateLock(file_name.c_str());
  if (DosFileExists(file_name.c_str()))
    return Failure("'" + database + "' exists already");
  if (const char* why = NotReplaceable(DosHostPath(file_name.c_str())))
    return Failure("'" + database + "' " + why);
  DosDelete(kVlTempFileName);
  VLCreate(kVlTempFileName);
  VLClose();
  if (!DosRename(kVlTempFileName, file_name.c_str())) {
    DosDelete(kVlTempFileName);
    FatalError(1, "Error Creating Database");
  }
  std::fprintf(stderr, "vantrel-tool db: created '%s'\n", database.c_str());
  return kExitDone;
}

int List() {
  std::printf("%5s  %-12s  %4s  %10s  %s\n", "index", "name", "kind", "size", "note");
  char note[256];
  for (std::uint32_t i = 0; i < VLRecordCount(); ++i) {
    const std::uint16_t index = static_cast<std::uint16_t>(i);
    const std::string name = VLRecordName(index);
    VLReadNote(index, note);
    std::printf("%5u  %-12s  %4u  %10lu  %s\n", index, Printable(name).c_str(), VLRecordKind(index),
                static_cast<unsigned long>(VLDataSize(index)), Printable(note).c_str());
  }
  return kExitDone;
}

int Add(const Subcommand& s, const Arguments& arguments, const std::string& source) {
  const std::string* name_option = arguments.Option("--name");
  const std::string name =
      name_option != nullptr ? *name_option
                             : std::filesystem::path(arguments.positionals[0]).filename().string();
  const std::string* note_option = arguments.Option("--note");
  const std::string note = note_option != nullptr ? *note_option : "";
  unsigned kind = 0;
  if (const std::string* kind_option = arguments.Option("--kind")) {
    if (!AllDigits(*kind_option) || kind_option->size() > 3 || std::stoul(*kind_option) > 255) {
      return UsageError(s, "KIND must be a number from 0 to 255");
    }
    kind = static_cast<unsigned>(std::stoul(*kind_option));
  }
  if (name.empty())
    return Failure("a record needs a name");
  if (name.size() > kVlLongestName) {
    return Failure("the name '" + Printable(name) +
                   "' is longer than 12 characters; give one with --name");
  }
  if (note.size() > kVlLongestNote)
    return Failure("the note is longer than 254 characters");
  if (VLRecordCount() >= kVlMostRecords)
    return Failure("the database is full");
  if (!DosFileExists(source.c_str())) {
    return Failure("cannot read '" + arguments.positionals[0] + "'");
  }
  if (!VLAddFile(static_cast<std::uint8_t>(kind), name.c_str(), note.c_str(), source.c_str())) {
    return Failure("cannot add '" + arguments.positionals[0] + "'");
  }
  const std::uint16_t added = static_cast<std::uint16_t>(VLRecordCount() - 1);
  std::fprintf(stderr, "vantrel-tool db: added '%s' as record %u\n",
               Printable(VLRecordName(added)).c_str(), added);
  return kExitDone;
}

int Delete(const Arguments& arguments) {
  const std::uint16_t index = FindRecord(arguments);
  if (index == VL_NOT_FOUND)
    return kExitFailed;
  const std::string name = VLRecordName(index);
  if (!VLDelete(index))
    return Failure("cannot delete record " + std::to_string(index));
  std::fprintf(stderr, "vantrel-tool db: deleted record %u ('%s')\n", index,
               Printable(name).c_str());
  return kExitDone;
}

// Whether path names the file the database was opened from.
bool IsOpenDatabase(const std::string& path) {
  struct stat database, other;
  return vl.file != nullptr && ::fstat(::fileno(vl.file), &database) == 0 &&
         ::stat(path.c_str(), &other) == 0 && database.st_dev == other.st_dev &&
         database.st_ino == other.st_ino;
}

// Copies the record's data, all of its recorded size, into out; false when
// the database ends before them or out does not take them.
bool CopyRecordData(std::uint16_t index, std::FILE* out) {
  static char block[16384];
  std::uint32_t left = VLDataSize(index);
  if (left == 0)
    return true;
  const std::uint32_t offset = VLDataOffset(index);
  if (offset == 0 || std::fseek(vl.file, static_cast<long>(offset - 1), SEEK_SET) != 0)
    return false;
  while (left > 0) {
    const std::size_t want = left < sizeof block ? left : sizeof block;
    if (std::fread(block, 1, want, vl.file) != want || !DosWrite(out, block, want))
      return false;
    left -= static_cast<std::uint32_t>(want);
  }
  return true;
}

// Into output, or else into the file of the record's own name in here. The
// data go into a new file beside the target, which is put on disk and then
// renamed over the target: the target keeps what it held until the whole
// record takes its place.
int Extract(const Arguments& arguments, const std::string& output, const std::string& here) {
  const std::uint16_t index = FindRecord(arguments);
  if (index == VL_NOT_FOUND)
    return kExitFailed;
  std::string target = output;
  if (target.empty()) {
    const std::string name = VLRecordName(index);
    if (!IsPlainFileName(name)) {
      return Failure("the record's name '" + Printable(name) +
                     "' is no plain file name here; give the file with -o");
    }
    target = here + "/" + name;
  }
  const std::string* given = arguments.Option("-o");
  const std::string shown = given != nullptr ? *given : Printable(target);
  // The file the name stands for, as the file system matches names (in any
  // letter case): the one that would be replaced.
  const std::string path = DosHostPath(target.c_str());
  // Whatever name it goes by (a link, another spelling of the path), the
  // database itself is never the output: replacing it would lose it.
  if (IsOpenDatabase(path))
    return Failure("'" + shown + "' is the database itself; it is not overwritten");
  if (const char* why = NotReplaceable(path))
    return Failure("'" + shown + "' " + why);
  std::string temporary;
  std::FILE* out =
      CreateUnusedFile(std::filesystem::path(path).parent_path().string(), "tmp", &temporary);
  if (out == nullptr)
    return Failure("cannot write '" + shown + "'");
  const bool written = CopyRecordData(index, out) && DosFlushToDisk(out);
  if (std::fclose(out) != 0 || !written) {
    DosDelete(temporary.c_str());
    return Failure("cannot write '" + shown + "'");
  }
  // Looked at again: something else may have been put under the name meanwhile.
  if (const char* why = NotReplaceable(path)) {
    DosDelete(temporary.c_str());
    return Failure("'" + shown + "' " + why);
  }
  if (!DosRename(temporary.c_str(), path.c_str())) {
    DosDelete(temporary.c_str());
    return Failure("cannot write '" + shown + "'");
  }
  return kExitDone;
}

int Note(const Arguments& arguments) {
  const std::uint16_t index = FindRecord(arguments);
  if (index == VL_NOT_FOUND)
    return kExitFailed;
  char note[256];
  std::printf("%s\n", Printable(VLReadNote(index, note)).c_str());
  return kExitDone;
}

}  // namespace

int RunDbCommand(int argc, char** argv) {
  InstallToolHost();
  if (argc < 1) {
    PrintOverview(stderr);
    return kExitUsage;
  }
  const std::string command = argv[0];
  if (command == "--help" || command == "-h") {
    PrintOverview(stdout);
    return kExitDone;
  }
  const Subcommand* s = nullptr;
  for (const Subcommand& candidate : kSubcommands) {
    if (command == candidate.name)
      s = &candidate;
  }
  if (s == nullptr) {
    std::fprintf(stderr, "vantrel-tool db: '%s' is not a command\n\n", command.c_str());
    PrintOverview(stderr);
    return kExitUsage;
  }
  Arguments arguments;
  bool help = false;
  if (const int status = Parse(*s, argc - 1, argv + 1, &arguments, &help); status != kExitDone) {
    return status;
  }
  if (help) {
    PrintUsage(*s, stdout);
    return kExitDone;
  }

  // Paths the user gave, as they are from here, before the directory changes.
  const std::string source = command == "add" ? Absolute(arguments.positionals[0]) : std::string();
  const std::string* output_option = arguments.Option("-o");
  const std::string output = output_option != nullptr ? Absolute(*output_option) : std::string();
  // Without -o a record goes into the current directory, which is left.
  const std::string here = Absolute(".");

  const std::string file_name = EnterDatabaseDirectory(arguments.database);
  if (file_name.empty())
    return kExitFailed;
  if (command == "create")
    return Create(arguments.database, file_name);
  if (!DosFileExists(file_name.c_str())) {
    return Failure("there is no database '" + arguments.database + "'");
  }
  // A record found by name (or index) is the one deleted: no other writer
  // comes between the lookup and the write. The lock goes when the command ends.
  if (command == "add" || command == "delete")
    VLHoldUpdateLock(file_name.c_str());
  VLOpen(file_name.c_str());
  if (command == "list")
    return List();
  if (command == "add")
    return Add(*s, arguments, source);
  if (command == "delete")
    return Delete(arguments);
  if (command == "note")
    return Note(arguments);
  return Extract(arguments, output, here);
}
