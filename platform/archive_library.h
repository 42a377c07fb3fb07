#pragma once
// The archive library's functions, loaded when the first archive or CD
// image is opened rather than when the program starts: linked in, the
// library and the libraries it needs (compressions, XML, Unicode tables, a
// cipher library) took about 3.5 MiB of every run's memory, also of the
// runs that read no image.

#include <archive.h>
#include <archive_entry.h>

#include <string>

namespace platform {

struct ArchiveLibrary {
  decltype(&archive_read_new) readNew = nullptr;
  decltype(&archive_read_free) readFree = nullptr;
  decltype(&archive_read_support_format_zip) formatZip = nullptr;
  decltype(&archive_read_support_format_7zip) format7zip = nullptr;
  decltype(&archive_read_support_format_lha) formatLha = nullptr;
  decltype(&archive_read_support_format_cab) formatCab = nullptr;
  decltype(&archive_read_support_format_tar) formatTar = nullptr;
  decltype(&archive_read_support_format_cpio) formatCpio = nullptr;
  decltype(&archive_read_support_format_rar) formatRar = nullptr;
  decltype(&archive_read_support_format_rar5) formatRar5 = nullptr;
  decltype(&archive_read_support_format_iso9660) formatIso9660 = nullptr;
  decltype(&archive_read_support_filter_gzip) filterGzip = nullptr;
  decltype(&archive_read_support_filter_bzip2) filterBzip2 = nullptr;
  decltype(&archive_read_support_filter_xz) filterXz = nullptr;
  decltype(&archive_read_support_filter_lzma) filterLzma = nullptr;
  decltype(&archive_read_support_filter_zstd) filterZstd = nullptr;
  decltype(&archive_read_support_filter_lz4) filterLz4 = nullptr;
  decltype(&archive_read_support_filter_compress) filterCompress = nullptr;
  decltype(&archive_read_set_options) setOptions = nullptr;
  decltype(&archive_read_set_callback_data) setCallbackData = nullptr;
  decltype(&archive_read_set_read_callback) setReadCallback = nullptr;
  decltype(&archive_read_set_skip_callback) setSkipCallback = nullptr;
  decltype(&archive_read_set_seek_callback) setSeekCallback = nullptr;
  decltype(&archive_read_open1) open1 = nullptr;
  decltype(&archive_read_next_header) nextHeader = nullptr;
  decltype(&archive_read_data) readData = nullptr;
  decltype(&archive_set_error) setError = nullptr;
  decltype(&archive_error_string) errorString = nullptr;
  decltype(&archive_format) format = nullptr;
  decltype(&archive_entry_pathname) entryPathname = nullptr;
  decltype(&archive_entry_filetype) entryFiletype = nullptr;
  decltype(&archive_entry_hardlink) entryHardlink = nullptr;
  decltype(&archive_entry_size_is_set) entrySizeIsSet = nullptr;
  decltype(&archive_entry_size) entrySize = nullptr;
};

// The library's functions, loaded at the first call and kept for the
// process (code, not state: every run opens its own archives); nothing,
// with the reason in error, where the library is not installed.
const ArchiveLibrary* LoadArchiveLibrary(std::string& error);

}  // namespace platform
