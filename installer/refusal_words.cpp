/*
 * Maps the disk's reason for refusing a user command to a phrase that FailedLine puts after
 * "failed: ", which is why the phrases start in lower case and carry no full stop. Each phrase is
 * a string literal, so the returned view stays valid for the whole run.
 */
#include "installer/refusal_words.h"

using platform::Refusal;

std::string_view RefusalWords(Refusal why, UserCommand command) {
  // There is no default label, so a compiler that checks switches over enums can point out a newly
  // added Refusal that has no case.
  switch (why) {
    case Refusal::kBadName:
      return "a name holds a character DOS does not allow";
    case Refusal::kNoDrive:
      return "its drive is not mapped";
    case Refusal::kPathMissing:
      return "a folder on the way is missing";
    case Refusal::kNameTooLong:
      return "a name is too long for the disk";
    case Refusal::kMissing:
      // The one reason whose words depend on the command, because a move names two files and the
      // reader must know which is missing.
      return command == UserCommand::kMove ? "the source is missing" : "the file is missing";
    case Refusal::kExists:
      return "the target exists";
    case Refusal::kNotAFile:
      return "the name is a folder or a device, not a file";
    case Refusal::kDeviceOrRoot:
      return "a device or a drive's root cannot be moved";
    case Refusal::kOtherDrive:
      return "the target is on another drive";
    case Refusal::kIntoItself:
      return "a folder cannot move into itself";
    case Refusal::kSeveralLinks:
      return "the file has more than one link";
    case Refusal::kInUse:
      return "the file is the script or the pack this installation reads";
    case Refusal::kLocked:
      return "another program kept the file locked";
    case Refusal::kAccessDenied:
      return "access was denied";
    case Refusal::kWriteProtected:
      return "the disk is write-protected";
    case Refusal::kDiskFull:
      return "the disk is full";
    case Refusal::kNotReady:
      return "the device is not ready";
    case Refusal::kDataError:
      return "the disk's data is damaged";
    case Refusal::kTooManyFiles:
      return "too many files are open";
    case Refusal::kNotOpen:
      return "the file was not open";
    // This reason and the next two also tell what state the file was left in, as the failed step
    // could not be undone.
    case Refusal::kPartWritten:
      return "writing failed, and the file could not be put back as it was: it now holds part of the line";
    case Refusal::kEndMarkLost:
      return "writing failed, and the file could not be put back as it was: it lost its end-of-file mark";
    case Refusal::kUnderBothNames:
      return "the move failed half-way and could not be undone: the file is now under both names";
    case Refusal::kNone:
    case Refusal::kHostFailure:
      break;
  }
  // Also serves a value outside the listed cases, so the caller gets a phrase whatever it passes.
  return "the system refused it";
}
