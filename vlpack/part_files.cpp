/*
 * Keeps the temporary files in a fixed global table that the PartFiles object shares with a signal
 * handler. Claim creates a file and enters its path in a free slot, Keep clears the slot but
 * leaves the file, and the destructor or the handler unlinks whatever is still claimed.
 * SignalsHeld brackets every change to a slot. Table and saved actions are global, so only one
 * PartFiles may live at a time.
 */
#include "vlpack/part_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include "platform/signal_actions.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr std::size_t kSlots = 2 + kMostEarlierFiles;  // the two new files and the earlier ones

// The handler's view of the parts: paths made before they are needed and
// changed only while the signals are held, so that it only unlinks.
std::array<std::array<char, PATH_MAX>, kSlots> gPartPaths{};
std::array<volatile std::sig_atomic_t, kSlots> gPartClaimed{};
std::array<struct sigaction, kSignals.size()> gPreviousActions{};

// May interrupt the program anywhere, so it uses plain arrays and unlink, with no allocation or
// locks.
extern "C" void RemovePartsThenEnd(int signal) {
  for (std::size_t i = 0; i < kSlots; ++i)
    if (gPartClaimed[i] != 0) ::unlink(gPartPaths[i].data());
  // The process ends by this signal, as if no handler had run.
  platform::RaiseWithDefaultAction(signal);
}

sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

SignalsHeld::SignalsHeld() {
  const sigset_t held = HeldSignals();
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

PartFiles::PartFiles() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    // With no new action given, this only reads the current one, which the destructor needs to
    // restore.
    sigaction(kSignals[i], nullptr, &gPreviousActions[i]);
    if (gPreviousActions[i].sa_handler != SIG_IGN) platform::InstallHandler(kSignals[i], RemovePartsThenEnd, nullptr);
  }
}

PartFiles::~PartFiles() {
  const SignalsHeld held;
  for (std::size_t i = 0; i < kSlots; ++i) {
    // A part already renamed into place has left this name, so the unlink finds nothing and its
    // result is ignored.
    if (gPartClaimed[i] != 0) ::unlink(gPartPaths[i].data());
    gPartClaimed[i] = 0;
  }
  // Restored before the signals are released, so one that waited meets the previous action.
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &gPreviousActions[i], nullptr);
}

bool PartFiles::Claim(const std::filesystem::path& folder, PartFile& part, std::string& error) {
  const SignalsHeld held;
  std::size_t slot = 0;
  while (slot < kSlots && gPartClaimed[slot] != 0) ++slot;
  std::random_device seed;
  std::mt19937 random(seed());
  // Only a name already taken leads to another attempt; with every slot in use the loop is skipped
  // and the last error is given.
  for (int attempt = 0; slot < kSlots && attempt < 100; ++attempt) {
    const std::filesystem::path name = folder / (".vlpack-" + std::to_string(random() % 1000000000) + ".part");
    if (name.native().size() >= PATH_MAX) {
      error = "no temporary file can be made in " + QuotedHost(folder.string()) + ": its path is too long";
      return false;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The path, with its closing NUL, is complete before the flag is set; the length check above
      // makes it fit.
      std::memcpy(gPartPaths[slot].data(), name.c_str(), name.native().size() + 1);
      gPartClaimed[slot] = 1;
      part = {name, fd};
      return true;
    }
    if (errno != EEXIST) {
      error = "no temporary file can be made in " + QuotedHost(folder.string()) + ": " + std::strerror(errno);
      return false;
    }
  }
  error = "no temporary file can be made in " + QuotedHost(folder.string());
  return false;
}

void PartFiles::Keep(const std::filesystem::path& path) {
  const SignalsHeld held;
  for (std::size_t i = 0; i < kSlots; ++i)
    if (gPartClaimed[i] != 0 && path.native() == gPartPaths[i].data()) gPartClaimed[i] = 0;
}

}  // namespace vlpack
