#include "vlpack/package_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "vlpack/fault_hook.h"
#include "vlpack/shown_text.h"

namespace fs = std::filesystem;

namespace vlpack {
namespace {

bool Exists(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// For the order on the disk only: a folder that cannot be flushed leaves
// nothing to undo.
void FlushFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

class Replacement {
 public:
  Replacement(const PackagePaths& paths, PartFiles& parts) : paths_(paths), parts_(parts) {}

  bool Run(const fs::path& newScript, const fs::path& newPack, std::string& error) {
    if (!AsideNames(error)) return false;
    if (hadScript_ && !Rename("script-away", paths_.script, oldScript_.path, scriptAway_))
      return Failed(QuotedHost(paths_.script.string()) + " cannot be moved aside", error);
    if (hadPack_ && !Rename("pack-away", paths_.pack, oldPack_.path, packAway_))
      return Failed(QuotedHost(paths_.pack.string()) + " cannot be moved aside", error);
    if (!Rename("pack-in", newPack, paths_.pack, packIn_))
      return Failed("the pack cannot be put in place as " + QuotedHost(paths_.pack.string()), error);
    bool scriptIn = false;
    if (!Rename("script-in", newScript, paths_.script, scriptIn))
      return Failed("the script cannot be put in place as " + QuotedHost(paths_.script.string()), error);
    InjectedFault("done");
    return true;  // the earlier files, aside, go with the other parts
  }

 private:
  // Fresh names to move the earlier files to.
  bool AsideNames(std::string& error) {
    hadScript_ = Exists(paths_.script);
    hadPack_ = Exists(paths_.pack);
    for (auto [had, part] : {std::pair{hadScript_, &oldScript_}, std::pair{hadPack_, &oldPack_}}) {
      if (!had) continue;
      if (!parts_.Claim(paths_.folder, *part, error)) return false;
      ::close(part->fd);
      part->fd = -1;
    }
    return true;
  }

  bool Rename(std::string_view step, const fs::path& from, const fs::path& to, bool& done) {
    if (InjectedFault(step)) {
      reason_ = EIO;
      return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
      reason_ = errno;
      return false;
    }
    FlushFolder(paths_.folder);
    done = true;
    return true;
  }

  bool Failed(const std::string& what, std::string& error) {
    error = what + ": " + std::strerror(reason_);
    Undo(error);
    return false;
  }

  // The earlier pack back first; the earlier script only beside it.
  void Undo(std::string& error) {
    bool packBack = true;
    if ((packAway_ || packIn_) && InjectedFault("pack-back")) {
      packBack = false;
      errno = EIO;
    } else if (packAway_) {
      packBack = ::rename(oldPack_.path.c_str(), paths_.pack.c_str()) == 0;
    } else if (packIn_) {
      packBack = ::unlink(paths_.pack.c_str()) == 0;
    }
    if (!packBack) error += packAway_ ? KeptAside(oldPack_, "pack", std::strerror(errno))
                                      : "; the new pack cannot be removed: " + std::string(std::strerror(errno));
    if (scriptAway_ && !(packBack && ::rename(oldScript_.path.c_str(), paths_.script.c_str()) == 0)) {
      error += KeptAside(oldScript_, "vlinstal.log", packBack ? std::strerror(errno) : "its pack is not back");
      error += "; the installer refuses the folder until the package is built again";
    }
    FlushFolder(paths_.folder);
  }

  std::string KeptAside(const PartFile& part, const char* what, const std::string& reason) {
    parts_.Keep(part.path);
    return "; the earlier " + std::string(what) + " cannot be put back (" + reason + ") and stays as " +
           QuotedHost(part.path.string());
  }

  const PackagePaths& paths_;
  PartFiles& parts_;
  PartFile oldScript_;
  PartFile oldPack_;
  bool hadScript_ = false;
  bool hadPack_ = false;
  bool scriptAway_ = false;
  bool packAway_ = false;
  bool packIn_ = false;
  int reason_ = 0;
};

}  // namespace

bool ReplacePackage(const PackagePaths& paths, const fs::path& newScript, const fs::path& newPack, PartFiles& parts,
                    std::string& error) {
  const SignalsHeld held;
  return Replacement(paths, parts).Run(newScript, newPack, error);
}

}  // namespace vlpack
