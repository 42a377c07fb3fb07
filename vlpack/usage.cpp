/*
 * Builds the help text as one block for each command, and returns a single block for a known
 * command name or the blocks joined, with a heading and the exit codes, for other text.
 */
#include "vlpack/commands.h"

namespace vlpack {

std::string Usage(const std::string& command) {
  // The blocks are plain literals with line breaks set by hand. Defaults such as setup.pak and
  // C:\APP are written out here, so a change to them elsewhere has to be repeated in this text.
  std::string build =
      "usage: vlpack build SOURCE_DIR OUTPUT_DIR --title TEXT [--datafile NAME] [--user-script FILE]\n"
      "                    [--exclude PATTERN]... [--dereference] [--dos-names]\n"
      "  Writes vlinstal.log and the pack (default setup.pak) for the tree under SOURCE_DIR into\n"
      "  OUTPUT_DIR, which must lie outside SOURCE_DIR; an earlier vlinstal.log and pack there are\n"
      "  replaced, other files are left alone. FILE holds the user commands (move:, addini:),\n"
      "  one a line. Files and folders whose name or path below SOURCE_DIR matches a PATTERN\n"
      "  (a glob such as __pycache__ or '*.pyc') are left out; a PATTERN that matches nothing\n"
      "  is warned of. Symbolic links are refused; --dereference packs what they lead to (a\n"
      "  file's bytes, a folder's tree). The package's check follows; --dos-names also warns\n"
      "  of names without an 8.3 form.\n";
  std::string check =
      "usage: vlpack check PACKAGE [--installdir DIR] [--dos-names]\n"
      "  Runs the installer on the package, typing DIR (default C:\\APP) as the destination,\n"
      "  on drives whose writes go nowhere, and reports its errors and warnings; exits with 1\n"
      "  when there is an error. --dos-names also warns of names without an 8.3 form.\n"
      "  PACKAGE is the package's folder, or a disk, floppy or CD image or an archive whose\n"
      "  root holds it, read as the installer reads it (vlinstal --from).\n";
  std::string list =
      "usage: vlpack list PACKAGE [--installdir DIR]\n"
      "  Shows every entry and user command as the installer will carry it out, for the\n"
      "  destination DIR (default C:\\APP). PACKAGE: a folder, image or archive, as for check.\n";
  // The comparison is exact, including case: "build" gives its own block, while "Build" or an
  // empty string falls through to the full text.
  if (command == "build") return build;
  if (command == "check") return check;
  if (command == "list") return list;
  // Each block ends with its own line end, so the single "\n" between two blocks shows as an empty
  // line.
  return "vlpack: makes and inspects vlinstal packages.\n\n" + build + "\n" + check + "\n" + list +
         "\nvlpack COMMAND --help shows one command's usage, vlpack --version the version.\n"
         "Exit codes: 0 success, 1 failure or errors found, 2 wrong usage.\n";
}

}  // namespace vlpack
