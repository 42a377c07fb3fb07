/*
 * Checks that a script's sizes, its totalbytes= value and the length of its pack agree. CheckSizes
 * adds up the sizes once and measures everything else against that sum, appending a finding for
 * each mismatch; CheckPackLength does the comparison with the pack.
 */
#include <limits>

#include "vlpack/name_reasons.h"
#include "vlpack/package_checks.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

// Summed in 64 bits, so many 32-bit sizes cannot overflow it. Negative sizes count as nothing,
// since those files are made empty: 100, -5 and 50 give 150.
std::int64_t SumOfSizes(const Package& package) {
  std::int64_t sum = 0;
  for (const ScriptEntry& entry : package.entries)
    if (!entry.folder && entry.size > 0) sum += entry.size;
  return sum;
}

// A pack of another length than the sizes is the wrong pack: its files come
// out cut from the wrong places (a new pack beside an old script, or the
// reverse), or filled with byte 26.
void CheckPackLength(const Package& package, std::int64_t sum, std::vector<Finding>& findings) {
  const int line = package.dataFileLine;
  if (package.dataFileName.Empty()) {
    // With only folders and empty files nothing is read from a pack, so a missing name is no error
    // then.
    if (sum > 0)
      findings.emplace_back(0, true, "there is no datafile= line: the installer would read the files' contents "
                                     "from the keyboard");
    return;
  }
  if (!package.packLength) return;  // the keyboard (CON)
  // With sizes adding up to 300, a pack of 250 bytes is reported as 50 fewer and one of 320 as 20
  // more; exactly 300 gives no finding.
  const auto length = static_cast<std::int64_t>(*package.packLength);
  const std::string pack = "the pack " + Quoted(package.dataFileName.View());
  if (length < sum)
    findings.emplace_back(line, true, pack + " holds " + std::to_string(length) + " bytes, " +
                                          std::to_string(sum - length) + " fewer than the sizes need: the installer "
                                          "writes byte 26 in their place and ends with exit code 8");
  if (length > sum)
    findings.emplace_back(line, true, pack + " holds " + std::to_string(length - sum) +
                                          " bytes more than the sizes use: it is not the pack this script was made "
                                          "with, and the files would be cut from the wrong places");
}

}  // namespace

// A run that stopped earlier is passed over, because a sum of part of the entries would report
// mismatches that are not there.
void CheckSizes(const Package& package, std::vector<Finding>& findings) {
  // Only a run that wrote every entry knows all the sizes.
  if (package.end.phase != RunEnd::Phase::kUserScript && package.end.phase != RunEnd::Phase::kDone) return;
  const std::int64_t sum = SumOfSizes(package);
  for (const ScriptEntry& entry : package.entries)
    if (!entry.folder && entry.size < 0)
      findings.emplace_back(entry.sizeLine, false,
                            "the size of " + Quoted(entry.name.View()) + " is negative: the file is made empty");
  // Sizes of 2000000000 and 1000000000 each fit, but their sum does not. The checks below still
  // run, so such a script gets a totalbytes= error as well.
  if (sum > std::numeric_limits<std::int32_t>::max())
    findings.emplace_back(0, true, "the sizes add up to " + std::to_string(sum) +
                                       " bytes, more than the installer can count (2147483647)");
  if (package.totalBytesLine == 0 && sum > 0)
    findings.emplace_back(0, true, "there is no totalbytes= line; it must give " + std::to_string(sum));
  else if (package.totalBytesLine != 0 && package.totalBytes != sum)
    findings.emplace_back(package.totalBytesLine, true, "totalbytes= gives " + std::to_string(package.totalBytes) +
                                                            ", but the sizes add up to " + std::to_string(sum));
  CheckPackLength(package, sum, findings);
}

}  // namespace vlpack
