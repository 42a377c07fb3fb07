/*
 * Swaps a finished script and pack into the package folder by renames. ReplacePackage holds the
 * signals and runs one Replacement, which lists the earlier files by their DOS spelling, claims a
 * part name for each and then renames in a fixed order. Each successful rename sets a flag, and
 * the first failure leads through Failed to Undo, which reverses just the flagged steps. The
 * earlier files are not deleted here: they lie under claimed part names, which PartFiles removes
 * unless Keep releases them.
 */
#include "vlpack/package_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "vlpack/fault_hook.h"
#include "vlpack/shown_text.h"

namespace fs = std::filesystem;

namespace vlpack {
namespace {

// For the order on the disk only: a folder that cannot be flushed leaves
// nothing to undo.
void FlushFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The DOS upper case of a host name, as the installer compares names; none
// for a name it cannot see.
std::optional<std::string> DosKey(const fs::path& name) {
  // Only the last piece of the path counts, so setup.pak and SETUP.PAK give the same key in any
  // folder.
  const auto dos = platform::Utf8ToCp437(name.filename().string());
  if (!dos) return std::nullopt;
  return platform::DosUpper(*dos);
}

// An earlier file moved aside under a part's name, and whether it is there.
struct Aside {
  fs::path name;
  PartFile part;
  // Set only once the rename has succeeded, so Undo touches no file that never moved.
  bool away = false;
};

class Replacement {
 public:
  Replacement(const PackagePaths& paths, PartFiles& parts) : paths_(paths), parts_(parts) {}

  bool Run(const fs::path& newScript, const fs::path& newPack, std::string& error) {
    // Both steps come before the first rename, so a failure here needs no Undo.
    if (!FindEarlier(error) || !AsideNames(error)) return false;
    for (Aside& script : scripts_)
      if (!Rename("script-away", script.name, script.part.path, script.away))
        return Failed(QuotedHost(script.name.string()) + " cannot be moved aside", error);
    for (Aside& pack : packs_)
      if (!Rename("pack-away", pack.name, pack.part.path, pack.away))
        return Failed(QuotedHost(pack.name.string()) + " cannot be moved aside", error);
    // Once packIn_ is set, a failure of the script's rename makes Undo take the new pack out
    // again.
    if (!Rename("pack-in", newPack, paths_.pack, packIn_))
      return Failed("the pack cannot be put in place as " + QuotedHost(paths_.pack.string()), error);
    // A local flag is enough: this is the last step that can fail, so Undo never has to remove the
    // new script.
    bool scriptIn = false;
    if (!Rename("script-in", newScript, paths_.script, scriptIn))
      return Failed("the script cannot be put in place as " + QuotedHost(paths_.script.string()), error);
    InjectedFault("done");
    return true;  // the earlier files, aside, go with the other parts
  }

  bool Replaced() const { return !scripts_.empty() || !packs_.empty(); }

 private:
  // Every name of the folder that the installer would take for the
  // script's or the pack's.
  bool FindEarlier(std::string& error) {
    const auto scriptKey = DosKey(paths_.script);
    const auto packKey = DosKey(paths_.pack);
    std::error_code ec;
    // A failed open or increment sets ec and ends the loop without throwing; the check below tells
    // that from the folder's end.
    for (fs::directory_iterator it(paths_.folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const auto key = DosKey(it->path());
      // The key must hold a value, because two empty optionals compare equal and an unseen name
      // could otherwise match.
      if (key && key == scriptKey) scripts_.push_back({it->path(), {}, false});
      else if (key && key == packKey) packs_.push_back({it->path(), {}, false});
    }
    if (ec) {
      error = QuotedHost(paths_.folder.string()) + " cannot be read: " + ec.message();
      return false;
    }
    // PartFiles has this many slots beside the two for the new files, so a fifteenth earlier file
    // would find none free.
    if (scripts_.size() + packs_.size() <= kMostEarlierFiles) return true;
    error = QuotedHost(paths_.folder.string()) + " holds " + std::to_string(scripts_.size() + packs_.size()) +
            " files that the installer would take for vlinstal.log or the pack (their names in other cases); "
            "remove all but " + std::to_string(kMostEarlierFiles);
    return false;
  }

  // Fresh names to move the earlier files to.
  bool AsideNames(std::string& error) {
    for (std::vector<Aside>* earlier : {&scripts_, &packs_}) {
      for (Aside& file : *earlier) {
        // Claim reserves the name by creating an empty file, which the rename later replaces; the
        // descriptor is not needed for that.
        if (!parts_.Claim(paths_.folder, file.part, error)) return false;
        ::close(file.part.fd);
        file.part.fd = -1;
      }
    }
    return true;
  }

  bool Rename(std::string_view step, const fs::path& from, const fs::path& to, bool& done) {
    if (InjectedFault(step)) {
      reason_ = EIO;
      return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
      // Saved at once, since later calls may change errno before Failed words the message.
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

  // The earlier packs back first (or the new one out); the earlier scripts
  // only beside them.
  void Undo(std::string& error) {
    // False as soon as one pack step fails; the scripts below then stay aside.
    bool packsBack = true;
    const bool anyAway = std::any_of(packs_.begin(), packs_.end(), [](const Aside& pack) { return pack.away; });
    if ((anyAway || packIn_) && InjectedFault("pack-back")) {
      for (Aside& pack : packs_)
        if (pack.away) error += KeptAside(pack, "pack", std::strerror(EIO));
      packsBack = false;
    } else {
      // The new pack goes first: an earlier SETUP.PAK coming back would not overwrite a new
      // setup.pak, and both would stand there.
      if (packIn_ && ::unlink(paths_.pack.c_str()) != 0) {
        error += "; the new pack cannot be removed: " + std::string(std::strerror(errno));
        packsBack = false;
      }
      for (Aside& pack : packs_) {
        // The rename happens inside the condition, so the lines below run only for a moved pack
        // that could not return.
        if (!pack.away || ::rename(pack.part.path.c_str(), pack.name.c_str()) == 0) continue;
        error += KeptAside(pack, "pack", std::strerror(errno));
        packsBack = false;
      }
    }
    bool scriptKept = false;
    for (Aside& script : scripts_) {
      // When a pack is missing, the rename is not even tried, and errno would say nothing about
      // it; hence the fixed reason below.
      if (!script.away || (packsBack && ::rename(script.part.path.c_str(), script.name.c_str()) == 0)) continue;
      error += KeptAside(script, "vlinstal.log", packsBack ? std::strerror(errno) : "its pack is not back");
      scriptKept = true;
    }
    if (scriptKept) error += "; the installer refuses the folder until the package is built again";
    FlushFolder(paths_.folder);
  }

  std::string KeptAside(const Aside& file, const char* what, const std::string& reason) {
    // Without this, PartFiles would unlink the only copy of the earlier file.
    parts_.Keep(file.part.path);
    return "; the earlier " + std::string(what) + " cannot be put back as " +
           QuotedHost(file.name.filename().string()) + " (" + reason + ") and stays as " +
           QuotedHost(file.part.path.string());
  }

  const PackagePaths& paths_;
  PartFiles& parts_;
  std::vector<Aside> scripts_;  // every spelling of vlinstal.log
  std::vector<Aside> packs_;    // every spelling of the pack's name
  bool packIn_ = false;
  int reason_ = 0;
};

}  // namespace

bool ReplacePackage(const PackagePaths& paths, const fs::path& newScript, const fs::path& newPack, PartFiles& parts,
                    std::string& error, bool& replaced) {
  // Held through Undo as well: the handler unlinks claimed parts, and between the first rename and
  // the last these are the earlier package itself.
  const SignalsHeld held;
  Replacement replacement(paths, parts);
  const bool done = replacement.Run(newScript, newPack, error);
  // Counts the files found, not those moved, so it is also set when the run failed.
  replaced = replacement.Replaced();
  return done;
}

}  // namespace vlpack
