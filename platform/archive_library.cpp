/*
 * Opens the shared library by name at run time and fills a table of function pointers from it,
 * once per process. The first call of LoadArchiveLibrary runs Load, which opens the library and
 * has TakeAll look up the functions; later calls answer from the kept result, be it the table or
 * an error text. The table is handed out only when every lookup succeeded, so callers need not
 * test single pointers.
 */
#include "platform/archive_library.h"

#include <dlfcn.h>

namespace platform {
namespace {

// The library's name for programs linked against it: the same since its
// version 3.0.
constexpr const char* kLibrary = "libarchive.so.13";

// Function is deduced from the table's field, whose type comes from the library's header; dlsym
// itself matches the name alone. A missing name leaves out null.
template <class Function>
bool Take(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(dlsym(library, name));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  return out != nullptr;
}

// Stops at the first missing name, leaving the later fields null. A field added to ArchiveLibrary
// needs a Take here, or it stays null while loading still succeeds.
bool TakeAll(void* library, ArchiveLibrary& l) {
  return Take(library, "archive_read_new", l.readNew) && Take(library, "archive_read_free", l.readFree) &&
         Take(library, "archive_read_support_format_zip", l.formatZip) &&
         Take(library, "archive_read_support_format_7zip", l.format7zip) &&
         Take(library, "archive_read_support_format_lha", l.formatLha) &&
         Take(library, "archive_read_support_format_cab", l.formatCab) &&
         Take(library, "archive_read_support_format_tar", l.formatTar) &&
         Take(library, "archive_read_support_format_cpio", l.formatCpio) &&
         Take(library, "archive_read_support_format_rar", l.formatRar) &&
         Take(library, "archive_read_support_format_rar5", l.formatRar5) &&
         Take(library, "archive_read_support_format_iso9660", l.formatIso9660) &&
         Take(library, "archive_read_support_filter_gzip", l.filterGzip) &&
         Take(library, "archive_read_support_filter_bzip2", l.filterBzip2) &&
         Take(library, "archive_read_support_filter_xz", l.filterXz) &&
         Take(library, "archive_read_support_filter_lzma", l.filterLzma) &&
         Take(library, "archive_read_support_filter_zstd", l.filterZstd) &&
         Take(library, "archive_read_support_filter_lz4", l.filterLz4) &&
         Take(library, "archive_read_support_filter_compress", l.filterCompress) &&
         Take(library, "archive_read_set_options", l.setOptions) &&
         Take(library, "archive_read_set_callback_data", l.setCallbackData) &&
         Take(library, "archive_read_set_read_callback", l.setReadCallback) &&
         Take(library, "archive_read_set_skip_callback", l.setSkipCallback) &&
         Take(library, "archive_read_set_seek_callback", l.setSeekCallback) &&
         Take(library, "archive_read_open1", l.open1) && Take(library, "archive_read_next_header", l.nextHeader) &&
         Take(library, "archive_read_data", l.readData) && Take(library, "archive_set_error", l.setError) &&
         Take(library, "archive_error_string", l.errorString) && Take(library, "archive_format", l.format) &&
         Take(library, "archive_entry_pathname", l.entryPathname) &&
         Take(library, "archive_entry_filetype", l.entryFiletype) &&
         Take(library, "archive_entry_hardlink", l.entryHardlink) &&
         Take(library, "archive_entry_size_is_set", l.entrySizeIsSet) &&
         Take(library, "archive_entry_size", l.entrySize);
}

struct Loaded {
  ArchiveLibrary functions;
  std::string error;  // empty when loaded
};

Loaded Load() {
  Loaded loaded;
  const std::string name = std::string("the archive library ") + kLibrary;
  // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
  // the library's symbols from serving objects loaded afterwards.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror clears its message when read, so one call is made and its answer kept.
    const char* why = dlerror();
    loaded.error = name + " cannot be loaded" + (why != nullptr ? std::string(": ") + why : std::string());
    return loaded;
  }
  // Never closed: its functions serve every later open.
  if (!TakeAll(library, loaded.functions)) loaded.error = name + " lacks a function it should have";
  return loaded;
}

}  // namespace

const ArchiveLibrary* LoadArchiveLibrary(std::string& error) {
  // Initialised once even when threads arrive together. A failure is kept too: later calls repeat
  // its text without trying again.
  static const Loaded kLoaded = Load();
  if (!kLoaded.error.empty()) {
    error = kLoaded.error;
    return nullptr;
  }
  return &kLoaded.functions;
}

}  // namespace platform
